/*
 * Serializes a composition and its captions into indented JSON and writes it atomically to a .pjc
 * path. Every stored path is made relative to the .pjc's folder when it lies inside it, and
 * absolute otherwise. Hole masks are referenced by their container file only when reading that
 * container reproduces them exactly; otherwise they are embedded as base64 PNG. Photos without a
 * source path are embedded the same way. WriteCompositionFile refuses a state without a template
 * picture or path before building any JSON, and reports a failed write with its reason and whether
 * the disk was full.
 */
#include "document/CompositionFile.h"

#include "document/CompositionFields.h"

#include "files/AtomicFile.h"
#include "library/HoleMaskLoader.h"
#include "library/MaskContainer.h"
#include "library/TemplateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pj {

using namespace compositionfile;

namespace {

// For a folder /a, /a/b/p.jpg is stored as b/p.jpg, while /c/p.jpg (relative form ../c/p.jpg) and
// a path on another root (where relativeFilePath stays absolute) keep the absolute form.
QString storedPath(const QDir& folder, const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString relative = folder.relativeFilePath(absolute);
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return absolute;
    return relative;
}

QString pngBase64(const QImage& image)
{
    QByteArray bytes;
    // Encoding goes into an in-memory buffer, so the PNG bytes become base64 text without any file
    // on disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The masks are the container's when reading the container gives exactly
// them; masks drawn since (or never saved) go into the file.
bool masksAreTheContainers(const CompositionState& s)
{
    if (s.CurrentMaskBase.isEmpty() || !QFileInfo(MaskContainerPath(s.CurrentMaskBase)).isFile())
        return false;
    // A separate state with the same template picture gets fresh masks and then loads the
    // container over them, leaving the current state untouched.
    CompositionState fromContainer;
    fromContainer.TemplatePicture = s.TemplatePicture;
    RecreateHoleMasks(fromContainer);
    fromContainer.CurrentMaskBase = s.CurrentMaskBase;
    // Any load status other than Ok counts as a mismatch, so the masks are embedded instead.
    if (LoadHoleMasks(fromContainer) != MaskContainerStatus::Ok)
        return false;
    // Holes are numbered from 1 to kHoleCount; a single differing mask sends all of them into the
    // file.
    for (int h = 1; h <= kHoleCount; ++h) {
        if (fromContainer.HoleMask[h].image() != s.HoleMask[h].image())
            return false;
    }
    return true;
}

bool holdsPhoto(const PhotoPlacement& p)
{
    // A placement counts as holding a photo only with a positive fit width and height and a
    // non-null photo; anything else is written as null.
    return p.FitWidth > 0 && p.FitHeight > 0 && !p.SourcePhoto.isNull();
}

// A photo is named by its path; one without a file of its own (a webcam
// frame) is kept in the file.
QJsonValue photoValue(const PhotoPlacement& p, const QDir& folder)
{
    if (!holdsPhoto(p))
        return QJsonValue::Null;
    if (!p.SourcePath.isEmpty())
        return QJsonObject{{QStringLiteral("path"), storedPath(folder, p.SourcePath)}};
    return QJsonObject{{QStringLiteral("embedded"), pngBase64(p.SourcePhoto.image())}};
}

}  // namespace

QByteArray CompositionToJson(const CompositionState& s, const CaptionSet& captions, const QString& pjcPath)
{
    // The .pjc's absolute folder is the base for every relative path written below.
    const QDir folder = QFileInfo(pjcPath).absoluteDir();
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(kCompositionFormatName));
    root.insert(QStringLiteral("version"), kCompositionFormatVersion);

    QJsonObject tmpl;
    tmpl.insert(QStringLiteral("picture"), storedPath(folder, s.TemplatePath));
    QJsonObject masks;
    // An empty mask base stays an empty string instead of passing through storedPath.
    masks.insert(QStringLiteral("base"), s.CurrentMaskBase.isEmpty() ? QString() : storedPath(folder, s.CurrentMaskBase));
    if (masksAreTheContainers(s)) {
        masks.insert(QStringLiteral("container"), storedPath(folder, MaskContainerPath(s.CurrentMaskBase)));
    } else {
        QJsonArray embedded;
        for (int h = 1; h <= kHoleCount; ++h)
            embedded.append(pngBase64(s.HoleMask[h].image()));
        masks.insert(QStringLiteral("embedded"), embedded);
    }
    tmpl.insert(QStringLiteral("masks"), masks);
    tmpl.insert(QStringLiteral("adjustment"), AdjustmentObject(s.TemplateAdjustment));
    tmpl.insert(QStringLiteral("colorMatrix"), MatrixArray(s.TemplateColorMatrix));
    root.insert(QStringLiteral("template"), tmpl);

    root.insert(QStringLiteral("view"), QJsonObject{{QStringLiteral("x"), double(s.ViewX)},
                                                    {QStringLiteral("y"), double(s.ViewY)},
                                                    {QStringLiteral("width"), double(s.ViewWidth)},
                                                    {QStringLiteral("height"), double(s.ViewHeight)},
                                                    {QStringLiteral("stepX"), double(s.ViewStepX)},
                                                    {QStringLiteral("stepY"), double(s.ViewStepY)}});
    root.insert(QStringLiteral("currentHole"), s.CurrentHole);
    // Only the first three entries of HoleOrder are written.
    root.insert(QStringLiteral("holeOrder"), QJsonArray{s.HoleOrder[0], s.HoleOrder[1], s.HoleOrder[2]});

    QJsonArray holes;
    for (int h = 1; h <= kHoleCount; ++h) {
        HoleRecord record = RecordOf(s, h);
        // The record's photo is replaced so that its path is relative to this .pjc's folder.
        record.photo = photoValue(s.Placement[h], folder);
        holes.append(WriteHole(record));
    }
    root.insert(QStringLiteral("holes"), holes);

    QJsonArray items;
    for (int n = 1; n <= kCaptionCount; ++n)
        items.append(WriteCaption(captions.CaptionItems[size_t(n)]));
    root.insert(QStringLiteral("captions"), items);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

CompositionWriteResult WriteCompositionFile(const CompositionState& s, const CaptionSet& captions,
                                            const QString& pjcPath)
{
    CompositionWriteResult result;
    // This check comes before serializing, because a composition without a template would have no
    // picture path to store.
    if (s.TemplatePicture.isNull() || s.TemplatePath.isEmpty()) {
        result.message = QStringLiteral("There is no template to keep in %1.").arg(ShownPath(pjcPath));
        return result;
    }
    const QByteArray bytes = CompositionToJson(s, captions, pjcPath);
    QString error;
    // The write fills in the error text and the disk-full flag, and the message repeats the error.
    if (!WriteFileAtomically(pjcPath, bytes, &error, &result.diskFull)) {
        result.message = QStringLiteral("%1 could not be written: %2.").arg(ShownPath(pjcPath), error);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace pj
