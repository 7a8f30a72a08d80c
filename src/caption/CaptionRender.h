#pragma once
// Drawing the captions: one item bitmap per caption, laid out at the
// template's full resolution, shrunk onto the canvas or drawn unshrunk onto
// the full-size picture; and the pointer drag of the current caption.

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"

#include <QPoint>
#include <QRectF>

namespace pj {

// The item bitmap of one caption: the text measured within a layout of
// layoutSize (the template's pixel size), its shadow drawn first at the
// shadow offset times scale, then the text. Null when there is nothing to
// draw (empty text, a font that is not installed).
//
// `visible`, when given, is the part of the item (in its own pixels, from
// its top left) that can be seen where it is drawn: the bitmap then holds
// only that part, *offset its top left. A caption many times the picture's
// size costs no more than the picture. Without it the bitmap is the whole
// caption, but no more than kLargestCaptionSide pixels either way.
Bitmap DrawCaptionItem(const CaptionItem& item, float scale, QSize layoutSize, QRect visible = QRect(),
                       QPoint* offset = nullptr);

// The size the caption takes laid out within layoutSize, without drawing
// it; empty when there is nothing to draw.
QSizeF MeasureCaptionItem(const CaptionItem& item, QSize layoutSize);

inline constexpr int kLargestCaptionSide = 16384;

// The three items drawn into target, item bitmaps scaled by 1/shrink and
// placed at origin + (CaptionX, CaptionY) * placeScale.
void DrawCaptionItems(Bitmap& target, const CaptionSet& captions, float scale, QSize layoutSize, QPointF origin,
                      float placeScale, float shrink);

// The canvas as photoStepResult plus the captions, and captionLayer rebuilt
// as the captions alone on a transparent canvas-sized bitmap. The caller
// refreshes the canvas control.
void RenderCaptions(CompositionState& state, const CaptionSet& captions, const Bitmap& photoStepResult,
                    Bitmap& captionLayer);

// captionLayer rebuilt as the captions alone on a transparent canvas-sized
// bitmap, the canvas left as it is.
void RenderCaptionLayer(const CompositionState& state, const CaptionSet& captions, Bitmap& captionLayer);

// The captions at the template's full pixel size onto the finished picture.
void DrawCaptionsFullSize(Bitmap& output, const CaptionSet& captions, float templateScale);

// Where the captions lie over a template: its fit rectangle on the canvas,
// its scale (template pixels per canvas pixel) and its pixel size.
struct CaptionFrame {
    QRectF fit;
    float scale = 0;
    QSize picture;
    bool valid() const { return scale > 0 && !fit.isEmpty() && !picture.isEmpty(); }
};
CaptionFrame CaptionFrameOf(const CompositionState& state);

// Another template: each caption keeps its place on the picture, its centre
// at the same fraction of the picture's width and height, moved inside the
// new picture where it fits (centred on it where it is wider or taller).
void CarryCaptions(CaptionSet& captions, const CaptionFrame& from, const CaptionFrame& to);

// The 43 x 42 shadow preview: a black-to-white gradient with the letter "A"
// in the shadow colour at the shadow offset under an "A" in the text colour.
Bitmap DrawCaptionPreviewPicture(const CaptionItem& item);

// The caption drag on the canvas: a press takes the grab offsets of the
// current caption; a move with the left button held adds whole-pixel steps.
void CaptionGrab(CaptionSet& captions, QPoint position);
void CaptionDragStep(CaptionSet& captions, QPoint position);

}  // namespace pj
