#pragma once
// Many photos into one template without the window: each photo (or group of
// photos) is put into the holes by the ordinary fit, as a click in the photo
// browser would, and the picture is written by the same full-size save as
// "Save as".

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"
#include "faces/FaceFit.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace pj {

// Why a picture file could not be used, in words that name it: not found,
// permission denied, not a regular file, too large, not a picture.
QString UnreadablePictureText(const QString& path, imaging::Status status);

// The template as every output shares it: read once, copied per job.
struct BatchTemplate {
    QString picturePath;
    QString maskBase;
    Bitmap picture;
    PerHole<Bitmap> masks;
    int holes = 0;        // holes 1..holes have a hole in their mask
    int frameAreas = 0;   // a transparent frame without a container: its transparent areas
    QString problem;      // why the template cannot be used; empty when it can
    bool usable() const { return problem.isEmpty(); }
};

// Reads the template and its masks. `container` empty: the container beside
// the picture (its name with ".pjt"). A transparent frame without that
// container gets its holes from its alpha, as in the window (FrameTemplate.h);
// nothing is written.
BatchTemplate LoadBatchTemplate(const QString& picturePath, const QString& container = QString());

// The canvas the window has; the fit and the placements are computed on it.
inline constexpr QSize kBatchCanvasSize{528, 327};

// A composition of the template with photos[i] in hole i + 1, built as the
// photo step builds it, with the face fit unless `faceFit` is Off. `canvas`
// must outlive the state, which draws on it. False with the photo that could
// not be put in named in *problem.
bool BuildBatchComposition(const BatchTemplate& tmpl, const QStringList& photos, CompositionState& state,
                           Bitmap& canvas, QString* problem, FaceFitMode faceFit = FaceFitMode::On);

// Caption 1 with its defaults and the given text, placed as a template load
// places captions.
CaptionSet BatchCaptions(const QString& text);

struct BatchJob {
    QStringList photos;
    QString output;
};

struct BatchOutcome {
    bool ok = false;
    QString message;  // what failed
};

BatchOutcome RenderBatchJob(const BatchTemplate& tmpl, const BatchJob& job, const QString& caption, int typeIndex,
                            int quality, FaceFitMode faceFit = FaceFitMode::On);

// Runs the jobs on `threads` threads (at least one); `done` is called once
// per job as it ends, from the thread that ran it, one call at a time, with
// the job's index. Returns how many jobs failed.
int RunBatch(const BatchTemplate& tmpl, const std::vector<BatchJob>& jobs, const QString& caption, int typeIndex,
             int quality, int threads, const std::function<void(int index, const BatchOutcome&)>& done,
             FaceFitMode faceFit = FaceFitMode::On);

}  // namespace pj
