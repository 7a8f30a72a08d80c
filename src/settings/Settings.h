#pragma once
// The only access to config.ini beside the executable. Nothing is cached:
// every operation opens the file, reads or writes it, and closes it again, so
// a write is on disk when the call returns. A write replaces the file in one
// step (a crash or a full disk leaves the old file, never a truncated one) and
// keeps every line it does not change exactly as it was.

#include "settings/FolderLayout.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pj {

class IniDocument;

// How a settings operation ended. A failure carries the toolkit's message,
// ready for the error box; the handler that got it goes no further.
class SettingsStatus {
public:
    SettingsStatus() = default;  // success
    static SettingsStatus failure(QString message);
    // Not written because another process held the settings longer than a
    // write waits; the settings stay read-only for the rest of this run.
    static SettingsStatus heldElsewhere(QString message);

    bool ok() const { return !failed_; }
    bool isHeldElsewhere() const { return heldElsewhere_; }
    const QString& message() const { return message_; }

private:
    bool failed_ = false;
    bool heldElsewhere_ = false;
    QString message_;
};

template <typename T>
struct SettingsResult {
    T value{};
    SettingsStatus status;

    bool ok() const { return status.ok(); }
};

// One step of a batch given to Settings::writeSettings: a write, or a
// deletion when value is empty (std::nullopt).
struct SettingChange {
    QString section;
    QString key;
    std::optional<QString> value;

    static SettingChange write(QString section, QString key, QString value)
    {
        return {std::move(section), std::move(key), std::move(value)};
    }
    static SettingChange remove(QString section, QString key)
    {
        return {std::move(section), std::move(key), std::nullopt};
    }
};

// A section rewritten in one pass (Settings::rewriteSections): the keys
// removed first, then the values written in order.
struct SectionRewrite {
    QString section;
    QStringList removedKeys;
    std::vector<std::pair<QString, QString>> writes;
};

class Settings {
public:
    // Settings of the running program: the folder of its executable.
    Settings();
    // Settings of the program laid out in `programFolder` (tests, tools).
    explicit Settings(const QString& programFolder);
    // Settings of a program whose written files may live elsewhere.
    explicit Settings(FolderLayout layout);

    // The folder of the executable, without a trailing separator. Every file
    // the program uses lies below it.
    const QString& ProgramFolder() const { return programFolder_; }
    // ProgramFolder() followed by a relative path that starts with "/"; for
    // config.ini, the mask folder and the scratch folder, the folder they are
    // written in (the user's own ones for an installed program).
    QString programPath(QStringView relative) const;
    const FolderLayout& layout() const { return layout_; }
    QString configFilePath() const;

    // The value as text; "0" when the key, its section or the file is missing.
    QString ReadSetting(QStringView section, QStringView key) const;
    // ReadSetting as a signed 32-bit decimal integer; fails with
    // "'<text>' is not a valid integer value" when it is not one.
    SettingsResult<int> ReadSettingNumber(QStringView section, QStringView key) const;
    // Creates the file, section or key when missing, else replaces the value.
    // Fails with "Unable to write to <config.ini path>".
    [[nodiscard]] SettingsStatus WriteSetting(QStringView section, QStringView key, const QString& text);
    // Removes the key; a missing key, and a failure, are not reported.
    void DeleteSetting(QStringView section, QStringView key);

    // Several keys of one section in one reading of the file; each value as
    // ReadSetting gives it ("0" when missing), in the order of `keys`.
    QStringList readSettings(QStringView section, const QStringList& keys) const;
    // Applies the changes in order and writes the result as one replacement
    // of the file: either all of them reach the disk or none does.
    [[nodiscard]] SettingsStatus writeSettings(const std::vector<SettingChange>& changes);
    // The same for whole sections at once: the result equals deleting every
    // removed key and then writing every value in order, but costs one pass
    // over the file per section, however many keys change.
    [[nodiscard]] SettingsStatus rewriteSections(const std::vector<SectionRewrite>& rewrites);

    // The default of every read, for number keys and text keys alike.
    static constexpr QStringView kMissing = u"0";

    // How long a write waits for another process's lock on the settings
    // (2 s by default) before it fails with isHeldElsewhere(); afterwards
    // every write of those settings fails at once, for the rest of the run.
    // Setting it also forgets the settings found held so far (for tests).
    static void setLockWaitForTesting(int milliseconds);

private:
    SettingsStatus writeFailure() const;
    SettingsStatus lockFailure(bool heldElsewhere) const;
    // The file as it stands, for a write; nothing when it must not be replaced.
    std::optional<IniDocument> documentForWrite() const;
    SettingsStatus save(const IniDocument& document) const;
    // One locked write: the file as it stands, changed by `change` and saved
    // when anything changed. `change` answers whether it changed anything, or
    // nothing when a name or value cannot be written.
    SettingsStatus lockedEdit(const std::function<std::optional<bool>(IniDocument&)>& change) const;

    QString programFolder_;
    FolderLayout layout_;
};

}  // namespace pj
