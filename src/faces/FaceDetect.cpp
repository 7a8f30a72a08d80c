#include "faces/FaceDetect.h"
#include "faces/FaceModel.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace pj {

namespace {

// The copy and the part of the photo it stands for: a box reduction drops
// the last few columns and rows that do not fill a whole box.
struct SearchCopy {
    QImage grey;
    QSizeF covered;
    QPoint origin;  // where the part searched begins in the photo
    // The box reduction in colour, before its scale to the search size
    // (null for a grey photo, or one searched as it is).
    QImage colour;
    int box = 1;  // photo pixels per side of one of its pixels
};

int greyOf(QRgb c)
{
    return (qRed(c) * 77 + qGreen(c) * 150 + qBlue(c) * 29) >> 8;
}

// Every k x k box of `part` of the photo averaged into one grey pixel, in one
// pass over the photo's rows (a camera picture is read once, not converted
// first). With `colour`, the boxes' mean colours too (RGB32), for a look at
// where skin is; a grey photo gives none. With `step` above 1 only every
// step-th row and column of each box is read, its mean taken over those.
QImage boxReduceToGrey(const QImage& photo, QRect part, int k, QImage* colour = nullptr, int step = 1)
{
    const int w = part.width() / k;
    const int h = part.height() / k;
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const bool grey = photo.format() == QImage::Format_Grayscale8;
    const bool withColour = colour && !grey;
    if (withColour) {
        *colour = QImage(w, h, QImage::Format_RGB32);
        if (colour->isNull())
            return {};
    }
    std::vector<quint32> sums(size_t(w), 0);
    std::vector<quint32> rgb(withColour ? size_t(w) * 3 : 0, 0);
    const int taken = (k + step - 1) / step;  // rows and columns read per box
    const quint32 area = quint32(taken) * quint32(taken);
    for (int oy = 0; oy < h; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        std::fill(rgb.begin(), rgb.end(), 0u);
        for (int y = part.y() + oy * k; y < part.y() + (oy + 1) * k; y += step) {
            if (grey) {
                const uchar* line = photo.constScanLine(y) + part.x();
                for (int ox = 0; ox < w; ++ox) {
                    quint32 s = 0;
                    for (int i = 0, x = ox * k; i < k; i += step)
                        s += line[x + i];
                    sums[size_t(ox)] += s;
                }
            } else if (withColour) {
                const auto* line = reinterpret_cast<const QRgb*>(photo.constScanLine(y)) + part.x();
                for (int ox = 0; ox < w; ++ox) {
                    quint32 s = 0, r = 0, g = 0, b = 0;
                    for (int i = 0, x = ox * k; i < k; i += step) {
                        const QRgb c = line[x + i];
                        s += quint32(greyOf(c));
                        r += quint32(qRed(c));
                        g += quint32(qGreen(c));
                        b += quint32(qBlue(c));
                    }
                    sums[size_t(ox)] += s;
                    rgb[size_t(ox) * 3] += r;
                    rgb[size_t(ox) * 3 + 1] += g;
                    rgb[size_t(ox) * 3 + 2] += b;
                }
            } else {
                const auto* line = reinterpret_cast<const QRgb*>(photo.constScanLine(y)) + part.x();
                for (int ox = 0; ox < w; ++ox) {
                    quint32 s = 0;
                    for (int i = 0, x = ox * k; i < k; i += step)
                        s += quint32(greyOf(line[x + i]));
                    sums[size_t(ox)] += s;
                }
            }
        }
        uchar* target = out.scanLine(oy);
        for (int ox = 0; ox < w; ++ox)
            target[ox] = uchar((sums[size_t(ox)] + area / 2) / area);
        if (withColour) {
            auto* c = reinterpret_cast<QRgb*>(colour->scanLine(oy));
            for (int ox = 0; ox < w; ++ox) {
                const quint32* m = &rgb[size_t(ox) * 3];
                c[ox] = qRgb(int((m[0] + area / 2) / area), int((m[1] + area / 2) / area), int((m[2] + area / 2) / area));
            }
        }
    }
    return out;
}

// The rows are read as 32-bit pixels or as grey bytes; anything else
// (palette pictures, 16-bit channels) is converted first.
QImage readable(const QImage& photo)
{
    switch (photo.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_Grayscale8:
        return photo;
    default:
        return photo.convertToFormat(QImage::Format_RGB32);
    }
}

SearchCopy makeSearchCopy(const QImage& photo, int target = kFaceSearchLongSide, bool withColour = false)
{
    if (photo.isNull())
        return {};
    const int longSide = std::max(photo.width(), photo.height());
    if (longSide <= target) {
        // A colour photo keeps its colours for the first look at skin.
        QImage colour;
        if (withColour && photo.format() != QImage::Format_Grayscale8 && photo.format() != QImage::Format_Grayscale16)
            colour = photo.convertToFormat(QImage::Format_RGB32);
        return {photo.convertToFormat(QImage::Format_Grayscale8), QSizeF(photo.size()), {}, colour, 1};
    }

    const QImage source = readable(photo);
    if (source.isNull())
        return {};
    // A whole-box reduction to between one and two times the target, then a
    // smooth scale of that small picture to the target itself.
    const int k = longSide / target;
    SearchCopy copy;
    // Reading the whole of a camera photo costs as much as the detector on
    // the copy; boxes of four pixels or more are read on every other row and
    // column, which still averages out the noise at the copy's scale.
    QImage reduced = boxReduceToGrey(source, source.rect(), k, withColour ? &copy.colour : nullptr, k >= 4 ? 2 : 1);
    copy.covered = QSizeF(double(reduced.width()) * k, double(reduced.height()) * k);
    copy.box = k;
    if (std::max(reduced.width(), reduced.height()) > target)
        reduced = reduced.scaled(target, target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    copy.grey = reduced;
    return copy;
}

// The finer copy of one part of the photo: the part at `scale` (below 1)
// of its size, made as the search copy is (whole boxes, then smooth).
SearchCopy finePartCopy(const QImage& source, QRect part, double scale)
{
    const int k = std::max(1, int(1.0 / scale));
    QImage reduced = boxReduceToGrey(source, part, k);
    if (reduced.isNull() || reduced.width() < 1 || reduced.height() < 1)
        return {};
    SearchCopy copy;
    copy.covered = QSizeF(double(reduced.width()) * k, double(reduced.height()) * k);
    copy.origin = part.topLeft();
    copy.box = k;
    const QSize wanted(std::max(1, int(std::lround(part.width() * scale))),
                       std::max(1, int(std::lround(part.height() * scale))));
    if (reduced.width() > wanted.width() || reduced.height() > wanted.height())
        reduced = reduced.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    copy.grey = reduced;
    return copy;
}

const dlib::frontal_face_detector& prototypeDetector()
{
    // Read from the copy unpacked at build time: dlib's own
    // get_frontal_face_detector() unpacks a compressed one for seconds.
    static const dlib::frontal_face_detector detector = [] {
        dlib::frontal_face_detector d;
        std::istringstream in(std::string(reinterpret_cast<const char*>(kFrontalFaceModel), kFrontalFaceModelSize));
        dlib::deserialize(d, in);
        return d;
    }();
    return detector;
}

// The detector keeps its working pyramid inside, so one copy per thread.
dlib::frontal_face_detector& threadDetector()
{
    thread_local dlib::frontal_face_detector detector = prototypeDetector();
    return detector;
}

}  // namespace

QImage FaceSearchCopy(const QImage& photo)
{
    return makeSearchCopy(photo).grey;
}

void WarmUpFaceDetector()
{
    try {
        (void)prototypeDetector();
    } catch (...) {
        // Detection will try again, and find nothing if it fails again.
    }
}

namespace {

// Every face of at least `minConfidence` in a grey picture (or part of one),
// in its pixels.
std::vector<QRectF> facesIn(const QImage& grey, QRect part, double minConfidence)
{
    dlib::array2d<unsigned char> pixels(part.height(), part.width());
    for (int y = 0; y < part.height(); ++y)
        std::copy_n(grey.constScanLine(part.y() + y) + part.x(), part.width(), &pixels[y][0]);
    std::vector<dlib::rect_detection> found;
    threadDetector()(pixels, found);
    std::vector<QRectF> faces;
    for (const dlib::rect_detection& d : found) {
        if (d.detection_confidence >= minConfidence)
            faces.emplace_back(d.rect.left() + part.x(), d.rect.top() + part.y(), double(d.rect.width()),
                               double(d.rect.height()));
    }
    return faces;
}

double areaOf(const QRectF& r)
{
    return r.width() * r.height();
}

// Largest first; a face whose centre lies in a larger one kept already is the
// same face found twice (in two overlapping parts of the photo).
std::vector<QRectF> distinctFaces(std::vector<QRectF> faces)
{
    std::erase_if(faces, [](const QRectF& f) { return f.isEmpty(); });
    std::stable_sort(faces.begin(), faces.end(), [](const QRectF& a, const QRectF& b) { return areaOf(a) > areaOf(b); });
    std::vector<QRectF> kept;
    for (const QRectF& f : faces) {
        const bool again = std::any_of(kept.begin(), kept.end(), [&f](const QRectF& k) { return k.contains(f.center()); });
        if (!again)
            kept.push_back(f);
    }
    return kept;
}

// The search copy's face in photo pixels.
QRectF toPhoto(const SearchCopy& copy, QRectF face, QSize photo)
{
    if (face.isEmpty())
        return {};
    const double sx = copy.covered.width() / copy.grey.width();
    const double sy = copy.covered.height() / copy.grey.height();
    const QRectF scaled(face.x() * sx + copy.origin.x(), face.y() * sy + copy.origin.y(), face.width() * sx,
                        face.height() * sy);
    // A face at the photo's edge may be reported reaching past it.
    return scaled.intersected(QRectF(QPointF(0, 0), QSizeF(photo)));
}

// Every face of the fine copy's pictures, in photo pixels.
std::vector<QRectF> toPhoto(const SearchCopy& copy, const std::vector<QRectF>& faces, QSize photo)
{
    std::vector<QRectF> out;
    for (const QRectF& f : faces)
        out.push_back(toPhoto(copy, f, photo));
    return out;
}

void append(std::vector<QRectF>& to, const std::vector<QRectF>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The finer pass: the fine copy cut into two overlapping halves along its
// long side, searched at the same time on two threads. The overlap is wider
// than the largest face this pass is for (the coarse pass finds the larger
// ones), so such a face lies whole in one half.
std::vector<QRectF> fineSearch(const QImage& grey)
{
    const bool wide = grey.width() >= grey.height();
    const int length = wide ? grey.width() : grey.height();
    const int overlap = std::min(length, 2 * kFaceSearchFineLongSide / kFaceFineShare + 48);
    const int half = (length + overlap) / 2;
    const QRect first = wide ? QRect(0, 0, half, grey.height()) : QRect(0, 0, grey.width(), half);
    const QRect second = wide ? QRect(length - half, 0, half, grey.height())
                              : QRect(0, length - half, grey.width(), half);
    auto other = std::async(std::launch::async, [&grey, second] {
        try {
            return facesIn(grey, second, kFaceMinConfidenceFine);
        } catch (...) {
            return std::vector<QRectF>();
        }
    });
    std::vector<QRectF> faces = facesIn(grey, first, kFaceMinConfidenceFine);
    append(faces, other.get());
    return faces;
}

// A first look at where a face too small for the first copy can be: faces
// show detail (eyes, brows, mouth) and, in a colour photo, skin. The look is
// taken on the first copy's box reduction, in cells of about 1/100 of its long
// side (a face of 1/30 spans three or more).
struct LookCell {
    int skin = 0;      // pixels of skin colour
    double detail = 0; // mean grey step to the right and below
};

bool skinColoured(QRgb c)
{
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
    const double cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    // The usual skin cluster in YCbCr, a little wider for warm and cool light.
    return y >= 20 && cb >= 73 && cb <= 132 && cr >= 132 && cr <= 178;
}

int chromaOf(QRgb c)
{
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    return int(std::abs(-0.168736 * r - 0.331264 * g + 0.5 * b) + std::abs(0.5 * r - 0.418688 * g - 0.081312 * b));
}

// Steps of the grey level at most this far above what the photo's noise
// gives, averaged over a cell, are a plain surface.
constexpr double kFaceDetailMargin = 1.0;
// A search of parts that add up to more than this share of the photo
// searches the whole photo instead (in two halves, on two threads).
constexpr double kWholeSearchShare = 0.5;

// The parts of the photo (its pixels) the finer pass searches: around every
// group of cells showing detail and, in a colour photo, skin, widened by half
// the largest face the finer pass is for. None when no cell qualifies; the
// whole photo when the parts would cover most of it.
std::vector<QRect> smallFaceParts(const SearchCopy& copy, QSize photo)
{
    const QRect whole(QPoint(0, 0), photo);
    const bool colour = !copy.colour.isNull();
    const QImage& look = colour ? copy.colour : copy.grey;
    if (look.isNull() || look.width() < 8 || look.height() < 8)
        return {whole};
    const int lw = look.width(), lh = look.height();
    auto greyAt = [&](int x, int y) {
        return colour ? greyOf(reinterpret_cast<const QRgb*>(look.constScanLine(y))[x]) : int(look.constScanLine(y)[x]);
    };
    // A photo whose colours all lie near grey (a black-and-white photo) has
    // no skin to go by: detail alone decides.
    bool skinCounts = false;
    if (colour) {
        int coloured = 0;
        for (int y = 0; y < lh && coloured < 16; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(look.constScanLine(y));
            for (int x = 0; x < lw && coloured < 16; ++x)
                coloured += chromaOf(line[x]) >= 12 ? 1 : 0;
        }
        skinCounts = coloured >= 16;
    }
    const int cell = std::max(3, std::max(lw, lh) / 100);
    const int gw = (lw + cell - 1) / cell, gh = (lh + cell - 1) / cell;
    std::vector<LookCell> cells(size_t(gw) * size_t(gh));
    std::vector<int> counts(cells.size(), 0);
    for (int y = 0; y < lh; ++y) {
        const auto* rgb = colour ? reinterpret_cast<const QRgb*>(look.constScanLine(y)) : nullptr;
        for (int x = 0; x < lw; ++x) {
            LookCell& c = cells[size_t(y / cell) * size_t(gw) + size_t(x / cell)];
            const int g = greyAt(x, y);
            const int right = x + 1 < lw ? greyAt(x + 1, y) : g;
            const int below = y + 1 < lh ? greyAt(x, y + 1) : g;
            c.detail += std::abs(right - g) + std::abs(below - g);
            if (skinCounts && skinColoured(rgb[x]))
                ++c.skin;
            ++counts[size_t(y / cell) * size_t(gw) + size_t(x / cell)];
        }
    }
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i].detail /= std::max(1, counts[i]);
    // The noise left in the look (Immerkaer's estimate: a Laplacian-like
    // mask that a plain or evenly shaded surface leaves at zero); two pixels
    // of noise sigma apart differ by 1.13 sigma on average, in two directions.
    double laplace = 0;
    for (int y = 1; y + 1 < lh; ++y)
        for (int x = 1; x + 1 < lw; ++x) {
            const int v = greyAt(x - 1, y - 1) - 2 * greyAt(x, y - 1) + greyAt(x + 1, y - 1)
                          - 2 * greyAt(x - 1, y) + 4 * greyAt(x, y) - 2 * greyAt(x + 1, y)
                          + greyAt(x - 1, y + 1) - 2 * greyAt(x, y + 1) + greyAt(x + 1, y + 1);
            laplace += std::abs(v);
        }
    const double sigma = laplace * std::sqrt(M_PI / 2) / (6.0 * (lw - 2) * (lh - 2));
    // Capped: a busy picture raises the estimate, and a face must not need
    // more detail than it has.
    const double floor = std::clamp(1.3 * 2.26 * sigma + kFaceDetailMargin, 2.0, 6.0);
    // A cell qualifies with detail in it or next to it (an eye may sit in the
    // neighbouring cell) and, when skin counts, a third of skin.
    std::vector<char> candidate(cells.size(), 0);
    for (int cy = 0; cy < gh; ++cy) {
        for (int cx = 0; cx < gw; ++cx) {
            const size_t i = size_t(cy) * size_t(gw) + size_t(cx);
            if (skinCounts && cells[i].skin * 3 < counts[i])
                continue;
            bool detailed = false;
            for (int dy = -1; dy <= 1 && !detailed; ++dy)
                for (int dx = -1; dx <= 1 && !detailed; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    detailed = nx >= 0 && ny >= 0 && nx < gw && ny < gh
                               && cells[size_t(ny) * size_t(gw) + size_t(nx)].detail >= floor;
                }
            candidate[i] = detailed ? 1 : 0;
        }
    }
    // Groups of touching cells, each as its box in photo pixels, widened.
    const double toPhotoX = copy.covered.width() / lw, toPhotoY = copy.covered.height() / lh;
    const int pad = std::max(photo.width(), photo.height()) / 20 + int(2 * cell * std::max(toPhotoX, toPhotoY));
    std::vector<QRect> parts;
    std::vector<int> stack;
    for (size_t start = 0; start < candidate.size(); ++start) {
        if (candidate[start] != 1)
            continue;
        candidate[start] = 2;
        stack.assign(1, int(start));
        int x0 = gw, y0 = gh, x1 = -1, y1 = -1, n = 0;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int cx = i % gw, cy = i / gw;
            x0 = std::min(x0, cx), y0 = std::min(y0, cy), x1 = std::max(x1, cx), y1 = std::max(y1, cy);
            ++n;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= gw || ny >= gh)
                        continue;
                    const int j = ny * gw + nx;
                    if (candidate[size_t(j)] == 1) {
                        candidate[size_t(j)] = 2;
                        stack.push_back(j);
                    }
                }
        }
        if (n < 2)
            continue;  // one cell is too little for a face of three
        const QRect box(QPoint(int(x0 * cell * toPhotoX) - pad, int(y0 * cell * toPhotoY) - pad),
                        QPoint(int(std::min(lw, (x1 + 1) * cell) * toPhotoX) + pad,
                               int(std::min(lh, (y1 + 1) * cell) * toPhotoY) + pad));
        parts.push_back(box.intersected(whole));
    }
    // Overlapping parts become one.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i)
            for (size_t j = i + 1; j < parts.size() && !merged; ++j)
                if (parts[i].intersects(parts[j])) {
                    parts[i] = parts[i].united(parts[j]);
                    parts.erase(parts.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
    }
    double area = 0;
    for (const QRect& r : parts)
        area += double(r.width()) * r.height();
    if (area > kWholeSearchShare * double(photo.width()) * photo.height())
        return {whole};
    return parts;
}

// The finer pass on some parts of the photo, each at `scale` of its size,
// the parts shared out between this thread and one more; the faces in photo
// pixels.
std::vector<QRectF> searchParts(const QImage& photo, std::vector<QRect> parts, double scale)
{
    const QImage source = readable(photo);
    if (source.isNull())
        return {};
    auto searchSome = [&source, scale, photo = photo.size()](const std::vector<QRect>& some) {
        std::vector<QRectF> faces;
        for (const QRect& part : some) {
            const SearchCopy fine = finePartCopy(source, part, scale);
            if (fine.grey.isNull())
                continue;
            append(faces, toPhoto(fine, facesIn(fine.grey, fine.grey.rect(), kFaceMinConfidenceFine), photo));
        }
        return faces;
    };
    // Largest first, dealt out in turn, so the two threads get about as much.
    std::sort(parts.begin(), parts.end(),
              [](const QRect& a, const QRect& b) { return qint64(a.width()) * a.height() > qint64(b.width()) * b.height(); });
    std::vector<QRect> mine, theirs;
    for (size_t i = 0; i < parts.size(); ++i)
        (i % 2 ? theirs : mine).push_back(parts[i]);
    std::future<std::vector<QRectF>> other;
    if (!theirs.empty())
        other = std::async(std::launch::async, [&searchSome, &theirs] {
            try {
                return searchSome(theirs);
            } catch (...) {
                return std::vector<QRectF>();
            }
        });
    std::vector<QRectF> found;
    try {
        found = searchSome(mine);
    } catch (...) {
        found.clear();
    }
    if (other.valid())
        append(found, other.get());
    return found;
}

}  // namespace

std::vector<QRect> FineSearchParts(const QImage& photo)
{
    if (std::max(photo.width(), photo.height()) <= kFaceSearchLongSide)
        return {};
    const SearchCopy copy = makeSearchCopy(photo, kFaceSearchLongSide, true);
    return copy.grey.isNull() ? std::vector<QRect>() : smallFaceParts(copy, photo.size());
}

namespace {

// The search on `coarse`, the photo or a reduced decode of it (the same
// proportions) whose full long side is `fullLongSide`: the first copy and the
// first look are made from `coarse`, and the finer pass, when it has
// somewhere to look, cuts its parts from `coarse` when that is large enough
// or else from what `finer` gives for the size it needs. The faces in pixels
// of `coarse`.
std::vector<QRectF> searchFaces(const QImage& coarse, int fullLongSide, const FinerDecode& finer)
{
    // The colours are only for the first look, which a photo no larger than
    // the first copy never needs (the webcam's frames, a small photo).
    const SearchCopy copy = makeSearchCopy(coarse, kFaceSearchLongSide, fullLongSide > kFaceSearchLongSide);
    if (copy.grey.isNull() || copy.grey.width() < 1 || copy.grey.height() < 1)
        return {};
    try {
        std::vector<QRectF> faces = toPhoto(copy, facesIn(copy.grey, copy.grey.rect(), kFaceMinConfidence), coarse.size());
        if (!faces.empty())
            return distinctFaces(std::move(faces));
        // Nothing at the coarse size: a small face (a full-length figure,
        // someone off to one side) is searched for on a finer copy, only for
        // a photo larger than the coarse copy.
        if (fullLongSide <= kFaceSearchLongSide)
            return {};
        // Only where a face can be, unless that is most of the photo.
        const std::vector<QRect> parts = smallFaceParts(copy, coarse.size());
        if (parts.empty())
            return {};
        // The finer copy's size in pixels of the full photo, then of `coarse`.
        const double fineLongSide = std::min(double(kFaceSearchFineLongSide), double(fullLongSide));
        const double coarseLongSide = std::max(coarse.width(), coarse.height());
        QImage source = coarse;
        if (coarseLongSide < fineLongSide) {
            const double k = fineLongSide / coarseLongSide;
            const QSize least(int(std::ceil(coarse.width() * k)), int(std::ceil(coarse.height() * k)));
            source = finer ? finer(least) : QImage();
            if (source.isNull() || source.width() < least.width() || source.height() < least.height())
                return {};  // not decodable now: the photo keeps the fit of a faceless one
        }
        const double toSource = double(source.width()) / coarse.width();
        const double scale = std::min(1.0, fineLongSide / std::max(source.width(), source.height()));
        const QSize sourceSize = source.size();
        auto back = [toSource](std::vector<QRectF> found) {
            for (QRectF& f : found)
                f = QRectF(f.x() / toSource, f.y() / toSource, f.width() / toSource, f.height() / toSource);
            return distinctFaces(std::move(found));
        };
        if (parts.size() > 1 || parts.front() != QRect(QPoint(0, 0), coarse.size())) {
            std::vector<QRect> inSource;
            for (const QRect& r : parts) {
                const QRect mapped(QPoint(int(std::floor(r.left() * toSource)), int(std::floor(r.top() * toSource))),
                                   QPoint(int(std::ceil((r.right() + 1) * toSource)) - 1,
                                          int(std::ceil((r.bottom() + 1) * toSource)) - 1));
                inSource.push_back(mapped.intersected(source.rect()));
            }
            return back(searchParts(source, std::move(inSource), scale));
        }
        const SearchCopy fine =
            makeSearchCopy(source, int(std::lround(std::max(source.width(), source.height()) * scale)));
        source = QImage();  // a decode made for this pass is not needed past the copy
        if (fine.grey.isNull())
            return {};
        return back(toPhoto(fine, fineSearch(fine.grey), sourceSize));
    } catch (...) {
        // Out of memory in the detector: the photo keeps the design's fit.
        return {};
    }
}

}  // namespace

std::vector<QRectF> DetectFaces(const QImage& photo)
{
    return searchFaces(photo, std::max(photo.width(), photo.height()), {});
}

std::vector<QRectF> DetectFacesOnDecode(const QImage& coarse, int fullLongSide, const FinerDecode& finer)
{
    return searchFaces(coarse, std::max(fullLongSide, std::max(coarse.width(), coarse.height())), finer);
}

QRectF DetectFace(const QImage& photo)
{
    const std::vector<QRectF> faces = DetectFaces(photo);
    return faces.empty() ? QRectF() : faces.front();
}

}  // namespace pj
