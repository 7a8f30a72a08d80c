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

QImage straightArgb(const QImage& picture)
{
    return picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
}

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

bool HasTransparentPixels(const QImage& picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel())
        return false;
    const QImage argb = straightArgb(picture);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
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
    const QImage argb = straightArgb(picture);
    const int w = argb.width();
    const int h = argb.height();
    const qint64 n = qint64(w) * h;
    std::vector<std::uint8_t> alpha(static_cast<size_t>(n));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(qint64(y) * w + x)] = std::uint8_t(qAlpha(line[x]));
    }
    auto alphaAt = [&alpha](qint64 i) { return int(alpha[size_t(i)]); };

    // The transparent areas, labelled 1, 2, ... in the order they are met.
    std::vector<std::int32_t> label(size_t(n), 0);
    std::vector<Area> areas;
    std::vector<qint64> queue;
    for (qint64 start = 0; start < n; ++start) {
        if (label[size_t(start)] != 0 || alphaAt(start) >= kTransparentBelow)
            continue;
        Area area;
        area.label = int(areas.size()) + 1;
        area.left = area.right = int(start % w);
        area.top = area.bottom = int(start / w);
        label[size_t(start)] = area.label;
        queue.assign(1, start);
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
                    queue.push_back(j);
                }
            }
        }
        areas.push_back(area);
    }

    const int labels = int(areas.size());
    const qint64 minPixels = std::max<qint64>(1, qint64(double(n) * kFrameMinAreaShare));
    std::erase_if(areas, [minPixels](const Area& a) { return a.pixels < minPixels; });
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

    // Which hole each pixel belongs to: the kept areas, then their soft
    // edges, grown outwards through partly transparent pixels; the first
    // hole to reach a pixel keeps it.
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
                queue.push_back(i);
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
            const int a = alphaAt(j);
            if (a >= kTransparentBelow && a < 255) {
                owner[size_t(j)] = owner[size_t(i)];
                queue.push_back(j);
            }
        }
    }
    std::vector<qint64>().swap(queue);

    for (int k = 1; k <= out.holes; ++k) {
        out.masks[k] = Bitmap::createRgb24(w, h);
        if (out.masks[k].isNull())
            return FrameHoles{{}, 0, out.areas};
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* own = owner.data() + qint64(y) * w;
        const std::uint8_t* a = alpha.data() + qint64(y) * w;
        for (int x = 0; x < w; ++x) {
            if (own[x] == 0)
                continue;
            const uchar grey = a[x];
            uchar* px = out.masks[own[x]].image().scanLine(y) + 3 * x;
            px[0] = px[1] = px[2] = grey;
        }
    }
    return out;
}

Bitmap OpaqueFrameScene(const Bitmap& picture)
{
    if (!HasTransparentPixels(picture.image()))
        return picture;
    QImage argb = straightArgb(picture.image());
    argb.detach();
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qAlpha(c) == 0 ? 0xFF000000u : (c | 0xFF000000u);
        }
    }
    return Bitmap(argb.convertToFormat(QImage::Format_RGB32));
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
