#pragma once
// Putting a photo into the current hole and moving, zooming, rotating and
// mirroring it there. Every press operation ends with a composite render; the
// caller refreshes the canvas control.

#include "composition/CompositionState.h"

#include <QSizeF>
#include <QString>

namespace pj {

class RepeatTimer;

enum RepeatCode {
    RepeatNone = 0,
    RepeatEnlarge = 1,
    RepeatShrink = 2,
    RepeatClockwise = 3,
    RepeatCounterclockwise = 4,
    RepeatUp = 5,
    RepeatDown = 6,
    RepeatLeft = 7,
    RepeatRight = 8,
};

// Fits a decoded photo into the current hole. False (and the hole unchanged)
// when the file does not decode or there is no template to fit into.
bool FitPhotoIntoHole(CompositionState& state, const QString& path);
bool FitBitmapIntoHole(CompositionState& state, const Bitmap& photo);

// The largest working photo, in pixels. The canvas shows a few hundred
// thousand; a photo zoomed far beyond this would need a bitmap of gigabytes.
inline constexpr double kLargestWorkingPhotoPixels = 64'000'000;

// The size of the working photo a placement asks for, before rotation, as a
// rebuild lays it out (fit size, zoom steps and canvas magnification).
QSizeF ScaledWorkingSize(float fitWidth, float fitHeight, float zoomSteps, int zoomStepPixels, long double magnifyX,
                         long double magnifyY);
// Whether a working photo of that size, turned by `degrees`, stays within
// kLargestWorkingPhotoPixels. Placement steps, readers and the rebuild all
// keep to it.
bool WorkingSizeAllowed(QSizeF scaled, float degrees);

// Rebuilds WorkingPhoto[h] from SourcePhoto[h], zoom, rotation and mirror.
// When drawSource is false the working photo only takes its new size. False,
// with the old working photo kept, when there is no fitted photo or the
// bitmap is beyond the bound or could not be made.
bool RebuildWorkingPhoto(CompositionState& state, int hole, bool drawSource = true);

// The working photo's size and rotation pivot as a rebuild lays it out.
struct WorkingPhotoFrame {
    int width = 0, height = 0;
    double pivotX = 0, pivotY = 0;
};
// The layout half of RebuildWorkingPhoto: sets ScaledWidth/ScaledHeight,
// BoundsOffsetX/Y, DrawX/DrawY and ScalePivotX/Y as the rebuild does, without
// making the bitmap. False without a fitted photo.
bool LayOutWorkingPhoto(CompositionState& state, int hole, WorkingPhotoFrame& frame);
// The pixels of one area of the working photo a rebuild with this frame
// would make (mirrored as the photo is), as a new bitmap of the area's size.
Bitmap DrawWorkingPhotoArea(const CompositionState& state, int hole, const WorkingPhotoFrame& frame, QRect area);

void EnlargePhoto(CompositionState& state, RepeatTimer* timer = nullptr);
void ShrinkPhoto(CompositionState& state, RepeatTimer* timer = nullptr);
void RotatePhotoClockwise(CompositionState& state, RepeatTimer* timer = nullptr);
void RotatePhotoCounterclockwise(CompositionState& state, RepeatTimer* timer = nullptr);
// dx, dy are multiples of MoveStepPixels; the direction picks RepeatAction.
void MovePhoto(CompositionState& state, int dx, int dy, RepeatTimer* timer = nullptr);
void MovePhotoUp(CompositionState& state, RepeatTimer* timer = nullptr);
void MovePhotoDown(CompositionState& state, RepeatTimer* timer = nullptr);
void MovePhotoLeft(CompositionState& state, RepeatTimer* timer = nullptr);
void MovePhotoRight(CompositionState& state, RepeatTimer* timer = nullptr);
void MirrorPhoto(CompositionState& state);
void ReleasePlacementButton(CompositionState& state, RepeatTimer* timer);

// Runs the step RepeatAction names (the repeat timer's tick).
void RunRepeatAction(CompositionState& state, RepeatTimer* timer);

// One key press of the Edit page: 1 pixel, 1 degree and one more zoom pixel
// for this step only, without starting the repeat.
void RunKeyboardStep(CompositionState& state, RepeatCode action, RepeatTimer* timer);

// A new webcam frame has replaced SourcePhoto of the current hole.
void LiveFrameStep(CompositionState& state);

// The Photo page's hole selector: select, rebuild the layers, render.
void SelectPhotoPageHole(CompositionState& state, int hole);

}  // namespace pj
