#pragma once
// The undo steps: each keeps what one action changed, before and after, and
// asks the controller to put one or the other back.

#include "caption/CaptionItem.h"
#include "composition/PlacementScene.h"
#include "editing/MaskEdit.h"
#include "shell/flow/TemplateStepBackup.h"

#include <QUndoCommand>

#include <array>

namespace pj {

class UndoController;
using CaptionItems = std::array<CaptionItem, kCaptionCount + 1>;

class UndoStep : public QUndoCommand {
public:
    explicit UndoStep(UndoController& controller) : controller_(controller) {}
    // What the step keeps in memory beyond the composition itself.
    virtual qint64 bytes() const = 0;
    // A copy for a stack rebuilt without its oldest steps.
    virtual UndoStep* clone() const = 0;

protected:
    UndoController& controller_;
};

class PlacementStep : public UndoStep {
public:
    // Merge id of a run of key presses.
    static constexpr int kKeyRunId = 1;

    PlacementStep(UndoController& controller, PlacementScene before, PlacementScene after, bool keyRun,
                  quint64 generation);
    void undo() override;
    void redo() override;
    int id() const override { return keyRun_ ? kKeyRunId : -1; }
    bool mergeWith(const QUndoCommand* other) override;
    qint64 bytes() const override;
    UndoStep* clone() const override;

private:
    PlacementScene before_, after_;
    bool keyRun_;
    quint64 generation_;
};

class MaskStep : public UndoStep {
public:
    MaskStep(UndoController& controller, MaskRectEdit edit);
    void undo() override;
    void redo() override;
    qint64 bytes() const override;
    UndoStep* clone() const override;

private:
    MaskRectEdit edit_;
};

class CaptionStep : public UndoStep {
public:
    static constexpr int kCaptionEditId = 2;

    CaptionStep(UndoController& controller, CaptionItems before, CaptionItems after, quint64 mergeKey,
                quint64 generation);
    void undo() override;
    void redo() override;
    int id() const override { return mergeKey_ != 0 ? kCaptionEditId : -1; }
    bool mergeWith(const QUndoCommand* other) override;
    qint64 bytes() const override;
    UndoStep* clone() const override;

private:
    CaptionItems before_, after_;
    quint64 mergeKey_;
    quint64 generation_;
};

// Everything a template change (Template OK, Mask OK) replaces: the
// template with its holes, every placement, the captions, and the hub's
// pictures as they were shown, so that undoing it shows the same canvas.
struct TemplateScene {
    TemplateStepBackup holes;
    PlacementScene placements;
    CaptionItems captions{};
    Bitmap beneathCaptions;  // the hub's canvas without the captions
    Bitmap photoStepResult, captionLayer, canvasBeforePhotoStep;
    qint64 bytes() const;
};

class TemplateStep : public UndoStep {
public:
    TemplateStep(UndoController& controller, TemplateScene before, TemplateScene after);
    void undo() override;
    void redo() override;
    qint64 bytes() const override;
    UndoStep* clone() const override;

private:
    TemplateScene before_, after_;
};

// Whether two caption sets look the same on the picture (grab points aside).
bool CaptionsLookAlike(const CaptionItems& a, const CaptionItems& b);

}  // namespace pj
