// picjester-render: writes the picture of a saved composition, or puts many
// photos into one template, without a display.
//
//   picjester-render COMPOSITION.pjc -o OUT.(jpg|png|bmp|tif|gif) [--quality N] [--overwrite]
//   picjester-render --template T.jpg [--masks T.pjt] -o OUTDIR [--per-output N]
//                    [--caption TEXT] [--format jpg|png|bmp|tif|gif] [--quality N] [--no-face-fit]
//                    [--overwrite] [--] PHOTO...
//
// An existing file is replaced only with --overwrite, and never when it is
// one of the inputs (the composition, its template, masks or photos). After
// "--" every argument is a file, also one that starts with "-".
//
// Photos are placed as "Smart fit" does in the window: a face in the hole,
// a photo without one covering the hole; --no-face-fit keeps the plain fit.
//
// Exit status: 0 all written, 1 something could not be read or written, 2 the
// command line was wrong.

#include "document/BatchRender.h"
#include "document/CompositionFile.h"
#include "files/RegularFile.h"
#include "imaging/Imaging.h"
#include "library/TemplateFiles.h"
#include "output/SaveComposition.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kUsageError = 2;

void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

const char* const kUsage =
    "usage: picjester-render COMPOSITION.pjc -o OUT.(jpg|png|bmp|tif|gif) [--quality N] [--overwrite]\n"
    "       picjester-render --template T.jpg [--masks T.pjt] -o OUTDIR [--per-output N]\n"
    "                        [--caption TEXT] [--format jpg|png|bmp|tif|gif] [--quality N] [--no-face-fit]\n"
    "                        [--overwrite] [--] PHOTO...";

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
    bool overwrite = false;
    QStringList photos;
};

// The name under which an option taking one value is counted (-o and
// --output are one option); empty for the others.
QString singleValueOption(const QString& a)
{
    if (a == QLatin1String("-o") || a == QLatin1String("--output"))
        return QStringLiteral("-o");
    static const QStringList once{QStringLiteral("--template"), QStringLiteral("--masks"),
                                  QStringLiteral("--caption"),  QStringLiteral("--format"),
                                  QStringLiteral("--quality"),  QStringLiteral("--per-output")};
    return once.contains(a) ? a : QString();
}

// Parses the arguments; an empty string means they were fine.
QString parse(const QStringList& args, Options& o)
{
    bool perOutput = false;
    bool onlyFiles = false;
    QSet<QString> given;  // options that take one value, each allowed once
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (onlyFiles) {
            o.photos.append(a);
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        if (const QString once = singleValueOption(a); !once.isEmpty()) {
            if (given.contains(once))
                return QStringLiteral("%1 was given twice").arg(once);
            given.insert(once);
        }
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
            if (o.caption.size() > pj::kLargestCaptionLength)
                return QStringLiteral("--caption takes at most %1 characters").arg(pj::kLargestCaptionLength);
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
        } else if (a == QLatin1String("--overwrite")) {
            o.overwrite = true;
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

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why no file can be written in `folder`; empty when one can.
QString folderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("the folder %1 does not exist").arg(shown(folder));
    if (!info.isDir())
        return QStringLiteral("%1 is not a folder").arg(shown(folder));
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("no file can be written in the folder %1: permission denied").arg(shown(folder));
    return QString();
}

// Why the folder cannot be made: the nearest part that exists is not a
// folder or cannot be written.
QString makeFolderProblem(const QString& folder)
{
    QString existing = QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    const QString problem = folderProblem(existing);
    return QStringLiteral("the folder %1 cannot be made: %2")
        .arg(shown(folder), problem.isEmpty() ? QStringLiteral("the system refused") : problem);
}

std::vector<pj::FileId> fileIdsOf(const QStringList& paths)
{
    std::vector<pj::FileId> ids;
    for (const QString& path : paths) {
        if (const std::optional<pj::FileId> id = pj::FileIdOf(path))
            ids.push_back(*id);
    }
    return ids;
}

// Why `output` may not be written: it is one of the inputs (whatever name,
// link or hard link reaches it), or it exists and --overwrite was not given.
QString outputProblem(const QString& output, const std::vector<pj::FileId>& inputs, bool overwrite)
{
    const std::optional<pj::FileId> id = pj::FileIdOf(output);
    if (!id) {
        if (QFileInfo(output).isSymLink())
            return QStringLiteral("%1 is a link to a file that does not exist; it is not written through")
                .arg(shown(output));
        return QString();
    }
    if (std::find(inputs.begin(), inputs.end(), *id) != inputs.end())
        return QStringLiteral("%1 is one of the inputs; it is never replaced by an output").arg(shown(output));
    if (!overwrite)
        return QStringLiteral("%1 exists; give --overwrite to replace it").arg(shown(output));
    if (!pj::IsRegularFile(output))
        return QStringLiteral("%1 exists and is not a regular file").arg(shown(output));
    return QString();
}

// Every file a read composition was made from.
QStringList compositionInputs(const QString& pjc, const pj::CompositionState& s)
{
    QStringList inputs{pjc, s.TemplatePath};
    if (!s.CurrentMaskBase.isEmpty())
        inputs.append(pj::MaskContainerPath(s.CurrentMaskBase));
    for (int h = 1; h <= pj::kHoleCount; ++h) {
        if (!s.Placement[h].SourcePath.isEmpty())
            inputs.append(s.Placement[h].SourcePath);
    }
    return inputs;
}

int renderComposition(const Options& o)
{
    if (const QString problem = folderProblem(QFileInfo(o.output).absolutePath()); !problem.isEmpty()) {
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(problem));
        return 1;
    }
    pj::CompositionReadResult read = pj::ReadCompositionFile(o.composition, pj::kBatchCanvasSize,
                                                               pj::CanvasDrawing::Skip);
    if (!read.ok) {
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(read.message));
        return 1;
    }
    if (!read.message.isEmpty())
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(read.message));
    pj::LoadedComposition composition = std::move(read.composition);
    const std::vector<pj::FileId> inputs = fileIdsOf(compositionInputs(o.composition, *composition.state));
    if (const QString problem = outputProblem(o.output, inputs, o.overwrite); !problem.isEmpty()) {
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(problem));
        return 1;
    }
    const pj::SaveResult saved = pj::SaveComposition(*composition.state, composition.captions, o.output,
                                                     typeOfExtension(QFileInfo(o.output).suffix()), o.quality);
    if (!saved.ok()) {
        printLine(stderr, QStringLiteral("picjester-render: %1 could not be written (%2)")
                              .arg(QDir::toNativeSeparators(o.output), pj::imaging::statusText(saved.status)));
        return 1;
    }
    return read.message.isEmpty() ? 0 : 1;
}

// One output per group, named after its first photo; a name met twice
// gets the next free number, so that no output replaces another. Each base
// name remembers its last number: many copies of one photo take linear time.
std::vector<pj::BatchJob> nameBatchOutputs(const Options& o)
{
    const QDir folder(o.output);
    const QString extension = pj::SaveTypeExtension(typeOfExtension(o.format));
    std::vector<pj::BatchJob> jobs;
    QSet<QString> used;
    QHash<QString, int> lastNumber;
    for (qsizetype i = 0; i < o.photos.size(); i += o.perOutput) {
        pj::BatchJob job;
        job.photos = o.photos.mid(i, o.perOutput);
        const QString base = QFileInfo(job.photos.first()).completeBaseName();
        QString name = base + QLatin1Char('.') + extension;
        if (used.contains(name)) {
            int& n = lastNumber[base];
            n = std::max(n, 1);
            do
                name = QStringLiteral("%1-%2.%3").arg(base).arg(++n).arg(extension);
            while (used.contains(name));
        }
        used.insert(name);
        job.output = folder.filePath(name);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

int renderBatch(const Options& o)
{
    const pj::BatchTemplate tmpl = pj::LoadBatchTemplate(o.templatePath, o.masks);
    if (!tmpl.usable()) {
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(tmpl.problem));
        return 1;
    }
    if (tmpl.frameAreas > pj::kHoleCount)
        printLine(stderr, QStringLiteral("picjester-render: note: the template has %1 transparent areas; the three "
                                         "largest are its holes")
                              .arg(tmpl.frameAreas));
    if (o.perOutput > tmpl.holes)
        return usage(QStringLiteral("--per-output %1, but the template has %2 holes").arg(o.perOutput).arg(tmpl.holes));
    if (!QDir().mkpath(o.output)) {
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(makeFolderProblem(o.output)));
        return 1;
    }
    if (const QString problem = folderProblem(o.output); !problem.isEmpty()) {
        printLine(stderr, QStringLiteral("picjester-render: %1").arg(problem));
        return 1;
    }

    const std::vector<pj::BatchJob> jobs = nameBatchOutputs(o);
    // Nothing is written when any output would replace an input or, without
    // --overwrite, an existing file: a batch half done that way is worse.
    QStringList inputs = o.photos;
    inputs << o.templatePath << pj::MaskContainerPath(tmpl.maskBase);
    const std::vector<pj::FileId> inputIds = fileIdsOf(inputs);
    int refused = 0;
    for (const pj::BatchJob& job : jobs) {
        if (const QString problem = outputProblem(job.output, inputIds, o.overwrite); !problem.isEmpty()) {
            printLine(stderr, QStringLiteral("picjester-render: %1").arg(problem));
            ++refused;
        }
    }
    if (refused > 0) {
        printLine(stderr, QStringLiteral("picjester-render: nothing was written"));
        return 1;
    }
    const int type = typeOfExtension(o.format);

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
