/*
 * Records mask edits as compressed rectangles and replays them. MaskEditRecorder::begin keeps a
 * copy of the hole's mask. finish compares that copy with the current mask through ChangedRect and
 * packs the changed rows of both images with qCompress. ApplyMaskRectEdit unpacks one side back
 * into the mask after checking its size, format and bounds. finish and cancel both clear the
 * recorder, so each begin yields at most one edit.
 */
#include "editing/MaskEdit.h"

#include <cstring>

namespace pj {

namespace {

// Fast compression: a stroke ends while the user waits for the pointer.
constexpr int kCompressionLevel = 1;

QByteArray packRect(const QImage& image, QRect rect)
{
    // Rows are packed back to back without scan-line padding. A 10-pixel-wide rect of a 32-bit
    // mask packs 40 bytes per row.
    const int bpp = image.depth() / 8;
    const qsizetype rowBytes = qsizetype(rect.width()) * bpp;
    QByteArray raw(rowBytes * rect.height(), Qt::Uninitialized);
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(raw.data() + y * rowBytes, image.constScanLine(rect.top() + y) + rect.left() * bpp, size_t(rowBytes));
    return qCompress(raw, kCompressionLevel);
}

bool unpackRect(QImage& image, QRect rect, const QByteArray& packed)
{
    const int bpp = image.depth() / 8;
    const qsizetype rowBytes = qsizetype(rect.width()) * bpp;
    const QByteArray raw = qUncompress(packed);
    // qUncompress gives an empty array for bad data, so corrupt or mismatched input fails here
    // before any row is written.
    if (raw.size() != rowBytes * rect.height())
        return false;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(image.scanLine(rect.top() + y) + rect.left() * bpp, raw.constData() + y * rowBytes, size_t(rowBytes));
    return true;
}

}  // namespace

QRect ChangedRect(const QImage& before, const QImage& after)
{
    if (before.size() != after.size() || before.format() != after.format() || before.isNull())
        return QRect();
    // Equal cache keys mean the images share data, so nothing changed.
    if (before.cacheKey() == after.cacheKey())
        return QRect();
    const int bpp = before.depth() / 8;
    const size_t rowBytes = size_t(before.width()) * size_t(bpp);
    int top = -1, bottom = -1, left = before.width(), right = -1;
    for (int y = 0; y < before.height(); ++y) {
        const uchar* a = before.constScanLine(y);
        const uchar* b = after.constScanLine(y);
        if (std::memcmp(a, b, rowBytes) == 0)
            continue;
        if (top < 0)
            top = y;
        // Row comparison finds the top and bottom. The column searches below widen left and right
        // only toward the edges. For example, if row 1 changes x 5..7 and row 2 changes x 3..6,
        // row 2 scans only 0..4 for the left edge and finds 3, while right keeps 7.
        bottom = y;
        // Only the columns outside the box found so far need looking at.
        for (int x = 0; x < left; ++x) {
            if (std::memcmp(a + x * bpp, b + x * bpp, size_t(bpp)) != 0) {
                left = x;
                break;
            }
        }
        for (int x = before.width() - 1; x > right; --x) {
            if (std::memcmp(a + x * bpp, b + x * bpp, size_t(bpp)) != 0) {
                right = x;
                break;
            }
        }
    }
    if (top < 0)
        return QRect();
    // The two-point constructor is inclusive, so right and bottom are the last changed pixels.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void MaskEditRecorder::begin(const CompositionState& s, int hole)
{
    // A previous unfinished recording is dropped first.
    cancel();
    if (hole < 1 || hole > kHoleCount || s.HoleMask[hole].isNull())
        return;
    hole_ = hole;
    // A mask that is missing, or a hole out of range, leaves the recorder inactive.
    before_ = s.HoleMask[hole].image();
}

void MaskEditRecorder::cancel()
{
    hole_ = 0;
    before_ = QImage();
}

std::optional<MaskRectEdit> MaskEditRecorder::finish(const CompositionState& s)
{
    const int hole = hole_;
    // The hole and image are copied out because cancel clears the members.
    const QImage before = before_;
    cancel();
    if (hole == 0)
        return std::nullopt;
    const QImage& after = s.HoleMask[hole].image();
    // Only whole-byte pixels are packed by rows; masks are 24 or 32 bits.
    if (after.depth() % 8 != 0)
        return std::nullopt;
    const QRect rect = ChangedRect(before, after);
    // An empty rect also covers a changed size or format, because ChangedRect returns empty for
    // those.
    if (rect.isEmpty())
        return std::nullopt;
    MaskRectEdit edit;
    edit.hole = hole;
    edit.maskSize = after.size();
    edit.format = after.format();
    edit.rect = rect;
    edit.before = packRect(before, rect);
    edit.after = packRect(after, rect);
    return edit;
}

bool ApplyMaskRectEdit(CompositionState& s, const MaskRectEdit& edit, bool after)
{
    if (edit.hole < 1 || edit.hole > kHoleCount)
        return false;
    QImage& mask = s.HoleMask[edit.hole].image();
    // The rect must lie inside the mask, so unpacking never writes outside it.
    if (mask.size() != edit.maskSize || mask.format() != edit.format || !QRect(QPoint(), mask.size()).contains(edit.rect))
        return false;
    // The pixels are checked whole before the first row is written.
    return unpackRect(mask, edit.rect, after ? edit.after : edit.before);
}

}  // namespace pj
