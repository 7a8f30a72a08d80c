#include "document/CompositionFile.h"

#include "document/CompositionFields.h"
#include "document/BatchRender.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "files/RegularFile.h"
#include "library/FrameTemplate.h"
#include "library/HoleMaskLoader.h"
#include "library/MaskContainer.h"
#include "library/TemplateFiles.h"
#include "library/TemplatePreview.h"
#include "placement/PlacementPolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pj {

using namespace compositionfile;

namespace {

constexpr double kLargestWorkingSide = 65536;
constexpr qint64 kLargestCompositionBytes = 256LL * 1024 * 1024;
// Photos are kept in the file only when they have no file of their own:
// webcam frames. Far larger ones are not what the program writes.
constexpr qint64 kLargestEmbeddedPhotoPixels = 4096LL * 4096;

QString resolvedPath(const QDir& folder, const QString& stored)
{
    return QDir::cleanPath(QDir::isAbsolutePath(stored) ? stored : folder.absoluteFilePath(stored));
}

QByteArray embeddedBytes(const QString& base64)
{
    return QByteArray::fromBase64(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
}

// A picture kept in the file, decoded only once its header has said that it
// has the size the caller expects (`expected`, a mask: the template's size)
// or at most `largestPixels` pixels (a photo). *claimed gets the size the
// header claims, invalid when it has none.
Bitmap decodeEmbeddedPng(const QByteArray& bytes, QSize expected, qint64 largestPixels, QSize* claimed = nullptr)
{
    const QSize size = bytes.isEmpty() ? QSize() : Bitmap::probeBytes(bytes, "png");
    if (claimed)
        *claimed = size;
    if (!size.isValid() || (expected.isValid() && size != expected)
        || (largestPixels > 0 && qint64(size.width()) * size.height() > largestPixels))
        return Bitmap();
    return Bitmap::decodeBytes(bytes, "png");
}

// The working photo a placement asks for, at canvas scale, computed as the
// rebuild lays it out: a file may not ask for one larger than the placement
// steps would ever make.
bool workingSizeIsSane(const HoleRecord& r, int ZoomStepPixels)
{
    const PhotoPlacement& p = r.placement;
    if (p.FitWidth < 1 || p.FitHeight < 1)
        return false;
    const QSizeF scaled = ScaledWorkingSize(p.FitWidth, p.FitHeight, p.ZoomSteps, ZoomStepPixels, r.magnifyX,
                                            r.magnifyY);
    return scaled.width() <= kLargestWorkingSide && scaled.height() <= kLargestWorkingSide
        && WorkingSizeAllowed(scaled, p.RotationDegrees);
}

// A decoded mask into its white hole mask, as a template's OK draws it. An
// opaque mask drawn over white is the mask itself, so it is only converted.
void putMask(Bitmap& holeMask, const Bitmap& decoded)
{
    if (!decoded.image().hasAlphaChannel() && decoded.size() == holeMask.size()) {
        holeMask = Bitmap(decoded.image().convertToFormat(holeMask.image().format()));
        return;
    }
    imaging::Graphics graphics(holeMask);
    graphics.drawImage(decoded, 0, 0);
}

// The masks of a container into the state's white masks, as a template's OK
// loads them, with one more check: a mask of another size than the template
// means the template was changed since the composition was saved.
QString loadContainerMasks(CompositionState& s, const QString& container, const QString& templatePath)
{
    QFile file;
    RegularFileError openError;
    if (!OpenRegularFile(file, container, &openError)) {
        if (openError.problem == RegularFileProblem::Missing)
            return QStringLiteral("The masks of the template (%1) were not found.").arg(ShownPath(container));
        return QStringLiteral("The masks of the template (%1) could not be read: %2.")
            .arg(ShownPath(container), openError.text);
    }
    const MaskContainerLayout layout = ReadMaskContainerLayout(file);
    if (layout.status != MaskContainerStatus::Ok && layout.status != MaskContainerStatus::ContainerDamaged)
        return QStringLiteral("The masks of the template (%1) could not be read: %2.")
            .arg(ShownPath(container), maskContainerStatusText(layout.status));
    // The file named these masks because they were exactly the container's:
    // a record that does not read, or a file of none, cannot give them back.
    const QString damaged = QStringLiteral("The masks of the template (%1) could not be read: it is damaged or not "
                                           "a mask container.")
                                .arg(ShownPath(container));
    if (layout.records.empty())
        return damaged;
    for (size_t k = 0; k < layout.records.size() && k < size_t(kHoleCount); ++k) {
        const MaskRecord& record = layout.records[k];
        if (record.length == 0)  // a hole the container keeps no mask for stays white
            continue;
        // Judged from its length and header before a byte more is read: a
        // record can claim gigabytes of a sparse file.
        MaskRecordHeader header;
        const MaskRecordCheck check = CheckMaskRecord(file, record, s.TemplatePicture.size(), &header);
        if (check == MaskRecordCheck::LargerThanTemplate)
            return QStringLiteral("The masks in %1 are %2 x %3 pixels, but the template %4 is now %5 x %6 pixels; "
                                  "the template was changed after the composition was saved.")
                .arg(ShownPath(container))
                .arg(header.size.width())
                .arg(header.size.height())
                .arg(ShownPath(templatePath))
                .arg(s.TemplatePicture.width())
                .arg(s.TemplatePicture.height());
        if (check != MaskRecordCheck::Ok || !file.seek(record.offset))
            return damaged;
        const QByteArray png = file.read(record.length);
        if (png.size() != record.length)
            return damaged;
        QSize claimed;
        const Bitmap decoded = decodeEmbeddedPng(png, s.TemplatePicture.size(), 0, &claimed);
        if (claimed.isValid() && claimed != s.TemplatePicture.size())
            return QStringLiteral("The masks in %1 are %2 x %3 pixels, but the template %4 is now %5 x %6 pixels; "
                                  "the template was changed after the composition was saved.")
                .arg(ShownPath(container))
                .arg(claimed.width())
                .arg(claimed.height())
                .arg(ShownPath(templatePath))
                .arg(s.TemplatePicture.width())
                .arg(s.TemplatePicture.height());
        if (decoded.isNull())
            return damaged;
        putMask(s.HoleMask[int(k) + 1], decoded);
    }
    return QString();
}

QString loadEmbeddedMasks(CompositionState& s, const QJsonArray& masks)
{
    for (int h = 1; h <= kHoleCount; ++h) {
        // The size is read from the PNG's header first: a mask of another
        // size is refused before any of its pixels are decoded.
        QSize claimed;
        const Bitmap decoded =
            decodeEmbeddedPng(embeddedBytes(masks[h - 1].toString()), s.TemplatePicture.size(), 0, &claimed);
        if (claimed.isValid() && claimed != s.TemplatePicture.size())
            return QStringLiteral("The mask of hole %1 kept in the file is %2 x %3 pixels, but the template is now "
                                  "%4 x %5 pixels; the template was changed after the composition was saved.")
                .arg(h)
                .arg(claimed.width())
                .arg(claimed.height())
                .arg(s.TemplatePicture.width())
                .arg(s.TemplatePicture.height());
        if (decoded.isNull())
            return QStringLiteral("The mask of hole %1 kept in the file is damaged.").arg(h);
        putMask(s.HoleMask[h], decoded);
    }
    return QString();
}

// The canvas as the hub shows it after the photo step: the template with its
// holes tinted is what empty holes show, then the layers and the composite.
void drawRestoredCanvas(LoadedComposition& c, const PerHole<HoleRecord>& records, int currentHole)
{
    CompositionState& s = *c.state;
    Bitmap& canvas = *c.canvas;
    canvas.fill(0xFF000000u);
    // The tint needs the masks only at about the canvas's size.
    std::array<FittedSource, kHoleCount + 1> masks;
    const QSize reduced = (canvas.size() * 2).boundedTo(s.TemplatePicture.size());
    for (int h = 1; h <= kHoleCount; ++h) {
        const QImage& mask = s.HoleMask[h].image();
        const QImage small = mask.scaled(reduced, Qt::KeepAspectRatio, Qt::FastTransformation);
        masks[size_t(h)] = FittedSource{small, QRectF(small.rect()), mask.size()};
    }
    DrawTintedTemplatePreview(canvas, FittedSource::whole(s.TemplatePicture.image()), masks, s.HoleOverlayColor);
    c.templateView = Bitmap(canvas.image().copy());

    for (int h = 1; h <= kHoleCount; ++h)
        s.HoleBounds[h] = ComputeHoleBounds(s.HoleMask[h]).box;
    s.CurrentHole = 1;
    PreparePhotoStepLayers(s);
    s.CurrentHole = currentHole;
    RebuildLayers(s);
    RenderComposite(s);
    // The render refreshes the current hole's fit position from its draw
    // position; the file's values stand.
    for (int h = 1; h <= kHoleCount; ++h)
        PutRecord(s, h, records[h]);
    s.CurrentHole = currentHole;
}

CompositionReadResult failed(const QString& message)
{
    CompositionReadResult r;
    r.message = message;
    return r;
}

}  // namespace

namespace {

// A composition's structure is small: a few hundred values, a few levels
// deep, a few kilobytes besides its embedded pictures (at most three masks
// and three photos, each one long string). A parser builds many bytes of
// document per value, so the structure is counted on the raw bytes first:
// 250 MB of "0," would otherwise become gigabytes before a field is looked at.
constexpr qint64 kLargestStructureValues = 20'000;
constexpr int kLargestStructureDepth = 32;
constexpr qint64 kLongString = 64 * 1024;  // longer ones can only be embedded pictures
constexpr int kLargestLongStrings = 2 * kHoleCount;
constexpr qint64 kLargestStructureBytes = 1024 * 1024;  // all but the long strings

// Counts the structure of the bytes as they are read, so that a file that
// cannot be a composition is refused after its first megabyte or so rather
// than after all of it. Only counts: whether the bytes are valid JSON is
// for the parser to say.
class StructureCount {
public:
    // Why the bytes so far cannot be a composition's; empty while they may be.
    QString feed(const char* bytes, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i, ++position_) {
            const char c = bytes[i];
            if (inString_) {
                if (escaped_)
                    escaped_ = false;
                else if (c == '\\')
                    escaped_ = true;
                else if (c == '"' && !closeString())
                    return problem_;
                continue;
            }
            switch (c) {
            case '"':
                inString_ = true;
                stringStart_ = position_;
                break;
            case '[':
            case '{':
                if (++depth_ > kLargestStructureDepth)
                    return problem_ =
                               QStringLiteral("it is nested more than %1 levels deep").arg(kLargestStructureDepth);
                ++values_;
                break;
            case ']':
            case '}': --depth_; break;
            case ',':
                if (++values_ > kLargestStructureValues)
                    return problem_ = QStringLiteral("it holds more than %1 values").arg(kLargestStructureValues);
                break;
            default: break;
            }
            // A string still open counts once it is closed.
            if (position_ + 1 - inLongStrings_ > kLargestStructureBytes)
                return problem_ = QStringLiteral("besides its embedded pictures it is larger than %1 bytes")
                                      .arg(kLargestStructureBytes);
        }
        return QString();
    }

private:
    bool closeString()
    {
        inString_ = false;
        const qint64 length = position_ + 1 - stringStart_;
        if (length > kLongString) {
            if (++longStrings_ > kLargestLongStrings) {
                problem_ = QStringLiteral("it holds more long texts than a composition's %1 embedded pictures")
                               .arg(kLargestLongStrings);
                return false;
            }
            inLongStrings_ += length;
        } else if (position_ + 1 - inLongStrings_ > kLargestStructureBytes) {
            problem_ = QStringLiteral("besides its embedded pictures it is larger than %1 bytes")
                           .arg(kLargestStructureBytes);
            return false;
        }
        return true;
    }

    qint64 position_ = 0;
    qint64 values_ = 1;
    int depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    qint64 stringStart_ = 0;
    int longStrings_ = 0;
    qint64 inLongStrings_ = 0;
    QString problem_;
};

struct CompositionBytes {
    std::optional<QByteArray> bytes;
    QString problem;  // why there are none, as the end of "<file> ..."
};

// The file's bytes, read in pieces with the size bound and the structure
// counted as they come.
CompositionBytes readCompositionBytes(const QString& path)
{
    QFile file;
    RegularFileError error;
    if (!OpenRegularFile(file, path, &error))
        return {std::nullopt, QStringLiteral("could not be opened: %1").arg(error.text)};
    constexpr qint64 kPiece = 1 << 20;
    StructureCount structure;
    QByteArray bytes;
    for (;;) {
        const qint64 before = bytes.size();
        const qint64 want = std::min(kPiece, kLargestCompositionBytes + 1 - before);
        bytes.resize(qsizetype(before + want));
        const qint64 got = file.read(bytes.data() + before, want);
        if (got < 0)
            return {std::nullopt, QStringLiteral("could not be opened: %1").arg(file.errorString())};
        bytes.resize(qsizetype(before + got));
        if (bytes.size() > kLargestCompositionBytes)
            return {std::nullopt, QStringLiteral("is not a Picjester composition: it is larger than the %1 bytes such "
                                                 "a file can have")
                                      .arg(kLargestCompositionBytes)};
        if (const QString problem = structure.feed(bytes.constData() + before, qsizetype(got)); !problem.isEmpty())
            return {std::nullopt, QStringLiteral("is not a Picjester composition: %1").arg(problem)};
        if (got == 0)
            return {std::move(bytes), QString()};
    }
}

}  // namespace

CompositionReadResult ReadCompositionFile(const QString& pjcPath, QSize canvasSize, CanvasDrawing drawing)
{
    const QString name = ShownPath(pjcPath);
    // A composition is a few kilobytes, masks and webcam photos included a
    // few megabytes; a file far beyond that is not one. The bound holds
    // whatever size the file claims (a device claims none).
    const CompositionBytes read = readCompositionBytes(pjcPath);
    if (!read.bytes)
        return failed(QStringLiteral("%1 %2.").arg(name, read.problem));
    const std::optional<QByteArray>& bytes = read.bytes;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (document.isNull())
        return failed(QStringLiteral("%1 is damaged: %2 at byte %3.")
                          .arg(name, parseError.errorString())
                          .arg(parseError.offset));
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != QLatin1String(kCompositionFormatName))
        return failed(QStringLiteral("%1 is not a Picjester composition.").arg(name));
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != std::trunc(version.toDouble()))
        return failed(QStringLiteral("%1 is damaged: it has no valid format version.").arg(name));
    if (version.toDouble() > kCompositionFormatVersion)
        return failed(QStringLiteral("%1 was written by a newer Picjester (format version %2; this one reads up to "
                                     "version %3).")
                          .arg(name)
                          .arg(version.toDouble())
                          .arg(kCompositionFormatVersion));

    // Everything is read and checked before anything is built.
    Fields f;
    const QString top = QStringLiteral("the composition:");
    const QJsonObject tmpl = f.object(root, top, "template");
    const QString templateStored = f.string(tmpl, QStringLiteral("template:"), "picture");
    const QJsonObject masksObject = f.object(tmpl, QStringLiteral("template:"), "masks");
    const QString maskBaseStored = f.string(masksObject, QStringLiteral("masks:"), "base");
    const bool byContainer = masksObject.contains(QStringLiteral("container"));
    const QString containerStored = byContainer ? f.string(masksObject, QStringLiteral("masks:"), "container") : QString();
    const QJsonArray embeddedMasks = byContainer ? QJsonArray() : f.array(masksObject, QStringLiteral("masks:"), "embedded", kHoleCount);
    const ColorAdjustment templateAdjustment = f.adjustment(tmpl, QStringLiteral("template:"), "adjustment");
    const ColorMatrix templateMatrix = f.matrix(tmpl, QStringLiteral("template:"), "colorMatrix");
    const QJsonObject view = f.object(root, top, "view");
    const QString vw = QStringLiteral("view:");
    const float viewX = f.single(view, vw, "x"), viewY = f.single(view, vw, "y");
    const float viewWidth = f.single(view, vw, "width"), viewHeight = f.single(view, vw, "height");
    const float viewStepX = f.single(view, vw, "stepX"), viewStepY = f.single(view, vw, "stepY");
    const int currentHole = f.integer(root, top, "currentHole", 1, kHoleCount);
    const QJsonArray order = f.array(root, top, "holeOrder", 3);
    std::array<int, 3> holeOrder{1, 2, 3};
    for (qsizetype i = 0; i < order.size(); ++i)
        holeOrder[size_t(i)] = order[i].toInt(0);
    if (f.ok() && !std::is_permutation(holeOrder.begin(), holeOrder.end(), std::array<int, 3>{1, 2, 3}.begin()))
        f.fail(QStringLiteral("the composition: holeOrder"), QStringLiteral("is not an order of the holes 1, 2, 3"));
    const QJsonArray holes = f.array(root, top, "holes", kHoleCount);
    PerHole<HoleRecord> records;
    for (qsizetype i = 0; i < holes.size(); ++i)
        records[size_t(i + 1)] = ReadHole(f, holes[i].toObject(), int(i + 1));
    const QJsonArray captionArray = f.array(root, top, "captions", kCaptionCount);
    LoadedComposition loaded;
    for (qsizetype i = 0; i < captionArray.size(); ++i)
        loaded.captions.CaptionItems[size_t(i + 1)] = ReadCaption(f, captionArray[i].toObject(), int(i + 1));
    if (f.ok() && templateStored.isEmpty())
        f.fail(QStringLiteral("template: picture"), QStringLiteral("is empty"));
    if (!f.ok())
        return failed(QStringLiteral("%1 is damaged: %2.").arg(name, f.problem()));

    const QDir folder = QFileInfo(pjcPath).absoluteDir();
    const QString templatePath = resolvedPath(folder, templateStored);
    if (!QFileInfo::exists(templatePath))
        return failed(QStringLiteral("The template %1 was not found (%2 names it); the composition was not opened.")
                          .arg(ShownPath(templatePath), name));
    // A folder or a device there is no template, and not a missing one.
    {
        QFile probe;
        RegularFileError why;
        if (!OpenRegularFile(probe, templatePath, &why))
            return failed(QStringLiteral("The template %1 of %2 cannot be read: %3; the composition was not opened.")
                              .arg(ShownPath(templatePath), name, why.text));
    }

    loaded.canvas = std::make_unique<Bitmap>(Bitmap::createArgb(canvasSize.width(), canvasSize.height()));
    loaded.state = std::make_unique<CompositionState>();
    CompositionState& s = *loaded.state;
    s.Screen = loaded.canvas.get();
    AllocateCanvasBuffers(s);

    s.TemplatePicture = DecodeTemplatePicture(templatePath);
    if (s.TemplatePicture.isNull())
        return failed(QStringLiteral("The template %1 of %2 could not be read (%3); the composition was not opened.")
                          .arg(ShownPath(templatePath), name, imaging::statusText(s.TemplatePicture.status())));
    s.TemplatePath = templatePath;
    s.TemplateScale = ComputeFitScale(s.TemplatePicture.width(), s.TemplatePicture.height(), canvasSize.width(),
                                      canvasSize.height());
    s.CurrentMaskBase = maskBaseStored.isEmpty() ? QString() : resolvedPath(folder, maskBaseStored);
    RecreateHoleMasks(s);
    const QString maskProblem = byContainer
                                    ? loadContainerMasks(s, resolvedPath(folder, containerStored), templatePath)
                                    : loadEmbeddedMasks(s, embeddedMasks);
    if (!maskProblem.isEmpty())
        return failed(maskProblem + QStringLiteral(" The composition was not opened."));
    s.TemplateAdjustment = templateAdjustment;
    s.TemplateColorMatrix = templateMatrix;
    s.ViewX = viewX;
    s.ViewY = viewY;
    s.ViewWidth = viewWidth;
    s.ViewHeight = viewHeight;
    s.ViewStepX = viewStepX;
    s.ViewStepY = viewStepY;
    s.HoleOrder = holeOrder;

    QStringList missingReasons;
    for (int h = 1; h <= kHoleCount; ++h) {
        HoleRecord& r = records[h];
        const bool wantsPhoto = r.photo.isObject();
        if (wantsPhoto && !workingSizeIsSane(r, s.ZoomStepPixels))
            return failed(QStringLiteral("%1 is damaged: the photo of hole %2 is zoomed beyond the largest working photo "
                                         "(%3 megapixels).")
                              .arg(name)
                              .arg(h)
                              .arg(kLargestWorkingPhotoPixels / 1e6));
        Bitmap photo;
        QString photoPath;
        if (wantsPhoto) {
            const QJsonObject o = r.photo.toObject();
            if (o.contains(QStringLiteral("path"))) {
                photoPath = resolvedPath(folder, o.value(QStringLiteral("path")).toString());
                // At the size the saved placement draws it, as a photo just
                // placed is decoded.
                const PhotoPlacement& saved = r.placement;
                photo = DecodePhotoForHole(s, h, photoPath,
                                           ScaledWorkingSize(saved.FitWidth, saved.FitHeight, saved.ZoomSteps,
                                                             s.ZoomStepPixels, s.TemplateScale, s.TemplateScale));
                if (photo.isNull()) {
                    loaded.missingPhotos.append(photoPath);
                    missingReasons.append(UnreadablePictureText(photoPath, photo.status()));
                }
            } else {
                QSize claimed;
                photo = decodeEmbeddedPng(embeddedBytes(o.value(QStringLiteral("embedded")).toString()), QSize(),
                                          kLargestEmbeddedPhotoPixels, &claimed);
                if (claimed.isValid() && qint64(claimed.width()) * claimed.height() > kLargestEmbeddedPhotoPixels)
                    return failed(QStringLiteral("%1 is damaged: the photo of hole %2 kept in the file claims %3 x %4 "
                                                 "pixels, more than a photo kept in a composition can have.")
                                      .arg(name)
                                      .arg(h)
                                      .arg(claimed.width())
                                      .arg(claimed.height()));
                if (photo.isNull())
                    return failed(QStringLiteral("%1 is damaged: the photo of hole %2 kept in the file cannot be read.")
                                      .arg(name)
                                      .arg(h));
            }
        }
        if (photo.isNull()) {
            // A photo that is gone leaves its hole as one that never had a
            // photo; only its colour knobs stay. A hole saved empty keeps
            // its values as they were.
            if (wantsPhoto) {
                HoleRecord empty;
                empty.adjustment = r.adjustment;
                empty.matrix = r.matrix;
                r = empty;
            }
            PutRecord(s, h, r);
            continue;
        }
        PutRecord(s, h, r);
        if (!PutBackSavedPlacement(s, h, r.placement, std::move(photo), photoPath))
            return failed(QStringLiteral("The photo of hole %1 of %2 could not be drawn: there is not enough memory; "
                                         "the composition was not opened.")
                              .arg(h)
                              .arg(name));
    }
    s.CanvasMode = s.Placement[1].FitWidth > 0 ? 2 : 1;
    if (drawing == CanvasDrawing::Draw)
        drawRestoredCanvas(loaded, records, currentHole);
    s.CurrentHole = currentHole;

    CompositionReadResult result;
    result.ok = true;
    if (!loaded.missingPhotos.isEmpty())
        result.message = QStringLiteral("These photos of %1 were not found or could not be read; their holes are "
                                        "empty:\n%2")
                             .arg(name, missingReasons.join(QLatin1Char('\n')));
    result.composition = std::move(loaded);
    return result;
}

void AdoptComposition(CompositionState& state, CaptionSet& captions, LoadedComposition&& loaded)
{
    if (!loaded.state)
        return;
    Bitmap* screen = state.Screen;
    state = std::move(*loaded.state);
    state.Screen = screen;
    if (screen && loaded.canvas && screen->size() == loaded.canvas->size())
        *screen = Bitmap(loaded.canvas->image().copy());
    for (int n = 1; n <= kCaptionCount; ++n)
        captions.CaptionItems[size_t(n)] = loaded.captions.CaptionItems[size_t(n)];
    captions.CurrentCaption = 1;
    loaded = LoadedComposition{};
}

}  // namespace pj
