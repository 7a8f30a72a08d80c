#pragma once
// The undo steps: each keeps what one action changed, before and after, and
// asks the controller to put one or the other back.

#include "caption/CaptionItem.h"
#include "composition/PlacementScene.h"
#include "editing/MaskEdit.h"
#include "shell/flow/TemplateStepBackup.h"
#include "shell/undo/PackedPicture.h"

#include <QUndoCommand>

#include <array>
#include <optional>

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
    // A large template kept without its pixels (holes.TemplatePicture and
    // the packed masks' HoleMask null): the picture is read again from
    // holes.TemplatePath and must give the same pixels.
    struct Light {
        QSize pictureSize;
        quint64 pictureChecksum = 0;
        PerHole<std::optional<PackedPicture>> masks;
    };
    std::optional<Light> light;
    qint64 bytes() const;
};

// Drops the template's pixels from `scene` where they can be had again: the
// picture from its file, the masks packed. False, and the scene as it was,
// when the picture has no file.
bool LightenTemplateScene(TemplateScene& scene);
// A lightened scene with its pixels again. False when the template file is
// gone or no longer gives the picture that was shown.
bool FillTemplateScene(const TemplateScene& light, TemplateScene& full);

class TemplateStep : public UndoStep {
public:
    // A change whose two templates would take more than this is kept
    // without their pixels: one 24-megapixel template with its masks is
    // more than the whole undo memory.
    static constexpr qint64 kLightenAbove = 64LL * 1024 * 1024;

    TemplateStep(UndoController& controller, TemplateScene before, TemplateScene after);
    void undo() override;
    void redo() override;
    qint64 bytes() const override;
    UndoStep* clone() const override;
    // Before undo (or redo): a side kept without pixels reads them again.
    // False when its template cannot be had as it was; `templatePath` then
    // names it.
    bool prepare(bool forUndo, QString* templatePath);
    bool light() const { return before_.light.has_value() || after_.light.has_value(); }

private:
    TemplateScene before_, after_;
    // The side prepared, with its pixels, until it is applied.
    std::optional<TemplateScene> ready_;
};

// Whether two caption sets look the same on the picture (grab points aside).
bool CaptionsLookAlike(const CaptionItems& a, const CaptionItems& b);

}  // namespace pj
