#include "document/BatchRender.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "library/FrameTemplate.h"
#include "library/HoleMaskLoader.h"
#include "library/MaskContainer.h"
#include "library/TemplateFiles.h"
#include "output/SaveComposition.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>

#include <atomic>

namespace pj {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

QString UnreadablePictureText(const QString& path, imaging::Status status)
{
    // Names that are not UTF-8 cannot be carried in a text: their odd bytes
    // arrive replaced, and the file is then looked for under a wrong name.
    if (path.contains(QChar::ReplacementCharacter))
        return QStringLiteral("%1 cannot be opened: its name is not valid UTF-8").arg(shown(path));
    switch (status) {
    case imaging::Status::FileNotFound: return QStringLiteral("%1 was not found").arg(shown(path));
    case imaging::Status::AccessDenied:
        return QStringLiteral("%1 cannot be read: permission denied").arg(shown(path));
    case imaging::Status::NotAFile:
        return QStringLiteral("%1 cannot be read: it is not a regular file (a folder, pipe or device)")
            .arg(shown(path));
    case imaging::Status::TooLarge:
        return QStringLiteral("%1 is too large: more than %2 megapixels")
            .arg(shown(path))
            .arg(imaging::kMaxPicturePixels / 1'000'000);
    case imaging::Status::UnknownImageFormat:
        return QStringLiteral("%1 is not a picture this program reads").arg(shown(path));
    default:
        return QStringLiteral("%1 cannot be read as a picture (%2)")
            .arg(shown(path), imaging::statusText(status).toLower());
    }
}

BatchTemplate LoadBatchTemplate(const QString& picturePath, const QString& container)
{
    BatchTemplate t;
    t.picturePath = picturePath;
    QImage decoded;
    t.picture = DecodeTemplatePicture(picturePath, &decoded);
    if (t.picture.isNull()) {
        t.problem = QStringLiteral("the template ") + UnreadablePictureText(picturePath, t.picture.status());
        return t;
    }
    // A container of another name is read through a base of its own name:
    // the base only ever has its extension replaced.
    t.maskBase = container.isEmpty() ? picturePath : container;
    const QString containerPath = MaskContainerPath(t.maskBase);
    if (!QFileInfo(containerPath).isFile() && container.isEmpty()) {
        const FrameHoles frame = HolesFromAlpha(decoded);
        if (frame.holes > 0) {
            for (int h = 1; h <= kHoleCount; ++h)
                t.masks[h] = h <= frame.holes ? frame.masks[h]
                                              : Bitmap::createRgb24(t.picture.width(), t.picture.height());
            t.holes = frame.holes;
            t.frameAreas = frame.areas;
            return t;
        }
    }
    if (!QFileInfo(containerPath).isFile()) {
        t.problem = QStringLiteral("the template's masks %1 were not found").arg(shown(containerPath));
        return t;
    }
    const MaskContainerLayout layout = ReadMaskContainerLayout(containerPath);
    if (layout.status != MaskContainerStatus::Ok && layout.status != MaskContainerStatus::ContainerDamaged) {
        t.problem = QStringLiteral("the template's masks %1 cannot be read (%2)")
                        .arg(shown(containerPath), maskContainerStatusText(layout.status));
        return t;
    }
    CompositionState s;
    s.TemplatePicture = t.picture;
    RecreateHoleMasks(s);
    s.CurrentMaskBase = t.maskBase;
    LoadHoleMasks(s);
    for (int h = 1; h <= kHoleCount; ++h) {
        t.masks[h] = s.HoleMask[h];
        if (t.holes == h - 1 && ComputeHoleBounds(t.masks[h]).found)
            t.holes = h;
    }
    if (t.holes == 0)
        t.problem = QStringLiteral("mask 1 of the template %1 has no hole").arg(shown(picturePath));
    return t;
}

bool BuildBatchComposition(const BatchTemplate& tmpl, const QStringList& photos, CompositionState& s,
                           Bitmap& canvas, QString* problem, FaceFitMode faceFit)
{
    if (!tmpl.usable() || photos.isEmpty() || photos.size() > tmpl.holes) {
        if (problem)
            *problem = tmpl.usable() ? QStringLiteral("the template has room for %1 photos").arg(tmpl.holes)
                                     : tmpl.problem;
        return false;
    }
    canvas = Bitmap::createArgb(kBatchCanvasSize.width(), kBatchCanvasSize.height());
    s.Screen = &canvas;
    AllocateCanvasBuffers(s);
    // The template step: the picture, its fit, its masks.
    s.TemplatePicture = tmpl.picture;
    s.TemplatePath = tmpl.picturePath;
    s.CurrentMaskBase = tmpl.maskBase;
    s.TemplateScale = ComputeFitScale(tmpl.picture.width(), tmpl.picture.height(), canvas.width(), canvas.height());
    ResetTemplateColorMatrix(s);
    s.HoleMask = tmpl.masks;
    // The photo step.
    for (int h = 1; h <= kHoleCount; ++h)
        s.HoleBounds[h] = ComputeHoleBounds(s.HoleMask[h]).box;
    ResetView(s);
    PreparePhotoStepLayers(s);
    s.CurrentHole = 1;
    for (int i = 0; i < photos.size(); ++i) {
        const int hole = i + 1;
        if (hole != s.CurrentHole)
            SelectPhotoPageHole(s, hole);
        s.Placement[hole].PhotoChosen = true;
        s.Placement[hole].RotationDegrees = 0;
        const Bitmap photo = Bitmap::decodeFile(photos[i]);
        if (photo.isNull()) {
            if (problem)
                *problem = UnreadablePictureText(photos[i], photo.status());
            return false;
        }
        if (!FitBitmapIntoHole(s, photo, faceFit)) {
            if (problem)
                *problem = QStringLiteral("%1 could not be fitted into hole %2").arg(shown(photos[i])).arg(hole);
            return false;
        }
        // A saved composition refers to the file the photo came from.
        s.Placement[hole].SourcePath = photos[i];
    }
    return true;
}

CaptionSet BatchCaptions(const QString& text)
{
    CaptionSet captions;
    captions.ResetPositions(kBatchCanvasSize.width(), kBatchCanvasSize.height());
    captions.CaptionItems[1].Text = text;
    return captions;
}

BatchOutcome RenderBatchJob(const BatchTemplate& tmpl, const BatchJob& job, const QString& caption, int typeIndex,
                            int quality, FaceFitMode faceFit)
{
    BatchOutcome outcome;
    Bitmap canvas;
    CompositionState state;
    if (!BuildBatchComposition(tmpl, job.photos, state, canvas, &outcome.message, faceFit))
        return outcome;
    const SaveResult saved = SaveComposition(state, BatchCaptions(caption), job.output, typeIndex, quality);
    if (!saved.ok()) {
        outcome.message = QStringLiteral("%1 could not be written (%2)")
                              .arg(shown(job.output), imaging::statusText(saved.status));
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

int RunBatch(const BatchTemplate& tmpl, const std::vector<BatchJob>& jobs, const QString& caption, int typeIndex,
             int quality, int threads, const std::function<void(int, const BatchOutcome&)>& done,
             FaceFitMode faceFit)
{
    std::atomic<int> failures = 0;
    QMutex reporting;
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, threads));
    for (size_t i = 0; i < jobs.size(); ++i) {
        pool.start([&, i] {
            const BatchOutcome outcome = RenderBatchJob(tmpl, jobs[i], caption, typeIndex, quality, faceFit);
            if (!outcome.ok)
                ++failures;
            if (done) {
                const QMutexLocker lock(&reporting);
                done(int(i), outcome);
            }
        });
    }
    pool.waitForDone();
    return failures;
}

}  // namespace pj
