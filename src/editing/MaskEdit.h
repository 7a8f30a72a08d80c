#pragma once
// One edit of a hole's mask (a lasso fill, a brush or eraser stroke, Smooth
// Edge) kept for undo as the pixels of the rectangle it changed, before and
// after, compressed: masks are large and mostly flat, and the rest of the
// mask is not kept at all.

#include "composition/CompositionState.h"

#include <QByteArray>
#include <QRect>

#include <optional>

namespace pj {

struct MaskRectEdit {
    int hole = 0;
    QSize maskSize;
    QImage::Format format = QImage::Format_Invalid;
    QRect rect;                  // in mask pixels
    QByteArray before, after;    // the rect's rows, compressed

    // What the edit keeps in memory.
    qint64 bytes() const { return qint64(before.size()) + qint64(after.size()); }
};

// Watches one hole's mask from the start of an edit to its end. Starting
// keeps a shared copy of the mask, which costs nothing until the edit first
// writes to the mask; the copy is let go when the edit ends.
class MaskEditRecorder {
public:
    void begin(const CompositionState& state, int hole);
    bool active() const { return hole_ != 0; }
    int hole() const { return hole_; }
    // The changed rectangle of the hole's mask since begin, or nothing when
    // no pixel changed (or the mask was replaced by one of another size).
    std::optional<MaskRectEdit> finish(const CompositionState& state);
    void cancel();

private:
    int hole_ = 0;
    QImage before_;
};

// The smallest rectangle holding every pixel that differs between two
// pictures of one size and format; empty when they are equal.
QRect ChangedRect(const QImage& before, const QImage& after);

// Writes the edit's before (undo) or after (redo) pixels into its hole's
// mask. False (and the mask untouched) when the mask is no longer the size
// or format the edit was made on.
bool ApplyMaskRectEdit(CompositionState& state, const MaskRectEdit& edit, bool after);

}  // namespace pj
