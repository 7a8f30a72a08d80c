#pragma once
// Where the program keeps what it writes. Run from a folder it may write to
// (the build's program folder, a copy in the user's home), everything stays
// beside the executable. Installed into a folder it may not write to (under
// /usr), the files it writes move to the user's own folders:
//   config.ini (with the user's lists)   the user's configuration folder
//   Mask/ (containers of user templates)  the user's data folder
//   Temp/ (e-mail and print pictures)     the user's cache folder
// Languages, templates, photos and help are still read from the program folder.

#include <QString>
#include <QStringView>

namespace pj {

struct FolderLayout {
    // The folder of the executable: read-only data.
    QString programFolder;
    // The folder that holds config.ini.
    QString configFolder;
    // The folders under which "/Mask" and "/Temp" lie.
    QString maskRoot;
    QString tempRoot;

    // Everything in one folder, as the program always had it.
    static FolderLayout inProgramFolder(const QString& programFolder);

    // The layout for a program in `programFolder`: the program folder itself
    // when it may be written, otherwise the user's folders above, made ready
    // (created, config.ini and the installed mask containers copied from the
    // program folder on the first run).
    static FolderLayout forProgramFolder(const QString& programFolder);

    // Whether the files the program writes live in the user's folders.
    bool usesUserFolders() const { return configFolder != programFolder; }

    // The folder `relative` (a program-folder path starting with "/") is
    // written under: maskRoot for the mask folder, tempRoot for the scratch
    // folder, configFolder for config.ini, programFolder for the rest.
    const QString& rootOf(QStringView relative) const;
};

// A folder counts as not writable when the system refuses the current user or
// when no one has write permission on it, as a read-only attribute would
// (so a folder made read-only with chmod a-w counts even for root).
bool isWritableFolder(const QString& folder);

}  // namespace pj
