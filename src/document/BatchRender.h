#pragma once
// Many photos into one template without the window: each photo (or group of
// photos) is put into the holes by the ordinary fit, as a click in the photo
// browser would, and the picture is written by the same full-size save as
// "Save as".

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"
#include "faces/FaceFit.h"

#include <QPointF>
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
// `masks`: kept as the window keeps them (24-bit), for a composition that
// may be edited or written as a file, or one byte a pixel for a render that
// only reads them (a camera-sized template's three masks are then 72 MB
// instead of 216).
enum class BatchMasks { AsInTheWindow, ForRenderingOnly };
BatchTemplate LoadBatchTemplate(const QString& picturePath, const QString& container = QString(),
                                BatchMasks masks = BatchMasks::AsInTheWindow);

// The canvas the window has; the fit and the placements are computed on it.
inline constexpr QSize kBatchCanvasSize{528, 327};

// What the smart fit does with the faces of a photo: the largest in its
// hole, or (one photo per output) a face in every hole of the template, as
// "A face in every hole" does in the window; a photo with fewer than two
// faces goes into its hole alone either way.
enum class BatchFaces { Largest, OnePerHole };

// A composition of the template with photos[i] in hole i + 1, built as the
// photo step builds it, with the face fit unless `faceFit` is Off. `canvas`
// must outlive the state, which draws on it. False with the photo that could
// not be put in named in *problem.
bool BuildBatchComposition(const BatchTemplate& tmpl, const QStringList& photos, CompositionState& state,
                           Bitmap& canvas, QString* problem, FaceFitMode faceFit = FaceFitMode::On,
                           BatchFaces faces = BatchFaces::Largest);

// Caption 1 with its defaults and the given text, placed as a template load
// places captions.
CaptionSet BatchCaptions(const QString& text);

// The look of a batch's caption, sized and placed relative to the template so
// that one set of values suits every template. The defaults read on any
// picture and on a print: white with a black shadow, bottom centre, a font
// 8 % of the template's height.
struct BatchCaptionStyle {
    enum class Place { Top, Bottom, At };
    double height = 0.08;  // the font's pixel size over the template's height
    QRgb color = qRgb(255, 255, 255);
    QString font = kCaptionFontName;
    Place place = Place::Bottom;
    QPointF at;  // Place::At: the caption's centre as fractions of the template's width and height
    bool shadow = true;
    QRgb shadowColor = qRgb(0, 0, 0);
};

struct BatchCaption {
    // Implicit, so that a plain text is a caption of the default style.
    BatchCaption(const QString& text = QString(), const BatchCaptionStyle& style = {})  // NOLINT
        : text(text), style(style)
    {
    }
    QString text;
    BatchCaptionStyle style;
};

// Caption 1 of the template's composition drawn in the given style; a text
// wider than the template is made smaller until it fits.
CaptionSet BatchCaptions(const BatchCaption& caption, QSize templateSize);

// Why the caption cannot be drawn as asked on this template: a text that
// does not fit even at its smallest size (drawn cut off then), a font that
// is missing. Empty when it fits.
QString BatchCaptionProblem(const BatchCaption& caption, QSize templateSize);

struct BatchJob {
    QStringList photos;
    QString output;
    // Whether a file at `output` is replaced. Decided when the picture is put
    // in place; a link there is never written through either way.
    bool replaceExisting = true;
    BatchFaces faces = BatchFaces::Largest;
};

struct BatchOutcome {
    bool ok = false;
    QString message;  // what failed
};

BatchOutcome RenderBatchJob(const BatchTemplate& tmpl, const BatchJob& job, const BatchCaption& caption, int typeIndex,
                            int quality, FaceFitMode faceFit = FaceFitMode::On);

// About how many bytes one job of a batch holds at its peak for a template
// of this size: the picture it draws, the photos at the size they are drawn,
// the hole areas and the encoder's buffers, and what any job needs besides.
qint64 BatchJobMemoryBytes(QSize templateSize);
// The bytes this process may still take: the system's available memory, or
// less where a control group limits it. -1 when it cannot be told.
qint64 AvailableMemoryBytes();
// How many of `requested` jobs at a time fit in `availableBytes` (at least
// one; all of them when the memory is unknown, availableBytes < 0).
int JobsWithinMemory(int requested, QSize templateSize, qint64 availableBytes);

// Runs the jobs on `threads` threads (at least one); `done` is called once
// per job as it ends, from the thread that ran it, one call at a time, with
// the job's index. Returns how many jobs failed.
int RunBatch(const BatchTemplate& tmpl, const std::vector<BatchJob>& jobs, const BatchCaption& caption, int typeIndex,
             int quality, int threads, const std::function<void(int index, const BatchOutcome&)>& done,
             FaceFitMode faceFit = FaceFitMode::On);
// The same with a template no one needs afterwards: a single job then draws
// its picture onto the template itself instead of a copy of it.
int RunBatch(BatchTemplate&& tmpl, const std::vector<BatchJob>& jobs, const BatchCaption& caption, int typeIndex,
             int quality, int threads, const std::function<void(int index, const BatchOutcome&)>& done,
             FaceFitMode faceFit = FaceFitMode::On);

}  // namespace pj
