// picjester-render: writes the picture of a saved composition, or puts many
// photos into one template, without a display.
//
//   picjester-render COMPOSITION.pjc -o OUT.(jpg|png|bmp|tif|gif) [--quality N]
//   picjester-render --template T.jpg [--masks T.pjt] -o OUTDIR [--per-output N]
//                    [--caption TEXT] [--format jpg|png|bmp|tif|gif] [--quality N] [--no-face-fit] PHOTO...
//
// A photo showing a face is placed with the face in the hole, as "Fit faces"
// does in the window; --no-face-fit keeps the plain fit.
//
// Exit status: 0 all written, 1 something could not be read or written, 2 the
// command line was wrong.

#include "document/BatchRender.h"
#include "document/CompositionFile.h"
#include "faces/FaceDetect.h"
#include "imaging/Imaging.h"
#include "output/SaveComposition.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <future>

namespace {

constexpr int kUsageError = 2;

void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

const char* const kUsage =
    "usage: picjester-render COMPOSITION.pjc -o OUT.(jpg|png|bmp|tif|gif) [--quality N]\n"
    "       picjester-render --template T.jpg [--masks T.pjt] -o OUTDIR [--per-output N]\n"
    "                        [--caption TEXT] [--format jpg|png|bmp|tif|gif] [--quality N] [--no-face-fit] PHOTO...";

int usage(const QString& problem)
{
    printLine(stderr, QStringLiteral("picjester-render: %1").arg(problem));
    std::fputs(kUsage, stderr);
    std::fputc('\n', stderr);
    return kUsageError;
}

// The save dialog's type index of a file extension; 0 for none of them.
int typeOfExtension(QString extension)
{
    extension = extension.toLower();
    if (extension == QLatin1String("jpeg"))
        extension = QStringLiteral("jpg");
    if (extension == QLatin1String("tiff"))
        extension = QStringLiteral("tif");
    for (int type = 1; type <= pj::kSaveTypeCount; ++type) {
        if (pj::SaveTypeExtension(type) == extension)
            return type;
    }
    return 0;
}

struct Options {
    QString composition;
    QString templatePath;
    QString masks;
    QString output;
    QString caption;
    QString format = QStringLiteral("jpg");
    int quality = 90;
    int perOutput = 1;
    bool faceFit = true;
    QStringList photos;
};

// Parses the arguments; an empty string means they were fine.
QString parse(const QStringList& args, Options& o)
{
    bool perOutput = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&](QString& into) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return false;
            into = args[++i];
            return true;
        };
        QString value;
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!next(o.output))
                return QStringLiteral("%1 needs a file or folder").arg(a);
        } else if (a == QLatin1String("--template")) {
            if (!next(o.templatePath))
                return QStringLiteral("--template needs a picture");
        } else if (a == QLatin1String("--masks")) {
            if (!next(o.masks))
                return QStringLiteral("--masks needs a mask container");
        } else if (a == QLatin1String("--caption")) {
            if (i + 1 >= args.size())
                return QStringLiteral("--caption needs a text");
            o.caption = args[++i];
        } else if (a == QLatin1String("--format")) {
            if (!next(o.format) || typeOfExtension(o.format) == 0)
                return QStringLiteral("--format takes jpg, png, bmp, tif or gif");
        } else if (a == QLatin1String("--quality")) {
            bool number = false;
            if (!next(value) || (o.quality = value.toInt(&number), !number) || o.quality < 1 || o.quality > 100)
                return QStringLiteral("--quality takes a number from 1 to 100");
        } else if (a == QLatin1String("--per-output")) {
            bool number = false;
            if (!next(value) || (o.perOutput = value.toInt(&number), !number) || o.perOutput < 1 ||
                o.perOutput > pj::kHoleCount)
                return QStringLiteral("--per-output takes a number from 1 to %1").arg(pj::kHoleCount);
            perOutput = true;
        } else if (a == QLatin1String("--no-face-fit")) {
            o.faceFit = false;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            o.photos.append(a);
        }
    }
    if (o.output.isEmpty())
        return QStringLiteral("-o is missing");
    if (o.templatePath.isEmpty()) {
        if (o.photos.size() != 1)
            return QStringLiteral("give one composition file, or --template with photos");
        if (perOutput || !o.caption.isEmpty() || !o.masks.isEmpty() || !o.faceFit)
            return QStringLiteral("--masks, --per-output, --caption and --no-face-fit belong to --template");
        o.composition = o.photos.takeFirst();
        if (typeOfExtension(QFileInfo(o.output).suffix()) == 0)
            return QStringLiteral("the output %1 must end in .jpg, .png, .bmp, .tif or .gif").arg(o.output);
    } else if (o.photos.isEmpty()) {
        return QStringLiteral("no photos given");
    }
    return QString();
}

int renderComposition(const Options& o)
{
    pj::CompositionReadResult read = pj::ReadCompositionFile(o.composition, pj::kBatchCanvasSize,
                                                               pj::CanvasDrawing::Skip);
    if (!read.ok) {
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(read.message));
        return 1;
    }
    if (!read.message.isEmpty())
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(read.message));
    pj::LoadedComposition composition = std::move(read.composition);
    const pj::SaveResult saved = pj::SaveComposition(*composition.state, composition.captions, o.output,
                                                     typeOfExtension(QFileInfo(o.output).suffix()), o.quality);
    if (!saved.ok()) {
        printLine(stderr, QStringLiteral("picjester-render: %1 could not be written (%2)")
                              .arg(QDir::toNativeSeparators(o.output), pj::imaging::statusText(saved.status)));
        return 1;
    }
    return read.message.isEmpty() ? 0 : 1;
}

int renderBatch(const Options& o)
{
    // Unpacking the face detector takes a good part of a second: it is done
    // beside the template's decoding, not before the first photo's search.
    std::future<void> detector;
    if (o.faceFit)
        detector = std::async(std::launch::async, pj::WarmUpFaceDetector);
    const pj::BatchTemplate tmpl = pj::LoadBatchTemplate(o.templatePath, o.masks);
    if (!tmpl.usable()) {
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(tmpl.problem));
        return 1;
    }
    if (o.perOutput > tmpl.holes)
        return usage(QStringLiteral("--per-output %1, but the template has %2 holes").arg(o.perOutput).arg(tmpl.holes));
    if (!QDir().mkpath(o.output)) {
        printLine(stderr, QStringLiteral("picjester-render: the folder %1 cannot be made")
                              .arg(QDir::toNativeSeparators(o.output)));
        return 1;
    }

    // One output per group, named after its first photo; a name met twice
    // gets a number so that no output replaces another.
    const QDir folder(o.output);
    const int type = typeOfExtension(o.format);
    std::vector<pj::BatchJob> jobs;
    QSet<QString> used;
    for (qsizetype i = 0; i < o.photos.size(); i += o.perOutput) {
        pj::BatchJob job;
        job.photos = o.photos.mid(i, o.perOutput);
        const QString base = QFileInfo(job.photos.first()).completeBaseName();
        QString name = base + QLatin1Char('.') + pj::SaveTypeExtension(type);
        for (int n = 2; used.contains(name); ++n)
            name = QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(pj::SaveTypeExtension(type));
        used.insert(name);
        job.output = folder.filePath(name);
        jobs.push_back(job);
    }

    int finished = 0;
    const int total = int(jobs.size());
    const int failures = pj::RunBatch(tmpl, jobs, o.caption, type, o.quality, QThread::idealThreadCount(),
                                      [&](int index, const pj::BatchOutcome& outcome) {
                                          ++finished;
                                          const QString name = QFileInfo(jobs[size_t(index)].photos.first()).fileName();
                                          printLine(stderr, QStringLiteral("[%1/%2] %3").arg(finished).arg(total).arg(name));
                                          if (!outcome.ok)
                                              printLine(stderr, QStringLiteral("picjester-render: %1: skipped, %2")
                                                                    .arg(name, outcome.message));
                                      },
                                      o.faceFit ? pj::FaceFitMode::On : pj::FaceFitMode::Off);
    return failures == 0 ? 0 : 1;
}

// The toolkit's own notes (a runtime folder it had to pick, a font it fell
// back from) would mix with the progress lines; only its errors are shown.
void quietToolkit(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        printLine(stderr, message);
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietToolkit);
    // Captions need fonts, which need a GUI application; it never shows a
    // window, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    pj::imaging::startup();

    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == QLatin1String("-h") || args[0] == QLatin1String("--help"))) {
        std::puts(kUsage);
        return 0;
    }
    Options options;
    if (const QString problem = parse(args, options); !problem.isEmpty())
        return usage(problem);
    const int rc = options.composition.isEmpty() ? renderBatch(options) : renderComposition(options);
    pj::imaging::shutdown();
    return rc;
}
