#include "faces/FaceDetect.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>
#include <future>
#include <vector>

namespace pj {

namespace {

// The copy and the part of the photo it stands for: a box reduction drops
// the last few columns and rows that do not fill a whole box.
struct SearchCopy {
    QImage grey;
    QSizeF covered;
};

int greyOf(QRgb c)
{
    return (qRed(c) * 77 + qGreen(c) * 150 + qBlue(c) * 29) >> 8;
}

// Every k x k box of the photo averaged into one grey pixel, in one pass over
// the photo's rows (a camera picture is read once, not converted first).
QImage boxReduceToGrey(const QImage& photo, int k)
{
    const int w = photo.width() / k;
    const int h = photo.height() / k;
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const bool grey = photo.format() == QImage::Format_Grayscale8;
    std::vector<quint32> sums(size_t(w), 0);
    const quint32 area = quint32(k) * quint32(k);
    for (int oy = 0; oy < h; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = oy * k; y < (oy + 1) * k; ++y) {
            if (grey) {
                const uchar* line = photo.constScanLine(y);
                for (int ox = 0, x = 0; ox < w; ++ox) {
                    quint32 s = 0;
                    for (int i = 0; i < k; ++i, ++x)
                        s += line[x];
                    sums[size_t(ox)] += s;
                }
            } else {
                const auto* line = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
                for (int ox = 0, x = 0; ox < w; ++ox) {
                    quint32 s = 0;
                    for (int i = 0; i < k; ++i, ++x)
                        s += quint32(greyOf(line[x]));
                    sums[size_t(ox)] += s;
                }
            }
        }
        uchar* target = out.scanLine(oy);
        for (int ox = 0; ox < w; ++ox)
            target[ox] = uchar((sums[size_t(ox)] + area / 2) / area);
    }
    return out;
}

SearchCopy makeSearchCopy(const QImage& photo, int target = kFaceSearchLongSide)
{
    if (photo.isNull())
        return {};
    const int longSide = std::max(photo.width(), photo.height());
    if (longSide <= target)
        return {photo.convertToFormat(QImage::Format_Grayscale8), QSizeF(photo.size())};

    // The rows are read as 32-bit pixels or as grey bytes; anything else
    // (palette pictures, 16-bit channels) is converted first.
    QImage source = photo;
    switch (photo.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_Grayscale8:
        break;
    default:
        source = photo.convertToFormat(QImage::Format_RGB32);
        break;
    }
    if (source.isNull())
        return {};
    // A whole-box reduction to between one and two times the target, then a
    // smooth scale of that small picture to the target itself.
    const int k = longSide / target;
    QImage reduced = boxReduceToGrey(source, k);
    const QSizeF covered(double(reduced.width()) * k, double(reduced.height()) * k);
    if (std::max(reduced.width(), reduced.height()) > target)
        reduced = reduced.scaled(target, target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {reduced, covered};
}

const dlib::frontal_face_detector& prototypeDetector()
{
    static const dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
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

// The largest face of at least `minConfidence` in a grey picture (or part of
// one), in its pixels; empty when there is none.
QRectF largestFace(const QImage& grey, QRect part, double minConfidence)
{
    dlib::array2d<unsigned char> pixels(part.height(), part.width());
    for (int y = 0; y < part.height(); ++y)
        std::copy_n(grey.constScanLine(part.y() + y) + part.x(), part.width(), &pixels[y][0]);
    std::vector<dlib::rect_detection> found;
    threadDetector()(pixels, found);
    const dlib::rect_detection* best = nullptr;
    for (const dlib::rect_detection& d : found) {
        if (d.detection_confidence < minConfidence)
            continue;
        if (!best || d.rect.area() > best->rect.area())
            best = &d;
    }
    if (!best)
        return {};
    return QRectF(best->rect.left() + part.x(), best->rect.top() + part.y(), double(best->rect.width()),
                  double(best->rect.height()));
}

// The search copy's face in photo pixels.
QRectF toPhoto(const SearchCopy& copy, QRectF face, QSize photo)
{
    if (face.isEmpty())
        return {};
    const double sx = copy.covered.width() / copy.grey.width();
    const double sy = copy.covered.height() / copy.grey.height();
    const QRectF scaled(face.x() * sx, face.y() * sy, face.width() * sx, face.height() * sy);
    // A face at the photo's edge may be reported reaching past it.
    return scaled.intersected(QRectF(QPointF(0, 0), QSizeF(photo)));
}

// The finer pass: the fine copy cut into two overlapping halves along its
// long side, searched at the same time on two threads. The overlap is wider
// than the largest face this pass is for (the coarse pass finds the larger
// ones), so such a face lies whole in one half.
QRectF fineSearch(const QImage& grey)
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
            return largestFace(grey, second, kFaceMinConfidenceFine);
        } catch (...) {
            return QRectF();
        }
    });
    const QRectF a = largestFace(grey, first, kFaceMinConfidenceFine);
    const QRectF b = other.get();
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a.width() * a.height() >= b.width() * b.height() ? a : b;
}

}  // namespace

QRectF DetectFace(const QImage& photo)
{
    const SearchCopy copy = makeSearchCopy(photo);
    if (copy.grey.isNull() || copy.grey.width() < 1 || copy.grey.height() < 1)
        return {};
    try {
        const QRectF face = toPhoto(copy, largestFace(copy.grey, copy.grey.rect(), kFaceMinConfidence), photo.size());
        if (!face.isEmpty())
            return face;
        // Nothing at the coarse size: a small face (a full-length figure,
        // someone off to one side) is searched for on a finer copy, only for
        // a photo larger than the coarse copy.
        if (std::max(photo.width(), photo.height()) <= kFaceSearchLongSide)
            return {};
        const SearchCopy fine = makeSearchCopy(photo, kFaceSearchFineLongSide);
        if (fine.grey.isNull())
            return {};
        return toPhoto(fine, fineSearch(fine.grey), photo.size());
    } catch (...) {
        // Out of memory in the detector: the photo keeps the design's fit.
        return {};
    }
}

}  // namespace pj
