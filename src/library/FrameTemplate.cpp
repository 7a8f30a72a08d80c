#include "library/FrameTemplate.h"

#include "library/TemplateFiles.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pj {

namespace {

// At most half opaque: the photo shows more than the frame.
constexpr int kTransparentBelow = 128;

struct Area {
    int label = 0;
    qint64 pixels = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int column = 0;
};

// Left to right by columns (areas whose widths overlap share one), top to
// bottom within a column.
void orderAreas(std::vector<Area>& areas)
{
    std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.left < b.left; });
    int column = 0;
    int columnRight = -1;
    for (Area& a : areas) {
        if (columnRight >= 0 && a.left > columnRight)
            ++column;
        columnRight = std::max(columnRight, a.right);
        a.column = column;
    }
    std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) {
        return a.column != b.column ? a.column < b.column : a.top < b.top;
    });
}

}  // namespace

namespace {

// The alpha of row y as bytes, without a converted copy of the whole
// picture for the 32-bit formats decoders give.
class AlphaRows {
public:
    explicit AlphaRows(const QImage& picture) : picture_(picture)
    {
        direct_ = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
        row_.resize(size_t(std::max(0, picture.width())));
    }
    const std::uint8_t* row(int y)
    {
        const int w = picture_.width();
        if (direct_) {
            const auto* line = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
            for (int x = 0; x < w; ++x)
                row_[size_t(x)] = std::uint8_t(qAlpha(line[x]));
        } else {
            const QImage one = picture_.copy(0, y, w, 1).convertToFormat(QImage::Format_ARGB32);
            const auto* line = reinterpret_cast<const QRgb*>(one.constScanLine(0));
            for (int x = 0; x < w; ++x)
                row_[size_t(x)] = std::uint8_t(qAlpha(line[x]));
        }
        return row_.data();
    }

private:
    const QImage& picture_;
    bool direct_ = false;
    std::vector<std::uint8_t> row_;
};

// The search runs on cells of cell x cell pixels, at most this many cells:
// a byte or two a cell, whatever the picture's size. Pictures of up to
// this many pixels are searched pixel by pixel.
constexpr qint64 kMaxSearchCells = 4'000'000;

}  // namespace

bool HasTransparentPixels(const QImage& picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel())
        return false;
    AlphaRows rows(picture);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* a = rows.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (a[x] != 255)
                return true;
        }
    }
    return false;
}

FrameHoles HolesFromAlpha(const QImage& picture)
{
    FrameHoles out;
    if (!HasTransparentPixels(picture))
        return out;
    const int pw = picture.width();
    const int ph = picture.height();
    const qint64 pixels = qint64(pw) * ph;
    // A large picture is searched on a reduced copy: a cell is transparent
    // when its mean alpha is, part of a soft edge when any of its pixels is
    // below opaque.
    int cell = 1;
    while (qint64((pw + cell - 1) / cell) * ((ph + cell - 1) / cell) > kMaxSearchCells)
        ++cell;
    const int w = (pw + cell - 1) / cell;
    const int h = (ph + cell - 1) / cell;
    const qint64 n = qint64(w) * h;
    std::vector<std::uint8_t> alpha(static_cast<size_t>(n));  // mean alpha of each cell
    std::vector<std::uint8_t> soft(static_cast<size_t>(n));   // 1: some pixel below opaque
    {
        AlphaRows rows(picture);
        std::vector<quint32> sums(static_cast<size_t>(w));
        std::vector<quint32> counts(static_cast<size_t>(w));
        for (int cy = 0; cy < h; ++cy) {
            std::fill(sums.begin(), sums.end(), 0);
            std::fill(counts.begin(), counts.end(), 0);
            std::uint8_t* softRow = soft.data() + qint64(cy) * w;
            for (int y = cy * cell; y < std::min(ph, (cy + 1) * cell); ++y) {
                const std::uint8_t* a = rows.row(y);
                for (int x = 0; x < pw; ++x) {
                    const int cx = x / cell;
                    sums[size_t(cx)] += a[x];
                    ++counts[size_t(cx)];
                    if (a[x] != 255)
                        softRow[cx] = 1;
                }
            }
            for (int cx = 0; cx < w; ++cx)
                alpha[size_t(qint64(cy) * w + cx)] = std::uint8_t(sums[size_t(cx)] / std::max(1u, counts[size_t(cx)]));
        }
    }
    auto alphaAt = [&alpha](qint64 i) { return int(alpha[size_t(i)]); };

    // The transparent areas, labelled 1, 2, ... in the order they are met.
    // Only those large enough to be holes are kept (at most 1/share of
    // them), so a picture of a million specks costs no more than one.
    const qint64 minPixels = std::max<qint64>(1, qint64(double(pixels) * kFrameMinAreaShare));
    const qint64 cellPixels = qint64(cell) * cell;
    std::vector<std::int32_t> label(size_t(n), 0);
    std::vector<Area> areas;
    std::vector<std::int32_t> queue;
    int labels = 0;
    for (qint64 start = 0; start < n; ++start) {
        if (label[size_t(start)] != 0 || alphaAt(start) >= kTransparentBelow)
            continue;
        Area area;
        area.label = ++labels;
        area.left = area.right = int(start % w);
        area.top = area.bottom = int(start / w);
        label[size_t(start)] = area.label;
        queue.assign(1, std::int32_t(start));
        for (size_t q = 0; q < queue.size(); ++q) {
            const qint64 i = queue[q];
            const int x = int(i % w);
            const int y = int(i / w);
            ++area.pixels;
            area.left = std::min(area.left, x);
            area.right = std::max(area.right, x);
            area.top = std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
            const qint64 next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1,
                                    y + 1 < h ? i + w : -1};
            for (const qint64 j : next) {
                if (j >= 0 && label[size_t(j)] == 0 && alphaAt(j) < kTransparentBelow) {
                    label[size_t(j)] = area.label;
                    queue.push_back(std::int32_t(j));
                }
            }
        }
        area.pixels *= cellPixels;
        if (area.pixels >= minPixels)
            areas.push_back(area);
        else
            ++out.specks;
    }

    out.areas = int(areas.size());
    // The largest first (the earlier one of equal size), then the three kept
    // put in reading order.
    std::stable_sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.pixels > b.pixels; });
    if (areas.size() > size_t(kHoleCount))
        areas.resize(size_t(kHoleCount));
    orderAreas(areas);
    out.holes = int(areas.size());
    if (areas.empty())
        return out;

    // Which hole each cell belongs to: the kept areas, then their soft
    // edges, grown outwards through partly transparent cells; the first
    // hole to reach a cell keeps it.
    std::vector<std::uint8_t> owner(size_t(n), 0);
    queue.clear();
    {
        std::vector<std::uint8_t> holeOfLabel(size_t(labels) + 1, 0);
        for (size_t k = 0; k < areas.size(); ++k)
            holeOfLabel[size_t(areas[k].label)] = std::uint8_t(k + 1);
        for (qint64 i = 0; i < n; ++i) {
            const std::int32_t l = label[size_t(i)];
            if (l > 0 && holeOfLabel[size_t(l)] != 0) {
                owner[size_t(i)] = holeOfLabel[size_t(l)];
                queue.push_back(std::int32_t(i));
            }
        }
    }
    std::vector<std::int32_t>().swap(label);
    for (size_t q = 0; q < queue.size(); ++q) {
        const qint64 i = queue[q];
        const int x = int(i % w);
        const int y = int(i / w);
        const qint64 next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1,
                                y + 1 < h ? i + w : -1};
        for (const qint64 j : next) {
            if (j < 0 || owner[size_t(j)] != 0)
                continue;
            if (alphaAt(j) >= kTransparentBelow && soft[size_t(j)]) {
                owner[size_t(j)] = owner[size_t(i)];
                queue.push_back(std::int32_t(j));
            }
        }
    }
    std::vector<std::int32_t>().swap(queue);

    for (int k = 1; k <= out.holes; ++k) {
        out.masks[k] = Bitmap::createRgb24(pw, ph);
        if (out.masks[k].isNull())
            return FrameHoles{{}, 0, out.areas, out.specks};
    }
    // Each pixel below opaque takes its alpha into the mask of its cell's
    // hole; an opaque pixel is white in every mask anyway. On a reduced
    // search a pixel of an unowned cell at a hole's border goes with the
    // neighbouring cell's hole.
    AlphaRows rows(picture);
    for (int y = 0; y < ph; ++y) {
        const std::uint8_t* a = rows.row(y);
        const int cy = y / cell;
        for (int x = 0; x < pw; ++x) {
            if (a[x] == 255)
                continue;
            const int cx = x / cell;
            int hole = owner[size_t(qint64(cy) * w + cx)];
            if (hole == 0 && cell > 1 && a[x] < 255) {
                for (int dy = -1; dy <= 1 && hole == 0; ++dy)
                    for (int dx = -1; dx <= 1 && hole == 0; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h)
                            hole = owner[size_t(qint64(ny) * w + nx)];
                    }
            }
            if (hole == 0)
                continue;
            uchar* px = out.masks[hole].image().scanLine(y) + 3 * x;
            px[0] = px[1] = px[2] = a[x];
        }
    }
    return out;
}

Bitmap OpaqueFrameScene(const Bitmap& picture)
{
    const QImage& source = picture.image();
    if (!HasTransparentPixels(source))
        return picture;
    // Straight into the opaque picture, a row at a time: no whole converted
    // copy of a picture that may have a hundred megapixels.
    QImage scene = imaging::NewLargePicture(source.width(), source.height(), QImage::Format_RGB32);
    if (scene.isNull()) {
        Bitmap none;
        none.setStatus(imaging::Status::OutOfMemory);
        return none;
    }
    const bool direct = source.format() == QImage::Format_ARGB32;
    for (int y = 0; y < source.height(); ++y) {
        const QImage one = direct ? QImage() : source.copy(0, y, source.width(), 1).convertToFormat(QImage::Format_ARGB32);
        const auto* in = reinterpret_cast<const QRgb*>(direct ? source.constScanLine(y) : one.constScanLine(0));
        auto* out = reinterpret_cast<QRgb*>(scene.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = in[x];
            out[x] = qAlpha(c) == 0 ? 0xFF000000u : (c | 0xFF000000u);
        }
    }
    return Bitmap(std::move(scene));
}

Bitmap DecodeTemplatePicture(const QString& path, QImage* alpha)
{
    Bitmap decoded = Bitmap::decodeFile(path);
    if (alpha)
        *alpha = decoded.image();
    if (decoded.isNull())
        return decoded;
    return OpaqueFrameScene(decoded);
}

FrameHoles ApplyFrameHoles(CompositionState& s, const QImage& decodedWithAlpha)
{
    if (!s.CurrentMaskBase.isEmpty() && QFileInfo(MaskContainerPath(s.CurrentMaskBase)).isFile())
        return {};
    if (decodedWithAlpha.size() != s.TemplatePicture.size())
        return {};
    FrameHoles holes = HolesFromAlpha(decodedWithAlpha);
    if (holes.holes == 0)
        return holes;
    RecreateHoleMasks(s);
    for (int k = 1; k <= holes.holes; ++k)
        s.HoleMask[k] = holes.masks[k];
    return holes;
}

}  // namespace pj
