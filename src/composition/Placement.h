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

// How far a photo may be zoomed in beyond its fit, on a side, and still be
// drawn from pixels of its own. A photo is decoded no larger than that: a
// file of a few kilobytes may claim 100 megapixels, and a hole shows a small
// part of them.
inline constexpr int kPhotoDecodeHeadroom = 4;

// The size a photo of `stored` pixels (as shown, its EXIF turn applied) is
// decoded at for `hole` of the template loaded: the size the fit draws it at
// in the template's own pixels (as the saved picture does), times
// kPhotoDecodeHeadroom; `stored` itself when that is not smaller, or when
// there is no template or hole to fit into.
QSize PhotoDecodeSize(const CompositionState& state, int hole, QSize stored);
// The photo file decoded for `hole` at PhotoDecodeSize, or larger where a
// placement put back draws it at `drawn` (template pixels). The canvas and
// every output draw from these pixels alike.
Bitmap DecodePhotoForHole(const CompositionState& state, int hole, const QString& path, QSizeF drawn = QSizeF());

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
// bitmap is beyond the bound or could not be made. A working photo larger
// than twice the canvas, or any while drawing is deferred, is only laid out
// here; its pixels (the part the canvas shows) are drawn by
// EnsureWorkingPhotoPixels when the composite is.
bool RebuildWorkingPhoto(CompositionState& state, int hole, bool drawSource = true);

// The layout half of RebuildWorkingPhoto: sets ScaledWidth/ScaledHeight,
// BoundsOffsetX/Y, DrawX/DrawY and ScalePivotX/Y as the rebuild does, without
// making the bitmap. False without a fitted photo.
bool LayOutWorkingPhoto(CompositionState& state, int hole, WorkingPhotoFrame& frame);
// The pixels of one area of the working photo a rebuild with this frame
// would make (mirrored as the photo is), as a new bitmap of the area's size.
Bitmap DrawWorkingPhotoArea(const CompositionState& state, int hole, const WorkingPhotoFrame& frame, QRect area);

// Draws what the canvas needs of WorkingPhoto[h]: all of it when it is no
// larger than the canvas, else the part on the canvas at its draw position.
void EnsureWorkingPhotoPixels(CompositionState& state, int hole);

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
