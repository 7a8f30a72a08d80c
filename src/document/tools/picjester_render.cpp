// picjester-render: writes the picture of a saved composition, or puts many
// photos into one template, without a display.
//
//   picjester-render COMPOSITION.pjc -o OUT.(jpg|png|bmp|tif|gif) [--quality N] [--overwrite]
//   picjester-render --template T.jpg [--masks T.pjt] -o OUTDIR [--per-output N]
//                    [--caption TEXT [caption options]] [--format jpg|png|bmp|tif|gif] [--quality N]
//                    [--no-face-fit | --face-per-hole] [--jobs N] [--quiet] [--overwrite | --skip-existing] [--] PHOTO...
//
// --help explains every option.
// An existing file is replaced only with --overwrite, and never when it is
// one of the inputs (the composition, its template, masks or photos); this
// is decided again as each picture is put in place. With --skip-existing a
// batch leaves the pictures that exist as they are, so a batch stopped
// half-way (or one share of it run by GNU parallel) is finished by running
// it again. After "--" every argument is a file, also one that starts with
// "-".
//
// Photos are placed as "Smart fit" does in the window: a face in the hole,
// a photo without one covering the hole; --no-face-fit keeps the plain fit.
// --face-per-hole puts a group photo into every hole, a face in each.
//
// Exit status: 0 all written, 1 something could not be read or written, 2 the
// command line was wrong.

#include "document/BatchRender.h"
#include "document/CompositionFile.h"
#include "faces/FaceDetect.h"
#include "files/RegularFile.h"
#include "files/TerminalText.h"
#include "imaging/Imaging.h"
#include "library/TemplateFiles.h"
#include "output/SaveComposition.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <limits>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;

void printLine(FILE* stream, const QString& text)
{
    std::fputs(pj::TerminalSafe(text).toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

const char* const kUsage =
    "usage: picjester-render COMPOSITION.pjc -o OUT.(jpg|png|bmp|tif|gif) [--quality N] [--overwrite]\n"
    "       picjester-render --template T.jpg [--masks T.pjt] -o OUTDIR [--per-output N]\n"
    "                        [--caption TEXT [--caption-size F] [--caption-color C] [--caption-font NAME]\n"
    "                        [--caption-position top|bottom|X,Y] [--caption-shadow C|none]]\n"
    "                        [--format jpg|png|bmp|tif|gif] [--quality N] [--no-face-fit | --face-per-hole]\n"
    "                        [--jobs N] [--quiet]\n"
    "                        [--overwrite | --skip-existing] [--] PHOTO...\n"
    "       picjester-render --help | --version";

const char* const kHelp =
    "Writes pictures of Picjester compositions without a display.\n"
    "\n"
    "A saved composition (a .pjc file from \"Save composition...\") is written as \"Save as\" writes it:\n"
    "  picjester-render party.pjc -o party.jpg --quality 85\n"
    "\n"
    "A batch puts every photo, or every group of photos, into one template and writes one picture per\n"
    "photo or group into the output folder, named after its (first) photo (a name met again in the\n"
    "same run gets -2, -3, ...):\n"
    "  picjester-render --template frames/beach.jpg -o out/ --caption \"Summer 2026\" photos/*.jpg\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH        the picture to write (composition), or the folder to write into (batch);\n"
    "                           a folder that does not exist is made\n"
    "  --quality N              JPEG quality from 1 to 100 (default 90)\n"
    "  --template PICTURE       the template of a batch; its masks are read from the mask container of\n"
    "                           the same name beside it (PICTURE with .pjt)\n"
    "  --masks CONTAINER        read the template's masks from this .pjt file instead\n"
    "  --per-output N           put N photos (1 to 3) into the holes of each picture, in order (default 1)\n"
    "  --format TYPE            the batch's picture type: jpg, png, bmp, tif or gif (default jpg)\n"
    "  --no-face-fit            place every photo by the plain fit; by default photos are placed as\n"
    "                           \"Smart fit\" places them: a face in the hole, a photo without one\n"
    "                           covering the hole\n"
    "  --face-per-hole          a photo that shows two faces or more goes into every hole of the\n"
    "                           template, a face in each: faces and holes both in reading order (left\n"
    "                           to right, then top to bottom); other photos go into hole 1 as usual\n"
    "  --jobs N                 write N pictures at a time (default: the number of processor cores); fewer\n"
    "                           when the memory would not hold N, which is said\n"
    "  --quiet                  print nothing when all went well; problems are still reported\n"
    "  --overwrite              replace pictures that exist already; without it nothing is written when\n"
    "                           an output exists (also one that appears while the batch runs), and an\n"
    "                           input is never replaced; a link at an output's name is replaced itself,\n"
    "                           never written through\n"
    "  --skip-existing          leave the pictures of a batch that exist already as they are and write\n"
    "                           the others: a batch run again finishes what a stopped run left; the\n"
    "                           exit status is 0 once every picture is there\n"
    "  --                       every argument after it is a photo, also one that starts with \"-\"\n"
    "  -h, --help               show this help\n"
    "  --version                show the version\n"
    "\n"
    "Caption of a batch (every option but --caption has a default that reads well on any template):\n"
    "  --caption TEXT           the text written onto every picture (default: none)\n"
    "  --caption-size F         the text's height as a fraction of the template's height, from 0.01\n"
    "                           to 0.5 (default 0.08), so one value suits every template; a text too\n"
    "                           wide for the template is made smaller until it fits\n"
    "  --caption-color C        the text's colour: a name (white, yellow) or #RRGGBB (default white)\n"
    "  --caption-font NAME      an installed font family (default Lato Black)\n"
    "  --caption-position P     top, bottom (centred; the default is bottom) or X,Y: the text's centre\n"
    "                           as fractions of the template's width and height, 0,0 top left, 1,1\n"
    "                           bottom right (kept inside the picture)\n"
    "  --caption-shadow C       the colour of the text's shadow, or none (default black)\n"
    "\n"
    "Example: a yellow caption at the top, two photos per picture, PNG, four at a time:\n"
    "  picjester-render --template frames/duo.jpg -o out/ --per-output 2 --format png --jobs 4 \\\n"
    "      --caption \"Class of 2026\" --caption-color yellow --caption-position top a.jpg b.jpg c.jpg d.jpg\n"
    "\n"
    "Output: the path of each picture written, one a line on standard output; a photo that is skipped\n"
    "(missing, unreadable, or its picture could not be written) on standard error with the reason, and\n"
    "at the end a summary: pictures written, skipped, and the time taken.\n"
    "\n"
    "Exit status: 0 all written, 1 something could not be read or written, 2 the command line was wrong.";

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
    bool facePerHole = false;
    bool overwrite = false;
    bool skipExisting = false;
    QStringList photos;
    pj::BatchCaptionStyle captionStyle;
    bool captionStyled = false;  // a caption option other than the text was given
    int jobs = 0;                // 0: the number of cores
    bool quiet = false;
};

// A number from the command line within [low, high].
bool numberIn(const QString& text, double low, double high, double& into)
{
    bool ok = false;
    into = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(into) && into >= low && into <= high;
}

bool colorOf(const QString& text, QRgb& into)
{
    const QColor color = QColor::fromString(text.trimmed());
    if (!color.isValid())
        return false;
    into = color.rgb();
    return true;
}

// The value after the option at args[i], which then moves past it; false
// when there is none (a missing or empty last argument).
bool takeValue(const QStringList& args, qsizetype& i, QString& into)
{
    if (i + 1 >= args.size() || args[i + 1].isEmpty())
        return false;
    into = args[++i];
    return true;
}

struct ScriptOption {
    bool matched = false;
    QString problem;
};

// The options for scripts: the caption's look, --jobs and --quiet. Takes the
// option at args[i] (and its value) when it is one of them.
ScriptOption parseScriptOption(const QStringList& args, qsizetype& i, Options& o)
{
    const QString& a = args[i];
    ScriptOption r;
    r.matched = true;
    auto value = [&](QString& into) { return takeValue(args, i, into); };
    QString v;
    pj::BatchCaptionStyle& style = o.captionStyle;
    if (a == QLatin1String("--caption-size")) {
        if (!value(v) || !numberIn(v, 0.01, 0.5, style.height))
            r.problem = QStringLiteral("--caption-size takes a fraction of the template's height from 0.01 to 0.5");
        o.captionStyled = true;
    } else if (a == QLatin1String("--caption-color") || a == QLatin1String("--caption-colour")) {
        if (!value(v) || !colorOf(v, style.color))
            r.problem = QStringLiteral("%1 takes a colour name or #RRGGBB").arg(a);
        o.captionStyled = true;
    } else if (a == QLatin1String("--caption-font")) {
        if (!value(v)) {
            r.problem = QStringLiteral("--caption-font needs a font family");
        } else {
            // The family's own spelling, whatever case was typed.
            const QStringList families = QFontDatabase::families();
            const auto found = std::find_if(families.begin(), families.end(), [&](const QString& f) {
                return f.compare(v, Qt::CaseInsensitive) == 0;
            });
            if (found == families.end())
                r.problem = QStringLiteral("the font %1 is not installed (fc-list : family lists the fonts)").arg(v);
            else
                style.font = *found;
        }
        o.captionStyled = true;
    } else if (a == QLatin1String("--caption-position")) {
        o.captionStyled = true;
        if (!value(v)) {
            r.problem = QStringLiteral("--caption-position takes top, bottom or X,Y");
        } else if (v == QLatin1String("top")) {
            style.place = pj::BatchCaptionStyle::Place::Top;
        } else if (v == QLatin1String("bottom")) {
            style.place = pj::BatchCaptionStyle::Place::Bottom;
        } else {
            const QStringList xy = v.split(QLatin1Char(','));
            double x = 0;
            double y = 0;
            if (xy.size() != 2 || !numberIn(xy[0], 0, 1, x) || !numberIn(xy[1], 0, 1, y))
                r.problem = QStringLiteral("--caption-position takes top, bottom or X,Y with fractions from 0 to 1");
            style.place = pj::BatchCaptionStyle::Place::At;
            style.at = QPointF(x, y);
        }
    } else if (a == QLatin1String("--caption-shadow")) {
        o.captionStyled = true;
        if (!value(v))
            r.problem = QStringLiteral("--caption-shadow takes a colour or none");
        else if (v == QLatin1String("none"))
            style.shadow = false;
        else if (!colorOf(v, style.shadowColor))
            r.problem = QStringLiteral("--caption-shadow takes a colour name, #RRGGBB or none");
        else
            style.shadow = true;
    } else if (a == QLatin1String("--jobs") || a == QLatin1String("-j")) {
        double n = 0;
        if (!value(v) || !numberIn(v, 1, 256, n) || n != std::floor(n))
            r.problem = QStringLiteral("--jobs takes a number from 1 to 256");
        o.jobs = int(n);
    } else if (a == QLatin1String("--quiet") || a == QLatin1String("-q")) {
        o.quiet = true;
    } else {
        r.matched = false;
    }
    return r;
}

// The name under which an option taking one value is counted (-o and
// --output are one option); empty for the others.
QString singleValueOption(const QString& a)
{
    if (a == QLatin1String("-o") || a == QLatin1String("--output"))
        return QStringLiteral("-o");
    if (a == QLatin1String("-j") || a == QLatin1String("--jobs"))
        return QStringLiteral("--jobs");
    if (a == QLatin1String("--caption-color") || a == QLatin1String("--caption-colour"))
        return QStringLiteral("--caption-color");
    static const QStringList once{QStringLiteral("--template"), QStringLiteral("--masks"),
                                  QStringLiteral("--caption"),  QStringLiteral("--format"),
                                  QStringLiteral("--quality"),  QStringLiteral("--per-output"),
                                  QStringLiteral("--caption-size"), QStringLiteral("--caption-font"),
                                  QStringLiteral("--caption-position"), QStringLiteral("--caption-shadow")};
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
        auto next = [&](QString& into) { return takeValue(args, i, into); };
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
        } else if (a == QLatin1String("--face-per-hole")) {
            o.facePerHole = true;
        } else if (a == QLatin1String("--overwrite")) {
            o.overwrite = true;
        } else if (a == QLatin1String("--skip-existing")) {
            o.skipExisting = true;
        } else if (const ScriptOption script = parseScriptOption(args, i, o); script.matched) {
            if (!script.problem.isEmpty())
                return script.problem;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            o.photos.append(a);
        }
    }
    if (o.output.isEmpty())
        return QStringLiteral("-o is missing");
    if (o.overwrite && o.skipExisting)
        return QStringLiteral("give either --overwrite or --skip-existing");
    if (o.templatePath.isEmpty()) {
        if (o.photos.size() != 1)
            return QStringLiteral("give one composition file, or --template with photos");
        if (perOutput || !o.caption.isEmpty() || !o.masks.isEmpty() || !o.faceFit || o.facePerHole ||
            o.captionStyled || o.jobs || o.skipExisting)
            return QStringLiteral("--masks, --per-output, --caption, its look, --jobs, --no-face-fit, "
                                  "--face-per-hole and --skip-existing belong to --template");
        o.composition = o.photos.takeFirst();
        if (typeOfExtension(QFileInfo(o.output).suffix()) == 0)
            return QStringLiteral("the output %1 must end in .jpg, .png, .bmp, .tif or .gif").arg(o.output);
    } else if (o.photos.isEmpty()) {
        return QStringLiteral("no photos given");
    } else if (o.facePerHole && !o.faceFit) {
        return QStringLiteral("--face-per-hole places faces and cannot go with --no-face-fit");
    } else if (o.facePerHole && o.perOutput != 1) {
        return QStringLiteral("--face-per-hole puts one photo into every hole and cannot go with --per-output");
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
    // Decided again as the picture is put in place: a file or link that
    // appeared at the name meanwhile is neither replaced without --overwrite
    // nor written through.
    const pj::SaveResult saved = pj::SaveComposition(
        *composition.state, composition.captions, o.output, typeOfExtension(QFileInfo(o.output).suffix()), o.quality,
        pj::TemplateUse::Keep, pj::WriteRule{.followLinks = false, .replaceExisting = o.overwrite});
    if (saved.alreadyExisted) {
        printLine(stderr,
                  QStringLiteral("picjester-render: %1 exists; give --overwrite to replace it").arg(shown(o.output)));
        return 1;
    }
    if (!saved.ok()) {
        printLine(stderr, QStringLiteral("picjester-render: %1 could not be written (%2)")
                              .arg(shown(o.output), saved.reason.isEmpty() ? pj::imaging::statusText(saved.status)
                                                                           : saved.reason));
        return 1;
    }
    if (!o.quiet)
        printLine(stdout, QDir::toNativeSeparators(o.output));
    return read.message.isEmpty() ? 0 : 1;
}

// What a batch tells a script: each picture written, one path a line on
// standard output; each photo skipped, with why, on standard error; and at
// the end a summary of both and the time taken.
class BatchReport {
public:
    explicit BatchReport(bool quiet) : quiet_(quiet) { clock_.start(); }

    // The jobs whose photos all exist; the others are reported as skipped
    // here, as missing rather than as pictures that cannot be read.
    std::vector<pj::BatchJob> takeMissing(std::vector<pj::BatchJob> jobs)
    {
        std::vector<pj::BatchJob> present;
        for (pj::BatchJob& job : jobs) {
            const auto missing = std::find_if(job.photos.begin(), job.photos.end(),
                                              [](const QString& p) { return !QFileInfo::exists(p); });
            if (missing == job.photos.end()) {
                present.push_back(std::move(job));
                continue;
            }
            // A name that is not UTF-8 is not missing but cannot be named.
            if (!missing->contains(QChar::ReplacementCharacter))
                ++missing_;
            skip(job, pj::UnreadablePictureText(*missing, pj::imaging::Status::FileNotFound));
        }
        return present;
    }

    // Pictures a run before wrote: neither written again nor skipped.
    void kept(int count) { kept_ += count; }

    void done(const pj::BatchJob& job, const pj::BatchOutcome& outcome)
    {
        if (!outcome.ok) {
            skip(job, outcome.message);
            return;
        }
        ++written_;
        if (!quiet_)
            printLine(stdout, QDir::toNativeSeparators(job.output));
    }

    // The summary; the exit status.
    int finish() const
    {
        const int skipped = int(skipped_.size());
        if (quiet_ && skipped == 0)
            return 0;
        QString line = QStringLiteral("picjester-render: %1 written, %2 skipped").arg(written_).arg(skipped);
        if (missing_ > 0)
            line += QStringLiteral(" (%1 missing)").arg(missing_);
        if (kept_ > 0)
            line += QStringLiteral(", %1 there already").arg(kept_);
        line += QStringLiteral(", %1 s").arg(double(clock_.elapsed()) / 1000.0, 0, 'f', 1);
        printLine(stderr, line);
        for (const QString& why : skipped_)
            printLine(stderr, QStringLiteral("  skipped %1").arg(why));
        return skipped == 0 ? 0 : 1;
    }

private:
    void skip(const pj::BatchJob& job, const QString& why)
    {
        const QString entry = QStringLiteral("%1: %2").arg(QFileInfo(job.photos.first()).fileName(), why);
        skipped_.append(entry);
        printLine(stderr, QStringLiteral("picjester-render: skipped %1").arg(entry));
    }

    bool quiet_;
    QElapsedTimer clock_;
    int written_ = 0;
    int missing_ = 0;
    int kept_ = 0;
    QStringList skipped_;
};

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
        job.replaceExisting = o.overwrite;
        job.faces = o.facePerHole ? pj::BatchFaces::OnePerHole : pj::BatchFaces::Largest;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// A batch of many jobs makes the same camera-sized buffers for every job
// (the output, a photo, the hole areas). Taken from the heap and kept there
// when freed, the next job reuses their pages; mapped afresh each time,
// every page faults in again, about a third of a batch's time. A single job
// has nothing to reuse and keeps the smaller peak of giving them back.
void keepBuffersForReuse()
{
#if defined(M_MMAP_MAX) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#endif
}

int renderBatch(const Options& o)
{
    if (o.photos.size() > qsizetype(std::max(1, o.perOutput)))
        keepBuffersForReuse();
    // Unpacking the face detector takes a good part of a second: it is done
    // beside the template's decoding, not before the first photo's search.
    std::future<void> detector;
    if (o.faceFit)
        detector = std::async(std::launch::async, pj::WarmUpFaceDetector);
    pj::BatchTemplate tmpl = pj::LoadBatchTemplate(o.templatePath, o.masks, pj::BatchMasks::ForRenderingOnly);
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

    const pj::BatchCaption caption(o.caption, o.captionStyle);
    if (const QString problem = pj::BatchCaptionProblem(caption, tmpl.picture.size()); !problem.isEmpty())
        printLine(stderr, QStringLiteral("picjester-render: note: %1").arg(problem));

    // Names come from the photos' file names alone (and their order, for a
    // name met twice), so a run again, or GNU parallel's share of a batch,
    // names each picture as the whole batch run at once does.
    std::vector<pj::BatchJob> jobs = nameBatchOutputs(o);
    // Nothing is written when any output would replace an input or, without
    // --overwrite, an existing file: a batch half done that way is worse.
    QStringList inputs = o.photos;
    inputs << o.templatePath << pj::MaskContainerPath(tmpl.maskBase);
    const std::vector<pj::FileId> inputIds = fileIdsOf(inputs);
    int keptCount = 0;
    if (o.skipExisting) {
        // A picture is written whole or not at all (beside its place, then
        // renamed), so one that exists is one a run before finished. A
        // link in its place is no picture of ours: it goes the usual way.
        const auto before = jobs.size();
        std::erase_if(jobs, [&](const pj::BatchJob& job) {
            const std::optional<pj::FileId> id = pj::FileIdOf(job.output);
            return id && std::find(inputIds.begin(), inputIds.end(), *id) == inputIds.end()
                   && !QFileInfo(job.output).isSymLink() && pj::IsRegularFile(job.output);
        });
        keptCount = int(before - jobs.size());
    }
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

    BatchReport report(o.quiet);
    report.kept(keptCount);
    const std::vector<pj::BatchJob> present = report.takeMissing(jobs);
    const int wanted = o.jobs > 0 ? o.jobs : std::max(1, QThread::idealThreadCount());
    // Each job holds its own camera-sized pictures: more at a time than the
    // memory holds would end in the kernel killing the batch.
    const qint64 available = pj::AvailableMemoryBytes();
    const int jobsAtOnce = pj::JobsWithinMemory(wanted, tmpl.picture.size(), available);
    if (jobsAtOnce < wanted && o.jobs > 0)
        printLine(stderr, QStringLiteral("picjester-render: note: --jobs %1 lowered to %2: each picture needs about %3 MB "
                                         "and %4 MB of memory are available")
                              .arg(wanted)
                              .arg(jobsAtOnce)
                              .arg(pj::BatchJobMemoryBytes(tmpl.picture.size()) >> 20)
                              .arg(available >> 20));
    // The template is not needed after the batch: a single job draws onto it.
    pj::RunBatch(std::move(tmpl), present, caption, type, o.quality, jobsAtOnce,
                 [&](int index, const pj::BatchOutcome& outcome) { report.done(present[size_t(index)], outcome); },
                 o.faceFit ? pj::FaceFitMode::On : pj::FaceFitMode::Off);
    return report.finish();
}

// The toolkit's own notes (a runtime folder it had to pick, a font it fell
// back from) would mix with the progress lines; only its errors are shown.
void quietToolkit(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        printLine(stderr, message);
}

// --help or --version anywhere before a "--" answer alone; -1 when neither
// was asked for.
int helpOrVersion(const QStringList& args)
{
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::puts(kUsage);
            std::puts("");
            std::puts(kHelp);
            return 0;
        }
        if (a == QLatin1String("--version")) {
            std::puts("picjester-render " PJ_VERSION);
            return 0;
        }
    }
    return -1;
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
    if (const int rc = helpOrVersion(args); rc >= 0)
        return rc;
    Options options;
    if (const QString problem = parse(args, options); !problem.isEmpty())
        return usage(problem);
    const int rc = options.composition.isEmpty() ? renderBatch(options) : renderComposition(options);
    pj::imaging::shutdown();
    return rc;
}
