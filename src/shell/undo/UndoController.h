#pragma once
// Undo and redo of the user's actions on the composition: a photo put into a
// hole, each placement step (a press-and-hold, a drag, a run of key presses),
// a colour knob release, a caption edit and a mask edit. The pages tell the
// controller where an action begins and ends; the steps keep what the action
// changed and put it back, and the canvas is redrawn for the page shown.

#include "caption/CaptionItem.h"
#include "composition/PlacementScene.h"
#include "editing/MaskEdit.h"
#include "shell/undo/UndoSteps.h"

#include <QHash>
#include <QObject>
#include <QUndoStack>

#include <memory>
#include <optional>

namespace pj {

struct ShellContext;

class UndoController : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepLimit = 100;
    static constexpr qint64 kByteLimit = 256LL * 1024 * 1024;

    // How consecutive placement steps merge into one.
    enum class PlacementKind { Single, KeyPress };

    explicit UndoController(ShellContext& context, QObject* parent = nullptr);
    ~UndoController() override;

    QUndoStack& stack() { return stack_; }
    // Nothing happens while an action is under way (a button or the
    // pointer still held).
    void undo();
    void redo();
    // Another composition: nothing done on the old one can be undone on the new.
    void clear();

    // A template change ended (Template OK, Mask OK): the steps made since
    // the page `session` opened (mask edits) and the change itself become
    // one step that brings back `before`.
    void templateChanged(int session, TemplateScene before, TemplateScene after);

    // A placement, colour or photo action between begin and end; nothing is
    // kept when it changed nothing.
    void beginPlacement();
    void endPlacement(PlacementKind kind = PlacementKind::Single);
    bool placementOpen() const { return sceneBefore_.has_value(); }

    // A mask edit of the current hole from press to release.
    void beginMaskEdit();
    void endMaskEdit();

    // The captions changed (the Text page rendered them). Changes with the
    // same non-zero merge key (one field focus, one drag) make one step.
    void captionsChanged(quint64 mergeKey);

    // A page whose Cancel takes back what was done on it: the steps made
    // since the mark go with the Cancel, and cannot be redone either.
    void markSession(int session);
    void cancelSession(int session);
    // Whether steps were made since the page `session` opened.
    bool stepsSince(int session) const;

    // What the kept steps hold in memory (pictures and mask rectangles).
    qint64 bytes() const;

    // Restoring a step; the pages' handlers keep still meanwhile.
    bool applying() const { return applying_; }

    // Used by the steps.
    void restoreScene(const PlacementScene& scene);
    void restoreMask(const MaskRectEdit& edit, bool after);
    void restoreCaptions(const std::array<CaptionItem, kCaptionCount + 1>& items);
    void restoreTemplate(const TemplateScene& scene);
    quint64 mergeGeneration() const { return mergeGeneration_; }
    // False while the stack is rebuilt: kept steps stay apart.
    bool mergesAllowed() const { return merging_; }

signals:
    // A step was undone or redone: the page controls show the state again.
    void applied();

private:
    void push(UndoStep* step);
    // A template step is undone or redone only on the hub, nothing while
    // the template page chooses another one.
    bool mayApply(int index) const;
    // A template step kept without its pixels reads them again first; when
    // its template is gone or changed, the user is told and the step goes.
    bool prepareStep(int index, bool forUndo);
    // Drops the oldest steps while the kept ones hold more than the byte
    // limit; the rest is kept in order, with the index where it was.
    void enforceByteLimit();
    // The stack again with only steps [first, last), the index moved along.
    void rebuild(int first, int last, int index);

    enum Redraw { Composite = 1, MaskView = 2, Captions = 4, ViewLayers = 8 };
    void redraw(int what);

    ShellContext& context_;
    QUndoStack stack_;
    std::optional<PlacementScene> sceneBefore_;
    MaskEditRecorder maskRecorder_;
    std::array<CaptionItem, kCaptionCount + 1> captionBaseline_{};
    QHash<int, int> sessions_;
    quint64 mergeGeneration_ = 1;
    bool applying_ = false;
    bool quiet_ = false;  // steps pushed or moved without touching the state
    bool merging_ = true;
};

}  // namespace pj
