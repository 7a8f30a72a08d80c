#pragma once
// The template page: the template browser with its folder selector, four
// thumbnail slots, scrolling, Open, Del, Edit, OK and Cancel.

#include "imaging/Imaging.h"
#include "shell/pages/PageBase.h"

#include <QStringList>

#include <functional>

class QComboBox;

namespace pj {

class Settings;
class ThumbnailBrowser;

class TemplePage : public PageBase {
    Q_OBJECT
public:
    // Asks the user for a picture file; empty when nothing was chosen.
    using FileChooser = std::function<QString(QWidget* parent)>;

    TemplePage(ShellContext& context, QWidget* parent = nullptr);

    // The template folder names from the settings, in order; item 0 selected.
    // The drop-down shows as many rows as there are names.
    void setFolders(const QStringList& folders);
    // Lists the selected folder and shows its first four entries.
    void RefreshTemplateBrowser();
    // Redraws the four slots from the scroll offset.
    void ShowTemplatePage();

    // A click on slot 1..4, as the pointer gives it.
    void clickSlot(int slot);
    void openTemplate();
    // What Open does with the chosen picture, for pictures dropped on the
    // page too: each listed in turn, the last one loaded.
    void addTemplateFiles(const QStringList& paths);
    void deleteTemplate();

    ThumbnailBrowser& browser() { return *browser_; }
    // The transparent areas of the template shown, when it is a frame without
    // a mask container whose holes were made from its alpha; 0 otherwise.
    int frameAreas() const { return frameAreas_; }
    QComboBox& folderSelector() { return *comboBox1_; }
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

private:
    void drawSlot(imaging::Bitmap& slotImage, const QString& path, int slot);
    // The toolkit's error box for a step that stops, then the window active again.
    void reportError(const QString& text);

    ThumbnailBrowser* browser_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    TMyImage* edit_ = nullptr;
    TMyImage* del_ = nullptr;
    TMyImage* open_ = nullptr;
    FileChooser chooseFile_;
    int listedFolder_ = -1;  // the folder item the slots were last listed for
    int frameAreas_ = 0;
};

// The open-picture dialog: Qt's own file dialog with the picture types,
// starting in `folder` (empty: where Qt chooses).
QString choosePictureFile(QWidget* parent, const QString& folder);
// The Open dialog of the template and photo pages, in the folder of the
// last picture opened.
std::function<QString(QWidget* parent)> PictureChooserInLastFolder(Settings& settings);
// Keeps the folder of a picture chosen with it for the next Open.
void RememberPictureFolder(Settings& settings, const QString& chosen);

// Makes the window of `widget` the active one again after a modal dialog
// closed. Without a window manager nobody else does, and keys would go
// nowhere until the next click.
void ActivateWindowAfterDialog(QWidget* widget);

// Open on the template and photo pages: the picture the user chose (its
// folder kept for the next Open), only when it opens — anything else would
// stay in the list as a black thumbnail, also after a restart. Empty when
// there is none; a picture that does not open has been named and why. With
// a `box`, the trial decode is kept no larger than it.
QString ChooseListablePicture(ShellContext& context, QWidget* page,
                              const std::function<QString(QWidget* parent)>& chooseFile, QSize box = QSize());

}  // namespace pj
