#pragma once
// "Save composition..." and "Open composition..." of the options menu, and
// the opening of a composition file named on the command line or dropped on
// the window. A composition is only saved or opened from the hub: a step
// under way keeps copies of the canvas and placements for its Cancel, which
// an opened composition would make wrong.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace pj {

struct ShellContext;
enum class TextSlot : int;

class CompositionFileController : public QObject {
    Q_OBJECT
public:
    // Asks for a file to save to (forSaving) or to open; empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, bool forSaving)>;

    explicit CompositionFileController(ShellContext& context, QObject* parent = nullptr);

    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // The menu entries: ask for a file, then save or open it.
    void saveComposition();
    void openComposition();

    // Writes the composition to a file; a failure is shown. True when written.
    bool saveCompositionFile(const QString& path);
    // Opens a composition file in place of the current composition and shows
    // it on the hub with the steps it allows. A file that cannot be opened is
    // shown as a warning and changes nothing. True when opened.
    bool openCompositionFile(const QString& path);

private:
    bool onHub();
    void warn(TextSlot heading, const QString& detail);
    QString askForFile(bool forSaving);

    ShellContext& context_;
    FileChooser chooseFile_;
    QString lastFolder_;
};

}  // namespace pj
