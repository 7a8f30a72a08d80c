#include "document/BatchRender.h"

#include "caption/CaptionRender.h"
#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "faces/FaceDetect.h"
#include "files/RegularFile.h"
#include "library/FrameTemplate.h"
#include "library/HoleMaskLoader.h"
#include "library/MaskContainer.h"
#include "library/TemplateFiles.h"
#include "output/SaveComposition.h"
#include "placement/PlacementPolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <cmath>
#include <future>
#include <utility>
#include <vector>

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
    case imaging::Status::NotAFile: {
        // Which kind it is: a folder, a device, a file of the system.
        QFile file;
        RegularFileError why;
        if (!OpenRegularFile(file, path, &why) && why.problem == RegularFileProblem::NotRegular)
            return QStringLiteral("%1 cannot be read: %2").arg(shown(path), why.text);
        return QStringLiteral("%1 cannot be read: it is not a regular file (a folder, pipe or device)")
            .arg(shown(path));
    }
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

namespace {

// Masks the template does not have are white; a render that only reads
// its masks keeps them one byte a pixel.
Bitmap whiteMask(QSize size, BatchMasks form)
{
    if (form == BatchMasks::AsInTheWindow)
        return Bitmap::createRgb24(size.width(), size.height());
    QImage white = imaging::NewLargePicture(size.width(), size.height(), QImage::Format_Grayscale8);
    if (white.isNull()) {
        Bitmap failed;
        failed.setStatus(imaging::Status::OutOfMemory);
        return failed;
    }
    white.fill(255);
    return Bitmap(white);
}

bool settleMasks(BatchTemplate& t, BatchMasks form)
{
    for (int h = 1; h <= kHoleCount; ++h) {
        if (t.masks[h].isNull())
            t.masks[h] = whiteMask(t.picture.size(), form);
        else if (form == BatchMasks::ForRenderingOnly)
            t.masks[h] = Bitmap(imaging::GreyMask(t.masks[h].image()));
        if (t.masks[h].isNull()) {
            t.problem = QStringLiteral("the template's masks do not fit in memory");
            return false;
        }
    }
    return true;
}

}  // namespace

BatchTemplate LoadBatchTemplate(const QString& picturePath, const QString& container, BatchMasks masks)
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
            for (int h = 1; h <= frame.holes; ++h)
                t.masks[h] = frame.masks[h];
            t.holes = frame.holes;
            t.frameAreas = frame.areas;
            settleMasks(t, masks);
            return t;
        }
        if (frame.specks > 0) {
            // Transparent, but only in specks: the frame has no container
            // to miss.
            t.problem = QStringLiteral("the template %1 has transparent areas, but no area large enough to be a hole")
                            .arg(shown(picturePath));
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
    // The masks the container holds replace white ones; only the others are
    // made white.
    s.CurrentMaskBase = t.maskBase;
    MaskLoadReport report;
    LoadHoleMasks(s, masks == BatchMasks::ForRenderingOnly, &report);
    t.masks = std::move(s.HoleMask);
    s.HoleMask = {};
    if (!settleMasks(t, masks))
        return t;
    for (int h = 1; h <= kHoleCount; ++h) {
        if (t.holes == h - 1 && ComputeHoleBounds(t.masks[h]).found)
            t.holes = h;
    }
    if (t.holes == 0) {
        // Say why the masks are missing before saying a mask is empty.
        if (layout.status == MaskContainerStatus::ContainerDamaged && report.loaded == 0)
            t.problem = QStringLiteral("the template's masks %1 are damaged: %2").arg(shown(containerPath), layout.problem);
        else if (!report.problem.isEmpty() && report.loaded == 0)
            t.problem = QStringLiteral("the template's masks %1 cannot be used: %2")
                            .arg(shown(containerPath), report.problem);
        else
            t.problem = QStringLiteral("mask 1 of the template %1 has no hole").arg(shown(picturePath));
    }
    return t;
}

bool BuildBatchComposition(const BatchTemplate& tmpl, const QStringList& photos, CompositionState& s,
                           Bitmap& canvas, QString* problem, FaceFitMode faceFit, BatchFaces faces)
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
    // The photos are decoded and searched for faces side by side (the second
    // core would otherwise wait); they are put into their holes in order, as
    // the photo step does: the plain fit, then the smart fit on what was found
    // (the face, or the hole covered when there is none).
    //
    // A camera photo is usually drawn at a fraction of its size, so it is
    // decoded reduced (JPEG DCT scaling, proportions kept exactly): 1/8
    // without a search; with one, the smallest eighth the first look at faces
    // can be taken on. The search asks for a finer decode only when a small
    // face may be somewhere, and that decode is kept for drawing. Once the
    // fits are known, a photo drawn larger than what was decoded is decoded
    // again at the size its drawing needs.
    struct Prepared {
        Bitmap photo;
        std::vector<QRectF> faces;  // largest first, in pixels of `photo`
        bool reduced = false;       // `photo` is less than the whole picture
        Bitmap finer;               // the finer pass's decode, when it had one
    };
    std::vector<std::future<Prepared>> prepared;
    for (const QString& path : photos) {
        prepared.push_back(std::async(std::launch::async, [path, faceFit] {
            Prepared p;
            if (faceFit != FaceFitMode::On) {
                int denominator = 1;
                p.photo = Bitmap::decodeFileReduced(path, 8, &denominator);
                p.reduced = denominator > 1;
                return p;
            }
            const QSize stored = Bitmap::probeSize(path);
            const int longSide = std::max(stored.width(), stored.height());
            QSize least = stored;
            if (longSide > kFaceSearchLeastLongSide) {
                const double k = double(kFaceSearchLeastLongSide) / longSide;
                least = QSize(int(std::ceil(stored.width() * k)), int(std::ceil(stored.height() * k)));
            }
            p.photo = stored.isValid() ? Bitmap::decodeFileAtLeast(path, least) : Bitmap::decodeFile(path);
            if (p.photo.isNull())
                return p;
            p.reduced = std::max(p.photo.width(), p.photo.height()) < longSide;
            p.faces = DetectFacesOnDecode(p.photo.image(), longSide, [&p, &path](QSize wanted) {
                p.finer = Bitmap::decodeFileAtLeast(path, wanted);
                return p.finer.image();
            });
            return p;
        }));
    }
    struct Finer {
        int photo;
        std::vector<int> holes;
        std::future<Bitmap> decoded;
    };
    std::vector<Finer> finer;
    for (int i = 0; i < photos.size(); ++i) {
        const int hole = i + 1;
        if (hole != s.CurrentHole)
            SelectPhotoPageHole(s, hole);
        s.Placement[hole].PhotoChosen = true;
        s.Placement[hole].RotationDegrees = 0;
        Prepared p = prepared[size_t(i)].get();
        if (p.photo.isNull()) {
            if (problem)
                *problem = UnreadablePictureText(photos[i], p.photo.status());
            return false;
        }
        // The placement policy, with the face the search above found.
        const PlacementRule rule = faceFit == FaceFitMode::On ? PlacementRule::Smart : PlacementRule::Designed;
        const QRectF largest = p.faces.empty() ? QRectF() : p.faces.front();
        if (!PlacePhoto(s, hole, p.photo, photos[i], rule, largest)) {
            if (problem)
                *problem = QStringLiteral("%1 could not be fitted into hole %2").arg(shown(photos[i])).arg(hole);
            return false;
        }
        std::vector<int> holes{hole};
        if (faces == BatchFaces::OnePerHole && rule == PlacementRule::Smart && photos.size() == 1) {
            const std::vector<int> filled = PlaceFacePerHole(s, hole, p.photo, photos[i], p.faces);
            if (!filled.empty())
                holes = filled;
        }

        // The size the photo is drawn at in the saved picture, the largest
        // of the holes it went into.
        QSize least;
        for (const int h : holes) {
            const PhotoPlacement& placed = s.Placement[h];
            const QSizeF drawn = ScaledWorkingSize(placed.FitWidth, placed.FitHeight, placed.ZoomSteps,
                                                   s.ZoomStepPixels, s.TemplateScale, s.TemplateScale);
            least = least.expandedTo(QSize(int(std::ceil(drawn.width())), int(std::ceil(drawn.height()))));
        }
        if (p.reduced && (p.photo.width() < least.width() || p.photo.height() < least.height())) {
            if (!p.finer.isNull() && p.finer.width() >= least.width() && p.finer.height() >= least.height()) {
                // The finer pass's decode is large enough: no second one.
                std::promise<Bitmap> kept;
                kept.set_value(std::move(p.finer));
                finer.push_back({i, holes, kept.get_future()});
                continue;
            }
            p.finer = Bitmap();
            const QString path = photos[i];
            finer.push_back({i, holes,
                             std::async(std::launch::async, [path, least] { return Bitmap::decodeFileAtLeast(path, least); })});
        }
    }
    for (Finer& f : finer) {
        const Bitmap photo = f.decoded.get();
        if (photo.isNull()) {
            if (problem)
                *problem = UnreadablePictureText(photos[f.photo], photo.status());
            return false;
        }
        for (const int h : f.holes) {
            PhotoPlacement& p = s.Placement[h];
            // Same proportions, more pixels: the placement stands; the face is
            // kept in the new pixels' units.
            const double k = double(photo.width()) / p.SourcePhoto.width();
            p.FaceRect = QRectF(p.FaceRect.x() * k, p.FaceRect.y() * k, p.FaceRect.width() * k, p.FaceRect.height() * k);
            p.SourcePhoto = photo;
        }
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

CaptionSet BatchCaptions(const BatchCaption& caption, QSize templateSize)
{
    CaptionSet captions = BatchCaptions(caption.text);
    if (caption.text.isEmpty() || templateSize.isEmpty())
        return captions;
    const BatchCaptionStyle& style = caption.style;
    const double w = templateSize.width();
    const double h = templateSize.height();
    const float scale = ComputeFitScale(templateSize.width(), templateSize.height(), kBatchCanvasSize.width(),
                                        kBatchCanvasSize.height());
    CaptionItem& item = captions.CaptionItems[1];
    item.FontName = style.font;
    item.TextColor = style.color;
    item.TextAlpha = 255;
    item.ShadowColor = style.shadowColor;
    item.ShadowAlpha = style.shadow ? 255 : 0;
    // Captions are sized in points at 96 pixels per inch.
    double pixels = std::max(1.0, style.height * h);
    // Only measured here, never drawn: the fit is found on sizes.
    QSizeF measured;
    for (;;) {
        item.FontSize = std::max(1, int(std::lround(pixels * 72.0 / 96.0)));
        // The shadow's offset grows with the text; it is kept in canvas units.
        const double offset = std::max(1.0, pixels * 0.06);
        item.ShadowDX = item.ShadowDY = float(offset / double(scale));
        // Measured without wrapping: a text too wide for the template is made
        // smaller, not broken into lines or cut off.
        const QSize unwrapped(std::min(100 * templateSize.width(), 1 << 20), templateSize.height());
        measured = MeasureCaptionItem(item, unwrapped);
        if (measured.isEmpty() || measured.width() <= 0.94 * w || item.FontSize <= 4)
            break;
        pixels *= std::max(0.5, 0.94 * w / measured.width());
        pixels = std::min(pixels, (item.FontSize - 1) * 96.0 / 72.0);
    }
    measured = MeasureCaptionItem(item, templateSize);
    if (measured.isEmpty())
        return captions;
    const double bw = int(measured.width());
    const double bh = int(measured.height());
    const double margin = 0.04 * h;
    double x = (w - bw) / 2;
    double y = h - bh - margin;
    if (style.place == BatchCaptionStyle::Place::Top)
        y = margin;
    else if (style.place == BatchCaptionStyle::Place::At) {
        x = style.at.x() * w - bw / 2;
        y = style.at.y() * h - bh / 2;
    }
    // Kept inside the picture wherever it was asked for.
    x = std::clamp(x, 0.0, std::max(0.0, w - bw));
    y = std::clamp(y, 0.0, std::max(0.0, h - bh));
    // The full-size save draws the caption at CaptionX/Y times the scale.
    item.CaptionX = float(x / double(scale));
    item.CaptionY = float(y / double(scale));
    return captions;
}

QString BatchCaptionProblem(const BatchCaption& caption, QSize templateSize)
{
    const CaptionSet captions = BatchCaptions(caption, templateSize);
    const CaptionItem& item = captions.CaptionItems[1];
    if (caption.text.isEmpty() || templateSize.isEmpty())
        return QString();
    const QSizeF size = MeasureCaptionItem(item, templateSize);
    if (size.isEmpty())
        return QStringLiteral("the caption cannot be drawn: the font %1 is not installed").arg(item.FontName);
    if (size.width() <= templateSize.width() && size.height() <= templateSize.height())
        return QString();
    return QStringLiteral("the caption is larger than the template even at its smallest size (%1 x %2 pixels on "
                          "%3 x %4); it is cut off at the picture's edges")
        .arg(int(size.width()))
        .arg(int(size.height()))
        .arg(templateSize.width())
        .arg(templateSize.height());
}

namespace {

// `ownTemplate`: the template itself, whose picture and masks the job may
// let go of once its composition holds them (the job is their last use).
BatchOutcome renderJob(const BatchTemplate& tmpl, const BatchJob& job, const CaptionSet& captions, int typeIndex,
                       int quality, FaceFitMode faceFit, BatchTemplate* ownTemplate)
{
    BatchOutcome outcome;
    Bitmap canvas;
    CompositionState state;
    if (!BuildBatchComposition(tmpl, job.photos, state, canvas, &outcome.message, faceFit, job.faces))
        return outcome;
    TemplateUse use = TemplateUse::Keep;
    if (ownTemplate) {
        ownTemplate->picture = Bitmap();
        ownTemplate->masks = {};
        use = TemplateUse::LastUse;
    }
    const SaveResult saved = SaveComposition(state, captions, job.output, typeIndex, quality, use,
                                             WriteRule{.followLinks = false, .replaceExisting = job.replaceExisting});
    if (saved.alreadyExisted) {
        outcome.message = QStringLiteral("%1 appeared while the batch ran; it is not replaced without --overwrite")
                              .arg(shown(job.output));
        return outcome;
    }
    if (!saved.ok()) {
        outcome.message = QStringLiteral("%1 could not be written (%2)")
                              .arg(shown(job.output), saved.reason.isEmpty() ? imaging::statusText(saved.status)
                                                                             : saved.reason);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace

qint64 BatchJobMemoryBytes(QSize templateSize)
{
    // Measured on batches of camera photos into a 2000 x 1500 template:
    // each job more took 63 to 72 MB at the peak. About 16 bytes a template
    // pixel (the output at 4, photos drawn up to its size at 4, hole areas,
    // the encoder's rows) and 24 MB whatever the template (a photo's reduced
    // decode, the face search, the thread's stack).
    const qint64 pixels = qint64(std::max(0, templateSize.width())) * std::max(0, templateSize.height());
    return 16 * pixels + 24LL * 1024 * 1024;
}

namespace {

// A number from a kernel file of "name value" or single-value lines; these
// files answer at once (they are not the outside files of a user).
qint64 kernelNumber(const char* path, const char* name, qint64 unit)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (name && line.rfind(name, 0) != 0)
            continue;
        const char* p = line.c_str() + (name ? std::strlen(name) : 0);
        while (*p == ' ' || *p == '\t' || *p == ':')
            ++p;
        char* end = nullptr;
        const long long value = std::strtoll(p, &end, 10);
        if (end == p)
            return -1;  // "max": no limit
        return qint64(value) * unit;
    }
    return -1;
}

}  // namespace

qint64 AvailableMemoryBytes()
{
    qint64 available = kernelNumber("/proc/meminfo", "MemAvailable", 1024);
    const qint64 limit = kernelNumber("/sys/fs/cgroup/memory.max", nullptr, 1);
    const qint64 used = kernelNumber("/sys/fs/cgroup/memory.current", nullptr, 1);
    if (limit > 0 && used >= 0 && (available < 0 || limit - used < available))
        available = std::max<qint64>(0, limit - used);
    return available;
}

int JobsWithinMemory(int requested, QSize templateSize, qint64 availableBytes)
{
    requested = std::max(1, requested);
    if (availableBytes < 0)
        return requested;
    // A quarter is left to the rest of the machine.
    const qint64 fits = availableBytes / 4 * 3 / BatchJobMemoryBytes(templateSize);
    return int(std::clamp<qint64>(fits, 1, requested));
}

BatchOutcome RenderBatchJob(const BatchTemplate& tmpl, const BatchJob& job, const BatchCaption& caption, int typeIndex,
                            int quality, FaceFitMode faceFit)
{
    return renderJob(tmpl, job, BatchCaptions(caption, tmpl.picture.size()), typeIndex, quality, faceFit, nullptr);
}

int RunBatch(const BatchTemplate& tmpl, const std::vector<BatchJob>& jobs, const BatchCaption& caption, int typeIndex,
             int quality, int threads, const std::function<void(int, const BatchOutcome&)>& done,
             FaceFitMode faceFit)
{
    // Laid out once for the whole batch: a long caption's fit takes a while.
    const CaptionSet captions = BatchCaptions(caption, tmpl.picture.size());
    std::atomic<int> failures = 0;
    QMutex reporting;
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, threads));
    for (size_t i = 0; i < jobs.size(); ++i) {
        pool.start([&, i] {
            const BatchOutcome outcome = renderJob(tmpl, jobs[i], captions, typeIndex, quality, faceFit, nullptr);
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

int RunBatch(BatchTemplate&& tmpl, const std::vector<BatchJob>& jobs, const BatchCaption& caption, int typeIndex,
             int quality, int threads, const std::function<void(int, const BatchOutcome&)>& done,
             FaceFitMode faceFit)
{
    if (jobs.size() != 1)
        return RunBatch(std::as_const(tmpl), jobs, caption, typeIndex, quality, threads, done, faceFit);
    BatchTemplate own = std::move(tmpl);
    const CaptionSet captions = BatchCaptions(caption, own.picture.size());
    const BatchOutcome outcome = renderJob(own, jobs[0], captions, typeIndex, quality, faceFit, &own);
    if (done)
        done(0, outcome);
    return outcome.ok ? 0 : 1;
}

}  // namespace pj
