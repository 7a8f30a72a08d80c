#pragma once
// The one record of the picture being composed: template and view, the three
// holes with their masks and photo placements, the layer bitmaps, the canvas
// mode and the pointer-tool state. Per-hole arrays have four slots; slot 0 is
// never used so that hole numbers 1..3 index them directly.

#include "imaging/ColorMatrix.h"
#include "imaging/Imaging.h"

#include <QString>

#include <array>
#include <vector>

namespace pj {

using imaging::Bitmap;
using imaging::ColorMatrix;

inline constexpr int kHoleCount = 3;
template<typename T>
using PerHole = std::array<T, kHoleCount + 1>;

// The working photo's size and rotation pivot as a rebuild lays it out.
struct WorkingPhotoFrame {
    int width = 0, height = 0;
    double pivotX = 0, pivotY = 0;
};

// The user's hand on a placement: moved, zoomed or turned it; mirrored it.
enum PlacementTouch : quint8 { TouchGeometry = 1, TouchMirror = 2 };

struct PhotoPlacement {
    bool PhotoChosen = false;
    Bitmap SourcePhoto;
    Bitmap WorkingPhoto;
    float FitWidth = 0, FitHeight = 0;
    float ZoomSteps = 0;
    float ScaledWidth = 0, ScaledHeight = 0;
    float RotationDegrees = 0;
    bool Mirrored = false;
    float AnchorX = 0, AnchorY = 0;
    float LastAnchorX = 0, LastAnchorY = 0;
    qint32 PivotX = 0, PivotY = 0;
    float ScalePivotX = 0, ScalePivotY = 0;
    float BoundsOffsetX = 0, BoundsOffsetY = 0;
    long double DrawX = 0, DrawY = 0;
    long double FitDrawX = 0, FitDrawY = 0;
    // The largest face found in SourcePhoto, in its pixels; empty when none
    // was found or the photo has not been searched.
    QRectF FaceRect;
    // Whether SourcePhoto has been searched for a face (FaceRect is its answer).
    bool FaceSearched = false;
    // What the user's own hand has done to this placement since the photo
    // was put in (PlacementTouch bits): automatic placement leaves a touched
    // placement alone.
    quint8 UserTouch = 0;
    // The file the photo was decoded from; empty for a webcam frame.
    QString SourcePath;

    // A photo zoomed beyond the canvas keeps only the part the canvas can
    // show, so that a step costs what the canvas shows, not what the zoom
    // makes: WorkingPhoto then holds the area at WorkingOrigin of a working
    // photo laid out as WorkingFrame. A stale one has its layout but its
    // pixels are drawn only when the composite is (input coalesced).
    WorkingPhotoFrame WorkingFrame;
    QPoint WorkingOrigin;
    bool WorkingPartial = false;
    bool WorkingStale = false;
};

// The working photo's whole size, also when only part of it is held.
inline QSize WorkingPhotoSize(const PhotoPlacement& p)
{
    return p.WorkingPartial || p.WorkingStale ? QSize(p.WorkingFrame.width, p.WorkingFrame.height)
                                              : p.WorkingPhoto.size();
}

// Puts a whole working photo in place (a fit, a load).
inline void SetWholeWorkingPhoto(PhotoPlacement& p, Bitmap photo)
{
    p.WorkingPhoto = std::move(photo);
    p.WorkingOrigin = QPoint();
    p.WorkingPartial = false;
    p.WorkingStale = false;
}

// The 13 placement values a photo step's Cancel puts back.
struct PlacementBackupEntry {
    float FitWidth = 0, FitHeight = 0, ZoomSteps = 0;
    float ScaledHeight = 0, ScaledWidth = 0;
    float DrawX = 0, DrawY = 0;  // stored narrowed, widened again on restore
    float AnchorX = 0, AnchorY = 0;
    float HoleCenterX = 0, HoleCenterY = 0;
    float FitCenterX = 0, FitCenterY = 0;
};

// Contrast (a gain about black), brightness (an offset weighted by alpha)
// and saturation of one picture, as the colour knobs set them.
struct ColorAdjustment {
    float Contrast = 0, Brightness = 0, Saturation = 0;
    bool operator==(const ColorAdjustment&) const = default;
};

// What the centred Edit-page knobs (left 76 on a 105-pixel travel from 23)
// give, computed as the knobs compute it so that the two compare equal:
// about 1.0095238, 0.0095238 and 0.9085714. Every hole starts with it; the
// matrices stay identity until a knob is first released.
inline constexpr ColorAdjustment kCentredHoleAdjustment{float((76 - 23) * 40 / 105.0L * 0.05L),
                                                        float(((76 - 23) * 40 / 105.0L - 20) * 0.05L),
                                                        float((76 - 23) * 36 / 105.0L * 0.05L)};

struct HoleBox {
    qint32 Right = 0, Bottom = 0, Left = 0, Top = 0;
};

inline constexpr int kMaxLassoPoints = 100'000;

// Premultiplied copies the renderer keeps between calls so that a drag step
// blends without converting the layers again.
struct RenderCache {
    qint64 underKey = 0;
    QImage underPremultiplied;
    qint64 overKey = 0;
    QImage overPremultiplied;
    QImage composite;
    qint64 photoKey = 0;
    QImage photoPremultiplied;
};

struct CompositionState {
    CompositionState();

    // The canvas picture is owned by whoever shows it; the engine draws into
    // it and always reads its size from it.
    Bitmap* Screen = nullptr;
    int CanvasWidth() const { return Screen ? Screen->width() : 0; }
    int CanvasHeight() const { return Screen ? Screen->height() : 0; }

    // Template and view.
    Bitmap TemplatePicture;
    float TemplateScale = 0;
    float ViewX = 0, ViewY = 0;
    float ViewWidth = 0, ViewHeight = 0;
    float ViewStepX = 0, ViewStepY = 0;
    ColorMatrix TemplateColorMatrix = ColorMatrix::zero();
    ColorAdjustment TemplateAdjustment;
    int CanvasMode = 1;
    QString CurrentMaskBase;
    // The file the template picture was decoded from.
    QString TemplatePath;

    // Holes.
    PerHole<Bitmap> HoleMask;
    PerHole<QRgb> HoleOverlayColor{0, 0x800000FFu, 0x80FFFF00u, 0x8080FF80u};
    PerHole<ColorMatrix> HoleColorMatrix;
    PerHole<ColorAdjustment> HoleAdjustment{kCentredHoleAdjustment, kCentredHoleAdjustment, kCentredHoleAdjustment,
                                            kCentredHoleAdjustment};
    PerHole<Bitmap> HoleViewMask;
    PerHole<HoleBox> HoleBounds{};
    PerHole<float> HoleCenterX{}, HoleCenterY{};
    PerHole<float> FitCenterX{}, FitCenterY{};
    PerHole<long double> HoleMagnifyX{1, 1, 1, 1}, HoleMagnifyY{1, 1, 1, 1};

    // Selection.
    int CurrentHole = 1;
    std::array<int, 3> HoleOrder{1, 2, 3};

    // Photos.
    PerHole<PhotoPlacement> Placement;
    PerHole<PlacementBackupEntry> PlacementBackup{};

    int MoveStepPixels = 3;
    int RotateStepDegrees = 3;
    int ZoomStepPixels = 10;

    // Layers and buffers.
    Bitmap BackgroundLayer;
    Bitmap UnderLayer;
    Bitmap OverLayer;
    Bitmap CanvasSnapshot;
    Bitmap CanvasBuffer;
    Bitmap TemplateViewCopy;
    PerHole<Bitmap> HoleTint;
    RenderCache Cache;

    // Tool and pointer state.
    int MaskTool = 0;
    int BrushSize = 0;
    int BrushOutlineX = -100, BrushOutlineY = -100;
    bool LassoEnabled = false;
    bool LassoAwaitingStart = true;
    bool LassoUnderWay = false;
    bool LassoCanClose = false;
    int LassoStartX = -10, LassoStartY = -10;
    std::vector<int> LassoPointsX, LassoPointsY;  // kMaxLassoPoints each
    int LassoCount = 0;
    int LassoLastX = 0, LassoLastY = 0;
    int LassoRubberX = 0, LassoRubberY = 0;
    int DragGrabX = 0, DragGrabY = 0;
    float DragAnchorGrabX = 0, DragAnchorGrabY = 0;
    int RepeatAction = 0;

    // While set, composite renders and working-photo rebuilds only take
    // their numbers and leave the pixels to FlushDeferredDrawing, so that
    // input arriving faster than drawing is drawn once, in its newest state.
    bool DeferDrawing = false;
    bool DrawingPending = false;
    bool LayersPending = false;
    PerHole<bool> ViewMaskPending{};
    bool BackgroundPending = false;
    bool BackgroundOnBlack = true;
    bool AnyDrawingPending() const
    {
        return DrawingPending || LayersPending || BackgroundPending || ViewMaskPending[1] || ViewMaskPending[2] ||
               ViewMaskPending[3];
    }

    // Zoom on the current hole: the level, the last step taken, whether a
    // step redraws, and the view origins each hole's fits were made at.
    int ZoomFit = 1;      // 1 whole template, 2 loose fit, 3 tight fit
    int ZoomState = 4;    // 1 in to loose, 2 in to tight, 3 out to loose, 4 out to whole
    bool ZoomRedraw = true;
    PerHole<float> LooseViewX{}, LooseViewY{};
    PerHole<float> TightViewX{}, TightViewY{};
    PerHole<float> FullViewX{}, FullViewY{};
    // The Mask page was opened from the Edit page through the switch.
    bool MaskEditFromEditPage = false;
    int PointSizeButton = 3;

    // Stores one more lasso point; false (and nothing stored) when the point
    // arrays are full.
    bool AppendLassoPoint(int x, int y);
};

// Allocates the canvas-sized layers and buffers, the three empty masks and the
// per-hole bitmaps at the canvas's current size (start-up).
void AllocateCanvasBuffers(CompositionState& state);

// Replaces the three hole masks by white 24-bit bitmaps of the template's size.
void RecreateHoleMasks(CompositionState& state);

}  // namespace pj
