#pragma once
// "Save composition..." and "Open composition..." of the options menu, and
// the opening of a composition file named on the command line or dropped on
// the window. A composition is only saved or opened from the hub: a step
// under way keeps copies of the canvas and placements for its Cancel, which
// an opened composition would make wrong.

#include <QByteArray>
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

    // Whether the composition has changed since it was last saved as a
    // composition file or opened (saving the picture alone does not count).
    // Nothing to lose without a photo or a caption.
    bool hasUnsavedChanges() const;
    // Before the composition is closed or replaced: when it has unsaved
    // changes, asks whether to save them, throw them away or stay. True
    // when the caller may go on (saved, thrown away, or nothing to lose).
    bool askToKeepChanges();
    // The composition as it is now counts as saved.
    void markSaved();
    // Runs the question instead of a message box (tests): returns the
    // answer.
    enum class Answer { Save, Discard, Cancel };
    using Question = std::function<Answer(QWidget* parent)>;
    void setQuestion(Question question) { question_ = std::move(question); }

private:
    bool onHub();
    void warn(TextSlot heading, const QString& detail);
    QString askForFile(bool forSaving);

    ShellContext& context_;
    // The composition without what only looks at it (the view, the
    // selected hole), as compared for unsaved changes.
    QByteArray fingerprint() const;
    Answer ask(QWidget* parent) const;

    FileChooser chooseFile_;
    QString lastFolder_;
    QByteArray saved_;  // fingerprint at the last save or open
    Question question_;
};

}  // namespace pj
