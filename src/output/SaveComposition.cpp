#include "output/SaveComposition.h"

#include "caption/CaptionRender.h"
#include "composition/Geometry.h"
#include "composition/MaskCoverage.h"
#include "composition/Placement.h"
#include "imaging/Encoders.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pj {

using imaging::Graphics;
using imaging::Status;

namespace {

constexpr double kRadiansPerDegree = 6.28318530914 / 360.0;

struct SaveType {
    const char* mime;
    const char* extension;
};
constexpr SaveType kSaveTypes[kSaveTypeCount] = {
    {"image/jpeg", "jpg"}, {"image/bmp", "bmp"}, {"image/png", "png"}, {"image/tiff", "tif"}, {"image/gif", "gif"},
};

bool hasFittedPhoto(const PhotoPlacement& p)
{
    return p.FitWidth > 0 && p.FitHeight > 0 && !p.SourcePhoto.isNull();
}

// Turns the anchor by the photo's angle and lays the working photo out at
// template resolution, with its draw position in template pixels. Only the
// part inside the hole's box is ever drawn, so the full-size working photo
// itself is never made.
WorkingPhotoFrame prepareFullSizePhoto(CompositionState& s, int h, float scale, QPointF fitTopLeft)
{
    PhotoPlacement& p = s.Placement[h];
    const double a = -double(p.RotationDegrees) * kRadiansPerDegree;
    const double ax = std::cos(a) * p.AnchorX - std::sin(a) * p.AnchorY;
    const double ay = std::sin(a) * p.AnchorX + std::cos(a) * p.AnchorY;
    p.AnchorX = float(ax);
    p.AnchorY = float(ay);
    p.PivotX = qint32(s.HoleCenterX[h] - p.AnchorX);
    p.PivotY = qint32(s.HoleCenterY[h] - p.AnchorY);
    s.HoleMagnifyX[h] = scale;
    s.HoleMagnifyY[h] = scale;
    s.CurrentHole = h;
    WorkingPhotoFrame frame;
    LayOutWorkingPhoto(s, h, frame);
    const long double fx = fitTopLeft.x();
    const long double fy = fitTopLeft.y();
    p.DrawX = p.FitDrawX * scale - (long double)s.ViewX * scale - 2 * fx * scale;
    p.DrawY = p.FitDrawY * scale - (long double)s.ViewY * scale - 2 * fy * scale;
    return frame;
}

// Everything a full-size render changed in the placements comes back; the
// pivots keep the values of the full-size rebuild, as every later rebuild
// makes them afresh.
void restorePlacements(CompositionState& s, PerHole<PhotoPlacement>& saved, const PerHole<long double>& magnifyX,
                       const PerHole<long double>& magnifyY)
{
    for (int h = 1; h <= kHoleCount; ++h) {
        const qint32 pivotX = s.Placement[h].PivotX;
        const qint32 pivotY = s.Placement[h].PivotY;
        s.Placement[h] = saved[h];
        s.Placement[h].PivotX = pivotX;
        s.Placement[h].PivotY = pivotY;
    }
    saved = {};
    s.HoleMagnifyX = magnifyX;
    s.HoleMagnifyY = magnifyY;
    s.CurrentHole = s.HoleOrder[0];
}

// The layer pixels: the work's colour where the mask covers, alpha 255 - g.
// The work is premultiplied; its colour is taken back out of it.
Bitmap maskCut(const QImage& work, const Bitmap& mask, QRect box)
{
    Bitmap layer = Bitmap::createArgb(box.width(), box.height());
    if (layer.isNull())
        return layer;
    const MaskBytes m = MaskBytesOf(mask, MaskByte::Green);
    for (int y = 0; y < box.height(); ++y) {
        const uchar* maskLine = m.image.constScanLine(box.top() + y) + m.step * box.left() + m.at;
        const QRgb* workLine = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < box.width(); ++x) {
            const int g = maskLine[m.step * x];
            if (g != 255) {
                const QRgb w = workLine[x];
                const QRgb plain = qAlpha(w) == 255 ? w : qUnpremultiply(w);
                out[x] = (plain & 0x00FFFFFFu) | (QRgb(255 - g) << 24);
            }
        }
    }
    return layer;
}

// An area of a picture as a premultiplied copy. RGB32 pixels already are
// valid premultiplied ones, so those rows are copied as they are.
QImage premultipliedCopy(const QImage& image, QRect area)
{
    const QImage::Format f = image.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return image.copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out = imaging::NewLargePicture(area.width(), area.height(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(out.scanLine(y), image.constScanLine(area.top() + y) + 4 * area.left(),
                    size_t(area.width()) * 4);
    return out;
}

bool isOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xFF000000u;
        for (int x = 0; x < image.width(); ++x)
            all &= line[x];
        if ((all & 0xFF000000u) != 0xFF000000u)
            return false;
    }
    return true;
}

}  // namespace

QString SaveTypeMimeType(int typeIndex)
{
    if (typeIndex < 1 || typeIndex > kSaveTypeCount)
        return QString();
    return QString::fromLatin1(kSaveTypes[typeIndex - 1].mime);
}

QString SaveTypeExtension(int typeIndex)
{
    if (typeIndex < 1 || typeIndex > kSaveTypeCount)
        return QString();
    return QString::fromLatin1(kSaveTypes[typeIndex - 1].extension);
}

QString SwapSaveExtension(const QString& fileName, int typeIndex)
{
    const QString extension = SaveTypeExtension(typeIndex);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || extension.isEmpty())
        return fileName;
    return fileName.left(dot + 1) + extension;
}

namespace {

// The position of the extension's dot in the file-name part; -1 when none.
qsizetype extensionDot(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return dot > slash ? dot : -1;
}

}  // namespace

int SaveTypeOfName(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    if (dot < 0)
        return 0;
    const QString extension = fileName.mid(dot + 1).toLower();
    static const struct {
        const char* extension;
        int type;
    } kNames[] = {{"jpg", 1}, {"jpeg", 1}, {"jpe", 1}, {"bmp", 2}, {"png", 3},
                  {"tif", 4}, {"tiff", 4}, {"gif", 5}};
    for (const auto& n : kNames) {
        if (extension == QLatin1String(n.extension))
            return n.type;
    }
    return 0;
}

SaveTarget ResolveSaveTarget(const QString& fileName, int chosenType)
{
    if (const int named = SaveTypeOfName(fileName))
        return {fileName, named};
    const int type = chosenType >= 1 && chosenType <= kSaveTypeCount ? chosenType : 1;
    QString name = fileName;
    if (!name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.');
    return {name + SaveTypeExtension(type), type};
}

Bitmap RenderFullSize(CompositionState& s, const CaptionSet& captions, TemplateUse use)
{
    const int W = s.TemplatePicture.width();
    const int H = s.TemplatePicture.height();
    const float scale = s.TemplateScale;
    if (W <= 0 || H <= 0 || scale <= 0)
        return Bitmap();

    // The box each hole's mask covers: nothing of its layer lies outside.
    PerHole<QRect> boxes{};
    for (int h = 1; h <= kHoleCount; ++h) {
        const Bitmap& mask = s.HoleMask[h];
        if (!mask.isNull() && mask.size() == QSize(W, H))
            boxes[h] = MaskCoverage(mask, MaskByte::Green);
    }
    // Drawn on in place, the template under a hole is read after the layers
    // below it are down: only where no two boxes meet is that the template.
    bool boxesMeet = false;
    for (int a = 1; a <= kHoleCount; ++a)
        for (int b = a + 1; b <= kHoleCount; ++b)
            boxesMeet = boxesMeet || boxes[a].intersects(boxes[b]);
    const bool drawOnTemplate = use == TemplateUse::LastUse && !boxesMeet && s.TemplateColorMatrix.isIdentity() &&
        s.TemplatePicture.image().format() == QImage::Format_RGB32 && s.TemplatePicture.image().isDetached();

    // A last render needs each mask only over its box: a mask nothing else
    // holds is cut to it, and the whole one let go (three camera-sized masks
    // are 72 MB even at one byte a pixel; a hole covers a fraction).
    PerHole<Bitmap> boxMasks;
    if (use == TemplateUse::LastUse) {
        for (int h = 1; h <= kHoleCount; ++h) {
            if (boxes[h].isEmpty() || !s.HoleMask[h].image().isDetached())
                continue;
            boxMasks[h] = Bitmap(s.HoleMask[h].image().copy(boxes[h]));
            if (!boxMasks[h].isNull())
                s.HoleMask[h] = Bitmap();
        }
    }

    // Premultiplied: the layers blend onto it without a conversion per draw.
    // The template goes straight onto the output (copied when its matrix
    // changes nothing), which is what drawing an unscaled composite onto the
    // transparent output gives. RGB32 pixels are valid premultiplied ones.
    Bitmap output;
    if (drawOnTemplate) {
        QImage picture = std::move(s.TemplatePicture.image());
        picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        output = Bitmap(std::move(picture));
        // While the render runs the state sees the same pixels through a
        // read-only view (the fit and the photo layout go by its size);
        // afterwards it has no template picture.
        const QImage& o = output.image();
        s.TemplatePicture =
            Bitmap(QImage(o.constBits(), o.width(), o.height(), o.bytesPerLine(), QImage::Format_RGB32));
    } else if (s.TemplateColorMatrix.isIdentity())
        output = Bitmap(premultipliedCopy(s.TemplatePicture.image(), s.TemplatePicture.image().rect()));
    else
        output = Bitmap(QImage(W, H, QImage::Format_ARGB32_Premultiplied));
    const auto letGoOfTheView = qScopeGuard([&] {
        if (drawOnTemplate)
            s.TemplatePicture = Bitmap();
    });
    if (output.isNull()) {
        output.setStatus(Status::OutOfMemory);
        return output;
    }

    // Everything the rebuild changes comes back afterwards; the pivots keep
    // the values of the full-size rebuild, as every later rebuild makes them
    // afresh.
    PerHole<PhotoPlacement> saved = s.Placement;
    PerHole<long double> savedMagnifyX = s.HoleMagnifyX, savedMagnifyY = s.HoleMagnifyY;

    const QRectF fit = ComputeFitRect(s);
    if (!s.TemplateColorMatrix.isIdentity()) {
        output.image().fill(Qt::transparent);
        Graphics g(output);
        g.drawImage(s.TemplatePicture, 0, 0, &s.TemplateColorMatrix);
    }

    // Hole 1 ends on top: layers go down 3, 2, 1. All the work of a hole is
    // cut to the box its mask covers: nothing of its layer lies outside.
    const QImage& templatePixels = drawOnTemplate ? output.image() : s.TemplatePicture.image();
    for (int h = kHoleCount; h >= 1; --h) {
        // The mask over the box: the cut one from its corner, or the whole
        // one at the box.
        const bool cut = !boxMasks[h].isNull();
        const Bitmap& mask = cut ? boxMasks[h] : s.HoleMask[h];
        const QRect box = boxes[h];
        if (box.isEmpty())
            continue;
        const bool withPhoto = hasFittedPhoto(s.Placement[h]);

        // The template under the photo: a plain copy of the box when its
        // matrix changes nothing, which is what drawing it onto transparent
        // pixels gives.
        Bitmap work;
        if (s.TemplateColorMatrix.isIdentity()) {
            work = Bitmap(premultipliedCopy(templatePixels, box));
        } else {
            work = Bitmap(QImage(box.size(), QImage::Format_ARGB32_Premultiplied));
            if (!work.isNull())
                work.image().fill(Qt::transparent);
        }
        // A hole that could not be drawn fails the whole render: a picture
        // with a hole silently left empty is not what was asked for.
        bool drawn = !work.isNull();
        if (drawn) {
            Graphics g(work);
            if (!s.TemplateColorMatrix.isIdentity())
                g.drawImageRect(s.TemplatePicture, QRectF(box), QRectF(QPointF(0, 0), QSizeF(box.size())),
                                &s.TemplateColorMatrix);
            if (withPhoto) {
                const WorkingPhotoFrame frame = prepareFullSizePhoto(s, h, scale, fit.topLeft());
                const PhotoPlacement& p = s.Placement[h];
                const QRect photo(int(p.DrawX), int(p.DrawY), frame.width, frame.height);
                const QRect visible = photo.intersected(box);
                if (!visible.isEmpty()) {
                    const Bitmap part = DrawWorkingPhotoArea(s, h, frame, visible.translated(-photo.topLeft()));
                    drawn = !part.isNull();
                    g.drawImage(part, visible.x() - box.x(), visible.y() - box.y());
                }
            }
        }
        const Bitmap layer = drawn ? maskCut(work.image(), mask, cut ? QRect(QPoint(), box.size()) : box) : Bitmap();
        work = Bitmap();
        if (layer.isNull()) {
            restorePlacements(s, saved, savedMagnifyX, savedMagnifyY);
            Bitmap failed;
            failed.setStatus(Status::OutOfMemory);
            return failed;
        }
        Graphics g(output);
        g.drawImage(layer, box.left(), box.top(), &s.HoleColorMatrix[h]);
    }

    restorePlacements(s, saved, savedMagnifyX, savedMagnifyY);

    DrawCaptionsFullSize(output, captions, scale);
    return output;
}

SaveResult SaveComposition(CompositionState& s, const CaptionSet& captions, const QString& fileName, int typeIndex,
                           int quality, TemplateUse use, WriteRule rule)
{
    SaveResult result;
    const QString mime = SaveTypeMimeType(typeIndex);
    if (mime.isEmpty()) {
        result.status = Status::UnknownEncoder;
        return result;
    }
    // A file the user may not change is not replaced behind its back.
    const QFileInfo existing(fileName);
    // Nothing is rendered for a name that may not be replaced and is taken
    // already (the write itself decides again).
    if (!rule.replaceExisting && (existing.exists() || existing.isSymLink())) {
        result.status = Status::WriteFailed;
        result.alreadyExisted = true;
        return result;
    }
    if (existing.exists() && (!existing.isFile() || !existing.isWritable())) {
        result.status = Status::WriteFailed;
        return result;
    }
    // Layers and captions drawn over an opaque template copied as it is
    // leave the picture opaque.
    const bool opaqueTemplate =
        s.TemplateColorMatrix.isIdentity() && !s.TemplatePicture.image().hasAlphaChannel();
    Bitmap output = RenderFullSize(s, captions, use);
    if (output.isNull()) {
        result.status = output.status() == Status::Ok ? Status::InvalidParameter : output.status();
        return result;
    }
    result.size = output.size();
    // The encoder's own buffers come next (72 MB for a camera-sized JPEG);
    // a last save has no further use for the photos and masks.
    if (use == TemplateUse::LastUse) {
        for (int h = 1; h <= kHoleCount; ++h) {
            s.Placement[h].SourcePhoto = Bitmap();
            s.Placement[h].WorkingPhoto = Bitmap();
            s.HoleMask[h] = Bitmap();
        }
    }
    // An opaque picture goes to the encoders as plain RGB: a premultiplied
    // picture would be converted as a whole first, and PNG, BMP and TIFF
    // would store an alpha channel that says nothing. Only pictures that
    // may not be opaque are looked at pixel by pixel.
    if (opaqueTemplate || isOpaque(output.image()))
        output.image().reinterpretAsFormat(QImage::Format_RGB32);
    imaging::EncodeFailure failure;
    result.status = imaging::encodeToFile(output.image(), fileName, mime, quality, rule, &failure);
    result.alreadyExisted = failure.alreadyExisted;
    result.reason = failure.reason;
    return result;
}

}  // namespace pj
