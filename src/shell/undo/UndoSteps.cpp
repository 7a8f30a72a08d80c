/*
 * The undo steps the controller pushes each keep a before and an after state and hand them back to
 * the controller's restore methods on undo and redo. bytes() feeds the controller's byte limit,
 * and clone() lets it rebuild the stack. Placement and caption steps merge only within one merge
 * generation and only while merges are allowed. A large template step keeps its sides light,
 * without the template picture and with packed masks. prepare() must then read the picture back
 * before the undo or redo is applied.
 */
#include "shell/undo/UndoSteps.h"

#include "library/FrameTemplate.h"
#include "shell/undo/UndoController.h"

#include <QFileInfo>

#include <algorithm>

namespace pj {

PlacementStep::PlacementStep(UndoController& controller, PlacementScene before, PlacementScene after, bool keyRun,
                             quint64 generation)
    : UndoStep(controller), before_(std::move(before)), after_(std::move(after)), keyRun_(keyRun),
      generation_(generation)
{
}

void PlacementStep::undo()
{
    controller_.restoreScene(before_);
}

void PlacementStep::redo()
{
    controller_.restoreScene(after_);
}

// On a merge this step takes the newer step's after state, so one undo goes back to where the run
// began.
bool PlacementStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const PlacementStep*>(other);
    // A run goes on only where the last key press left the composition:
    // a hole switch or a zoom in between starts a new one.
    if (!next || !controller_.mergesAllowed() || !keyRun_ || !next->keyRun_ || next->generation_ != generation_ ||
        CompareScenes(after_, next->before_).any())
        return false;
    after_ = next->after_;
    return true;
}

qint64 PlacementStep::bytes() const
{
    // Photos only one side shows are kept for this step; a photo two
    // neighbouring steps keep may be counted twice, which errs on the safe side.
    return qint64(sizeof(*this)) + ScenePhotoBytesNotIn(before_, after_) + ScenePhotoBytesNotIn(after_, before_);
}

// A clone keeps the generation, but the controller bumps its generation after a rebuild, so later
// steps do not merge into clones.
UndoStep* PlacementStep::clone() const
{
    return new PlacementStep(controller_, before_, after_, keyRun_, generation_);
}

MaskStep::MaskStep(UndoController& controller, MaskRectEdit edit) : UndoStep(controller), edit_(std::move(edit)) {}

void MaskStep::undo()
{
    controller_.restoreMask(edit_, false);
}

void MaskStep::redo()
{
    controller_.restoreMask(edit_, true);
}

qint64 MaskStep::bytes() const
{
    return qint64(sizeof(*this)) + edit_.bytes();
}

UndoStep* MaskStep::clone() const
{
    return new MaskStep(controller_, edit_);
}

namespace {

// A null bitmap counts as no bytes.
qint64 bitmapBytes(const Bitmap& b)
{
    return b.isNull() ? 0 : qint64(b.image().sizeInBytes());
}

}  // namespace

// A hole whose mask was packed has a null bitmap, so each mask is counted once, either as pixels
// or as its packed form.
qint64 TemplateScene::bytes() const
{
    qint64 total = bitmapBytes(holes.TemplatePicture) + bitmapBytes(beneathCaptions) + bitmapBytes(photoStepResult) +
                   bitmapBytes(captionLayer) + bitmapBytes(canvasBeforePhotoStep);
    for (int h = 1; h <= kHoleCount; ++h) {
        total += bitmapBytes(holes.HoleMask[h]);
        if (light && light->masks[h])
            total += light->masks[h]->bytes();
    }
    return total;
}

bool LightenTemplateScene(TemplateScene& scene)
{
    TemplateStepBackup& holes = scene.holes;
    // Returns false and leaves the scene as it is when it is already light, has no picture or
    // path, or its file is not there.
    if (scene.light || holes.TemplatePicture.isNull() || holes.TemplatePath.isEmpty() ||
        !QFileInfo(holes.TemplatePath).isFile())
        return false;
    TemplateScene::Light light;
    light.pictureSize = holes.TemplatePicture.size();
    // The checksum is taken before the picture is dropped; FillTemplateScene reads the file again
    // and compares, to tell a changed file.
    light.pictureChecksum = PictureChecksum(holes.TemplatePicture.image());
    for (int h = 1; h <= kHoleCount; ++h) {
        // A mask that does not pack (a noisy one) stays as it is.
        if (!holes.HoleMask[h].isNull())
            light.masks[h] = PackedPicture::pack(holes.HoleMask[h].image());
    }
    holes.TemplatePicture = Bitmap();
    // Only the masks that packed are dropped; the others stay as pixels.
    for (int h = 1; h <= kHoleCount; ++h) {
        if (light.masks[h])
            holes.HoleMask[h] = Bitmap();
    }
    scene.light = std::move(light);
    return true;
}

bool FillTemplateScene(const TemplateScene& light, TemplateScene& full)
{
    // Copies first, so on a false return `full` holds the light copy.
    full = light;
    if (!light.light)
        return true;
    // Read as the template page and the composition reader read it.
    Bitmap picture = DecodeTemplatePicture(light.holes.TemplatePath);
    if (picture.isNull() || picture.size() != light.light->pictureSize ||
        PictureChecksum(picture.image()) != light.light->pictureChecksum)
        return false;
    full.holes.TemplatePicture = std::move(picture);
    for (int h = 1; h <= kHoleCount; ++h) {
        if (light.light->masks[h])
            full.holes.HoleMask[h] = Bitmap(light.light->masks[h]->unpack());
    }
    // Without its light part the scene counts as full, which restoreTemplate() needs before it
    // applies it.
    full.light.reset();
    return true;
}

TemplateStep::TemplateStep(UndoController& controller, TemplateScene before, TemplateScene after)
    : UndoStep(controller), before_(std::move(before)), after_(std::move(after))
{
    // The size is measured with both sides full; kLightenAbove is the threshold.
    if (bytes() > kLightenAbove) {
        // Both sides: after an undo the later template is the one kept.
        LightenTemplateScene(before_);
        LightenTemplateScene(after_);
    }
}

bool TemplateStep::prepare(bool forUndo, QString* templatePath)
{
    const TemplateScene& side = forUndo ? before_ : after_;
    // Cleared first, so a scene filled by an earlier prepare is never applied to the wrong side.
    ready_.reset();
    // A full side needs no reading; undo() then uses it directly.
    if (!side.light)
        return true;
    TemplateScene full;
    if (!FillTemplateScene(side, full)) {
        if (templatePath)
            *templatePath = side.holes.TemplatePath;
        return false;
    }
    ready_ = std::move(full);
    return true;
}

void TemplateStep::undo()
{
    controller_.restoreTemplate(ready_ ? *ready_ : before_);
    // Emptied after use: each undo or redo of a light side needs its own prepare().
    ready_.reset();
}

void TemplateStep::redo()
{
    controller_.restoreTemplate(ready_ ? *ready_ : after_);
    ready_.reset();
}

qint64 TemplateStep::bytes() const
{
    // One of the two templates is always the one shown, which shares its
    // pixels with the step: the other is what the step keeps alive. A side
    // kept without pixels holds only its packed masks.
    return qint64(sizeof(*this)) + std::max(before_.bytes(), after_.bytes()) +
           ScenePhotoBytesNotIn(before_.placements, after_.placements) +
           ScenePhotoBytesNotIn(after_.placements, before_.placements);
}

UndoStep* TemplateStep::clone() const
{
    // The constructor runs again, but a side that is already light stays as it is, since
    // LightenTemplateScene refuses a light scene.
    return new TemplateStep(controller_, before_, after_);
}

CaptionStep::CaptionStep(UndoController& controller, CaptionItems before, CaptionItems after, quint64 mergeKey,
                         quint64 generation)
    : UndoStep(controller), before_(std::move(before)), after_(std::move(after)), mergeKey_(mergeKey),
      generation_(generation)
{
}

void CaptionStep::undo()
{
    controller_.restoreCaptions(before_);
}

void CaptionStep::redo()
{
    controller_.restoreCaptions(after_);
}

bool CaptionStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const CaptionStep*>(other);
    // A merge key of zero never merges.
    if (!next || !controller_.mergesAllowed() || next->mergeKey_ != mergeKey_ || mergeKey_ == 0 || next->generation_ != generation_)
        return false;
    after_ = next->after_;
    return true;
}

qint64 CaptionStep::bytes() const
{
    qint64 text = 0;
    for (const CaptionItems* items : {&before_, &after_})
        for (const CaptionItem& c : *items)
            text += (c.Text.size() + c.FontName.size()) * qint64(sizeof(QChar));
    return qint64(sizeof(*this)) + text;
}

UndoStep* CaptionStep::clone() const
{
    return new CaptionStep(controller_, before_, after_, mergeKey_, generation_);
}

bool CaptionsLookAlike(const CaptionItems& a, const CaptionItems& b)
{
    // Index 0 is skipped; only the listed fields count, so any other field may differ between two
    // lists that look alike.
    for (size_t i = 1; i < a.size(); ++i) {
        const CaptionItem& x = a[i];
        const CaptionItem& y = b[i];
        if (x.Text != y.Text || x.FontName != y.FontName || x.FontSize != y.FontSize || x.FontStyle != y.FontStyle ||
            x.Bold != y.Bold || x.Italic != y.Italic || x.TextColor != y.TextColor || x.TextAlpha != y.TextAlpha ||
            x.ShadowColor != y.ShadowColor || x.ShadowAlpha != y.ShadowAlpha || x.ShadowDX != y.ShadowDX ||
            x.ShadowDY != y.ShadowDY || x.CaptionX != y.CaptionX || x.CaptionY != y.CaptionY)
            return false;
    }
    return true;
}

}  // namespace pj
