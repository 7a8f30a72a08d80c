// Runs the built picjester-pjt and picjester-check as a user would.

#include "ContainerBytes.h"
#include "FramePicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <unistd.h>
#include <optional>

namespace pj {
namespace {

using test::containerBytes;
using test::le32;
using test::readFile;
using test::writeFile;

// Outcome of one tool run. When the process timed out or did not exit normally, exitCode stays -1
// and errLines holds a single marker line instead of the tool's stderr.
struct RunResult {
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

// Starts the program, waits up to 60 seconds, and collects its exit code, stdout and stderr lines.
// The tests compare stdout as whole text and stderr line by line.
RunResult run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    RunResult result;
    // A hang or a crash is killed and reaped here, so no child process outlives the test. The
    // marker line makes later errLines checks fail visibly instead of passing on empty output.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        result.errLines << QStringLiteral("<did not finish normally>");
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Empty pieces are skipped, so a message that ends in a newline counts as one line. The
    // failure tests rely on this when they assert exactly one error line.
    result.errLines = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

// Runs the tool whose path the build passes in as PJ_PJT_TOOL. check below does the same with
// PJ_CHECK_TOOL.
RunResult pjt(const QStringList& arguments)
{
    return run(QStringLiteral(PJ_PJT_TOOL), arguments);
}

RunResult check(const QStringList& arguments)
{
    return run(QStringLiteral(PJ_CHECK_TOOL), arguments);
}

// Fixture that gives each test a fresh temporary directory, removed with the fixture, so files
// written by one test never reach another.
class ToolFiles : public ::testing::Test {
protected:
    // Joins a name onto the temporary directory, including subpaths such as "out/mask1.png".
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// --- picjester-pjt -------------------------------------------------------

TEST_F(ToolFiles, InfoListsRecordsWithTheirPictureSizes)
{
    const QByteArray mask1 = test::maskPng(64, 48, QRect(1, 1, 9, 9));
    const QByteArray mask3 = test::maskPng(64, 48, QRect(20, 20, 9, 9));
    // Three records with an empty middle one, and a count byte of 200 that differs from the record
    // count. info reports both: 3 records and "count byte 200".
    ASSERT_TRUE(writeFile(path("c.pjt"), containerBytes({mask1, QByteArray(), mask3}, 200)));

    const RunResult r = pjt({"info", path("c.pjt")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();
    const QString expected = QStringLiteral(
                                 "records: 3 (count byte 200)\n"
                                 "record 1: %1 bytes, PNG 64x48\n"
                                 "record 2: 0 bytes\n"
                                 "record 3: %2 bytes, PNG 64x48\n")
                                 .arg(mask1.size())
                                 .arg(mask3.size());
    EXPECT_EQ(r.out.toStdString(), expected.toStdString());
}

TEST_F(ToolFiles, InfoTellsARecordThatIsNotAPicture)
{
    // The only record is 10 bytes of text. info still exits 0, giving its size and "not a PNG"
    // instead of failing.
    ASSERT_TRUE(writeFile(path("c.pjt"), containerBytes({QByteArray("plain text")})));
    const RunResult r = pjt({"info", path("c.pjt")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.toStdString(), "records: 1\nrecord 1: 10 bytes, not a PNG\n");
}

TEST_F(ToolFiles, PackWritesTheLayoutAndUnpackGivesTheFilesBack)
{
    const QByteArray mask1 = test::maskPng(30, 20, QRect(1, 1, 5, 5));
    const QByteArray mask3 = test::maskPng(30, 20, QRect(10, 10, 5, 5));
    ASSERT_TRUE(writeFile(path("m1.png"), mask1));
    ASSERT_TRUE(writeFile(path("m3.png"), mask3));

    // An empty second mask keeps the third in hole 3.
    RunResult r = pjt({"pack", path("c.pjt"), path("m1.png"), QString(), path("m3.png")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    // pack's output must equal containerBytes byte for byte, including the zero-length record
    // between the two masks.
    EXPECT_TRUE(readFile(path("c.pjt")) == containerBytes({mask1, QByteArray(), mask3}));

    r = pjt({"unpack", path("c.pjt"), path("out")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    EXPECT_TRUE(readFile(path("out/mask1.png")) == mask1);
    // The empty record still gets a file, mask2.png, of zero bytes, so record numbers and file
    // names stay aligned.
    EXPECT_EQ(readFile(path("out/mask2.png")).size(), 0);
    EXPECT_TRUE(readFile(path("out/mask3.png")) == mask3);
}

TEST_F(ToolFiles, UnpackWritesOneFilePerRecordOnly)
{
    ASSERT_TRUE(writeFile(path("c.pjt"), containerBytes({test::maskPng(8, 8, QRect(1, 1, 2, 2))})));
    const RunResult r = pjt({"unpack", path("c.pjt"), path("out")});
    ASSERT_EQ(r.exitCode, 0);
    // With one record, only mask1.png appears; unpack creates no files for holes past the records
    // the container has.
    EXPECT_EQ(test::filesIn(path("out")), QStringList{"mask1.png"});
}

// One refused pjt run: the subcommand, and the bytes written as c.pjt beforehand.
struct FailureCase {
    const char* name;
    const char* command;
    QByteArray container;  // written as c.pjt; empty: no container file
};

class ToolFailure : public ToolFiles, public ::testing::WithParamInterface<FailureCase> {};

// Every fault must give exit code 1, exactly one stderr line prefixed with the tool's name, no out
// directory and an unchanged container.
TEST_P(ToolFailure, ExitsOneWithOneLineAndWritesNothing)
{
    const FailureCase& c = GetParam();
    const bool hasContainer = !c.container.isEmpty();
    if (hasContainer) {
        ASSERT_TRUE(writeFile(path("c.pjt"), c.container));
    }

    const QString command = QString::fromLatin1(c.command);
    // Arguments are completed per command. unpack gets an output directory. pack gets a real mask
    // followed by a mask file that is never created, so pack fails on the second mask.
    QStringList arguments{command, path("c.pjt")};
    if (command == QLatin1String("unpack"))
        arguments << path("out");
    else if (command == QLatin1String("pack"))
        arguments << path("m1.png") << path("missing.png");
    if (command == QLatin1String("pack")) {
        ASSERT_TRUE(writeFile(path("m1.png"), test::maskPng(8, 8, QRect(1, 1, 2, 2))));
    }

    const RunResult r = pjt(arguments);
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join('\n').toStdString();
    EXPECT_TRUE(r.errLines[0].startsWith(QLatin1String("picjester-pjt: "))) << r.errLines[0].toStdString();
    // This is checked for every command, so info and pack must not create the directory either.
    EXPECT_FALSE(QFileInfo::exists(path("out"))) << "unpack wrote files for a container it refused";
    if (hasContainer) {
        EXPECT_TRUE(readFile(path("c.pjt")) == c.container) << "the container was changed";
    }
}

// As these byte strings lay a container out, each record is a 32-bit little-endian length followed
// by its bytes, and one final byte holds the count. Each case breaks this layout: a length of 5000
// with only 20 bytes behind it, a length of -1, a count of 3 over one record, or a second record
// that claims 90 bytes but holds 2.
INSTANTIATE_TEST_SUITE_P(
    Faults, ToolFailure,
    ::testing::Values(
        FailureCase{"info_length_past_the_end", "info", le32(5000) + QByteArray(20, 'x') + char(1)},
        FailureCase{"info_count_claims_missing_records", "info", containerBytes({QByteArray("abc")}, 3)},
        FailureCase{"info_no_container", "info", QByteArray()},
        FailureCase{"unpack_negative_length", "unpack", le32(-1) + QByteArray(20, 'x') + char(1)},
        FailureCase{"unpack_second_record_cut", "unpack", le32(3) + "abc" + le32(90) + "de" + char(2)},
        FailureCase{"unpack_no_container", "unpack", QByteArray()},
        FailureCase{"pack_missing_mask_keeps_container", "pack", containerBytes({QByteArray("old")})}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Each parameter is a full argument list that pjt must reject as misuse.
class ToolUsage : public ToolFiles, public ::testing::WithParamInterface<std::vector<const char*>> {};

// Misuse must give exit code 2, usage text as the first stderr line, no stdout and no file in the
// temporary directory.
TEST_P(ToolUsage, WrongArgumentsPrintUsageAndExitTwo)
{
    QStringList arguments;
    for (const char* a : GetParam())
        arguments << QString::fromLatin1(a);
    const RunResult r = pjt(arguments);
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.errLines.isEmpty());
    EXPECT_TRUE(r.errLines[0].startsWith(QLatin1String("usage:")));
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(test::filesIn(dir_.path()).isEmpty());
}

// The lists cover: no arguments, a missing container, an extra argument, an unknown command, pack
// without masks, pack with an empty mask name, pack with four masks, and unpack without a
// directory.
INSTANTIATE_TEST_SUITE_P(Arguments, ToolUsage,
                         ::testing::Values(std::vector<const char*>{}, std::vector<const char*>{"info"},
                                           std::vector<const char*>{"info", "a.pjt", "b"},
                                           std::vector<const char*>{"explode", "a.pjt"},
                                           std::vector<const char*>{"pack", "a.pjt"},
                                           std::vector<const char*>{"pack", "a.pjt", ""},
                                           std::vector<const char*>{"pack", "a.pjt", "1", "2", "3", "4"},
                                           std::vector<const char*>{"unpack", "a.pjt"}));

// The tool's outputs never land on its inputs: a container named like the
// record unpack writes first, a mask that is the container itself (by name,
// by link or by a hard link). Nothing is written, the input stays.
TEST_F(ToolFiles, PjtNeverWritesAnOutputOverAnInput)
{
    const QByteArray mask = test::maskPng(16, 12, QRect(2, 2, 5, 5));
    const QByteArray container = containerBytes({mask, mask});
    ASSERT_TRUE(QDir().mkpath(path("D")));
    struct Case {
        const char* name;
        QStringList arguments;
        QString input;
        QByteArray bytes;
    };
    // D/mask1.png holds a two-record container, so unpacking it into D would write mask1.png over
    // its own input and add mask2.png beside it.
    ASSERT_TRUE(writeFile(path("D/mask1.png"), container));
    ASSERT_TRUE(writeFile(path("M.png"), mask));
    // link.pjt is a symbolic link, and hard.pjt is a second name for the same file made with POSIX
    // link. Only a check on the file itself, not on its path, catches them.
    ASSERT_TRUE(QFile::link(path("M.png"), path("link.pjt")));
    ASSERT_EQ(::link(QFile::encodeName(path("M.png")).constData(), QFile::encodeName(path("hard.pjt")).constData()), 0);
    // The second case reaches the same files through ".." and ".", so comparing path strings alone
    // would not catch it.
    const Case cases[] = {
        {"unpack into itself", {"unpack", path("D/mask1.png"), path("D")}, path("D/mask1.png"), container},
        {"unpack into itself by another name", {"unpack", path("D/../D/mask1.png"), path("D/.")}, path("D/mask1.png"),
         container},
        {"pack over the mask", {"pack", path("M.png"), path("M.png")}, path("M.png"), mask},
        {"pack over the mask by a link", {"pack", path("link.pjt"), path("M.png")}, path("M.png"), mask},
        {"pack over the mask by a hard link", {"pack", path("hard.pjt"), path("M.png")}, path("M.png"), mask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = pjt(c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join('\n').toStdString();
        EXPECT_TRUE(r.errLines[0].contains(QLatin1String("is the container itself"))) << r.errLines[0].toStdString();
        EXPECT_TRUE(readFile(c.input) == c.bytes) << "the input was replaced";
    }
    // The container holds two records, so a mask2.png here would show that unpack wrote output
    // despite refusing.
    EXPECT_FALSE(QFileInfo::exists(path("D/mask2.png")));
}

// A record's length is checked against the file, and what it holds from its
// header: a sparse container whose record claims 2 GB is never read whole
// (run under a 1 GB address-space limit, a copy of the record cannot be
// made at all).
TEST_F(ToolFiles, ASparseContainerIsJudgedByItsRecordHeadersOnly)
{
    // check reads t.pjt beside t.jpg as its container, as the expected masks line shows.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(path("t.jpg"), "JPEG"));
    {
        QFile sparse(path("t.pjt"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // The header claims 0x7FFFFFFF bytes, the largest positive 32-bit length. Seeking past
        // them and writing one final byte, the count 1, gives a file of that length that takes
        // almost no disk space where sparse files are supported.
        sparse.write(le32(0x7FFFFFFF));
        ASSERT_TRUE(sparse.seek(4 + qint64(0x7FFFFFFF)));
        sparse.write("\x01", 1);
    }
    // Runs a tool through /bin/sh with ulimit -v 1048576. The value is in kilobytes, so it caps
    // the address space at 1 GiB, below the 2 GiB record. exec replaces the shell with the tool,
    // so the tool's exit code is returned. Each argument is wrapped in single quotes.
    const auto limited = [](const QString& tool, const QStringList& arguments) {
        QStringList quoted;
        for (const QString& a : arguments)
            quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
        return run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -v 1048576; exec '%1' %2")
                                                                          .arg(tool, quoted.join(QLatin1Char(' ')))});
    };
    const RunResult info = limited(QStringLiteral(PJ_PJT_TOOL), {"info", path("t.pjt")});
    EXPECT_EQ(info.exitCode, 0) << info.errLines.join('\n').toStdString();
    // The size printed can only come from the record header, since the record is never read.
    EXPECT_EQ(info.out, QStringLiteral("records: 1\nrecord 1: 2147483647 bytes, not a PNG\n"));

    const RunResult checked = limited(QStringLiteral(PJ_CHECK_TOOL), {path("t.jpg")});
    EXPECT_EQ(checked.exitCode, 0) << checked.errLines.join('\n').toStdString();
    EXPECT_TRUE(checked.out.contains(QLatin1String("masks: 0 of 1 loaded; mask 1 is not a PNG picture\n")))
        << checked.out.toStdString();
}

// A frame whose transparent areas are all too small to be holes says so,
// rather than that a container is missing.
TEST_F(ToolFiles, CheckSaysWhenNoTransparentAreaIsLargeEnoughToBeAHole)
{
    // A 300 x 200 opaque board with single transparent pixels every 6 pixels, starting at (2,2).
    // Each transparent area is one pixel, too small to count as a hole.
    QImage board(300, 200, QImage::Format_ARGB32);
    board.fill(qRgba(30, 60, 90, 255));
    for (int y = 2; y + 2 < board.height(); y += 6)
        for (int x = 2; x + 2 < board.width(); x += 6)
            board.setPixel(x, y, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(board.save(path("board.png")));
    const RunResult r = check({path("board.png")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    // The text after the opening parenthesis is not checked.
    EXPECT_TRUE(r.out.contains(QLatin1String("masks: no container; no area large enough to be a hole (")))
        << r.out.toStdString();
}

// Names are printed with their control and bidirectional characters
// escaped: a file name cannot drive the terminal or reverse the line.
TEST_F(ToolFiles, ToolsEscapeControlCharactersOfNamesTheyPrint)
{
    // The name holds an ESC control character and U+202E, the right-to-left override. No such file
    // exists, so both tools fail with one error line that names it.
    const QString name = path(QStringLiteral("a\x1b[2Jb\u202Etxt.pjt"));
    for (const RunResult& r : {pjt({"info", name}), check({name})}) {
        ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join('\n').toStdString();
        EXPECT_FALSE(r.errLines[0].contains(QChar(0x1b)));
        EXPECT_FALSE(r.errLines[0].contains(QChar(0x202E)));
        EXPECT_TRUE(r.errLines[0].contains(QLatin1String("a\\x1b[2Jb\\u202etxt.pjt"))) << r.errLines[0].toStdString();
    }
}

// --- picjester-check -----------------------------------------------------

struct CheckedHole {
    // True when the tool printed "found yes". When it printed "no", the bounds are the default box
    // the tool reports.
    bool found;
    int right, bottom, left, top;
};

// Parses "hole N: found yes, right R, bottom B, left L, top T".
std::optional<CheckedHole> holeLine(const QString& out, int hole)
{
    // MultilineOption lets ^ and $ match at each line, so the hole line can sit anywhere in the
    // output. Bounds may be negative. Returns nullopt when the line is absent.
    const QRegularExpression re(
        QStringLiteral("^hole %1: found (yes|no), right (-?\\d+), bottom (-?\\d+), left (-?\\d+), top (-?\\d+)$").arg(hole),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(out);
    if (!m.hasMatch())
        return std::nullopt;
    return CheckedHole{m.captured(1) == QLatin1String("yes"), m.captured(2).toInt(), m.captured(3).toInt(),
                       m.captured(4).toInt(), m.captured(5).toInt()};
}

// Parses the "fit:" line into a rectangle. The number pattern accepts signs, decimals and
// exponents such as 1.5e+02. Returns nullopt when the line is absent.
std::optional<QRectF> fitLine(const QString& out)
{
    const QRegularExpression re(QStringLiteral("^fit: x ([-\\d.e+]+), y ([-\\d.e+]+), width ([-\\d.e+]+), height ([-\\d.e+]+)$"),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(out);
    if (!m.hasMatch())
        return std::nullopt;
    return QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble());
}

TEST_F(ToolFiles, CheckPrintsHoleBoundsAndFitOfATemplate)
{
    // 64 x 45, landscape: fitted by width first, then by height because it
    // would be taller than the 528 x 327 canvas.
    QImage picture(64, 45, QImage::Format_RGB32);
    picture.fill(qRgb(40, 120, 200));
    ASSERT_TRUE(picture.save(path("party.png")));
    // Hole 1's rect (5,6,10,12) gives right 5+10-1 = 14 and bottom 6+12-1 = 17. The middle record
    // is empty. Hole 3 spans the bottom 10 rows, 35..44.
    ASSERT_TRUE(writeFile(path("party.pjt"),
                          containerBytes({test::maskPng(64, 45, QRect(5, 6, 10, 12)), QByteArray(),
                                          test::maskPng(64, 45, QRect(0, 35, 64, 10))})));

    const RunResult r = check({path("party.png")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("template: 64x45\n")));
    EXPECT_TRUE(r.out.contains(QLatin1String("masks: loaded\n"))) << r.out.toStdString();

    const auto hole1 = holeLine(r.out, 1), hole2 = holeLine(r.out, 2), hole3 = holeLine(r.out, 3);
    ASSERT_TRUE(hole1 && hole2 && hole3) << r.out.toStdString();
    EXPECT_TRUE(hole1->found);
    EXPECT_EQ((std::array{hole1->right, hole1->bottom, hole1->left, hole1->top}), (std::array{14, 17, 5, 6}));
    // The empty record gives no hole: the 30 %..70 % default box.
    EXPECT_FALSE(hole2->found);
    // 30 % and 70 % of 64 x 45 give 19.2 and 44.8 across and 13.5 and 31.5 down, truncated to 19,
    // 44, 13 and 31.
    EXPECT_EQ((std::array{hole2->right, hole2->bottom, hole2->left, hole2->top}), (std::array{44, 31, 19, 13}));
    EXPECT_TRUE(hole3->found);
    EXPECT_EQ((std::array{hole3->right, hole3->bottom, hole3->left, hole3->top}), (std::array{63, 44, 0, 35}));

    const auto fit = fitLine(r.out);
    ASSERT_TRUE(fit) << r.out.toStdString();
    // Fitted by width, 528/64 = 8.25 would make the template 371.25 tall, more than 327, so height
    // governs. s = 45/327 gives width 64/s ≈ 465.07, and x = (528 - 465.07)/2 ≈ 31.47 centres it
    // at y 0.
    const double s = 45.0 / 327.0;
    EXPECT_NEAR(fit->width(), 64.0 / s, 1e-3);
    EXPECT_NEAR(fit->height(), 327.0, 1e-3);
    EXPECT_NEAR(fit->x(), (528.0 - 64.0 / s) / 2, 1e-3);
    EXPECT_NEAR(fit->y(), 0.0, 1e-3);
    EXPECT_FALSE(QFileInfo::exists(path("party.msk1"))) << "temporary mask files stayed";
}

// A transparent frame without a container: the holes its alpha gives, as the
// window finds them, and nothing written beside it.
TEST_F(ToolFiles, CheckFindsTheHolesOfATransparentFrame)
{
    using test::FramePicture;
    ASSERT_TRUE(FramePicture::make().save(path("frame.png")));
    const RunResult r = check({path("frame.png")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("masks: from the transparent areas (2 found, 2 holes)\n")))
        << r.out.toStdString();
    const auto hole1 = holeLine(r.out, 1), hole2 = holeLine(r.out, 2), hole3 = holeLine(r.out, 3);
    ASSERT_TRUE(hole1 && hole2 && hole3) << r.out.toStdString();
    ASSERT_TRUE(hole1->found && hole2->found);
    EXPECT_FALSE(hole3->found);
    // The expected edges lie half the feather width outside the drawn shapes, with 2 pixels of
    // tolerance for the soft alpha.
    const double f = FramePicture::kFeather / 2;
    EXPECT_NEAR(hole1->left, FramePicture::kEx - FramePicture::kRx - f, 2);
    EXPECT_NEAR(hole1->top, FramePicture::kEy - FramePicture::kRy - f, 2);
    EXPECT_NEAR(hole2->left, FramePicture::roundedRect().left() - f, 2);
    EXPECT_NEAR(hole2->right, FramePicture::roundedRect().right() + f, 2);
    // No container is written beside the frame it was found for.
    EXPECT_FALSE(QFileInfo::exists(path("frame.pjt")));
}

TEST_F(ToolFiles, CheckWithoutContainerFindsNoHoles)
{
    QImage picture(100, 200, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(path("tall.jpg"), "JPEG"));

    const RunResult r = check({path("tall.jpg")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("masks: no container\n")));
    for (int hole = 1; hole <= 3; ++hole) {
        const auto h = holeLine(r.out, hole);
        ASSERT_TRUE(h) << r.out.toStdString();
        EXPECT_FALSE(h->found);
    }
    const auto fit = fitLine(r.out);
    ASSERT_TRUE(fit);
    // 100 x 200 fitted to the canvas height 327 gives width 163.5, centred at x = 182.25.
    EXPECT_NEAR(fit->height(), 327.0, 1e-3);
    EXPECT_NEAR(fit->width(), 163.5, 1e-3);
    EXPECT_NEAR(fit->x(), (528.0 - 163.5) / 2, 1e-3);
}

TEST_F(ToolFiles, CheckOfAPictureThatDoesNotDecodeExitsOne)
{
    // The bytes begin like a PNG but do not decode. check must exit 1 with one error line naming
    // the file and print nothing to stdout.
    ASSERT_TRUE(writeFile(path("broken.png"), QByteArray("\x89PNG not really")));
    const RunResult r = check({path("broken.png")});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join('\n').toStdString();
    EXPECT_TRUE(r.errLines[0].contains(path("broken.png")));
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(ToolFiles, CheckWithoutArgumentsExitsTwo)
{
    // Calling check with no arguments is misuse and exits 2, like pjt's usage errors.
    EXPECT_EQ(check({}).exitCode, 2);
}

// "loaded" is said only of masks that were decoded; a record is judged from
// its header and length before it is read. A mask larger than the template
// is decoded only as far as it is drawn (its corner), and loads.
TEST_F(ToolFiles, CheckSaysLoadedOnlyForMasksItDecoded)
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(path("t.png")));
    const QByteArray small = test::maskPng(20, 15, QRect(2, 2, 5, 5));
    struct Case {
        const char* name;
        std::vector<QByteArray> records;
        const char* line;
        bool hole1;
    };
    // Cases: 400 bytes of text; a 20 x 15 mask with 3 MiB appended; a good mask followed by a bad
    // one, where only the count of decoded masks grows; a 1000 x 900 mask over the 200 x 150
    // template; and one good mask.
    const Case cases[] = {
        {"not a picture", {QByteArray(400, 'x')}, "masks: 0 of 1 loaded; mask 1 is not a PNG picture\n", false},
        {"longer than its picture can need", {small + QByteArray(3 * 1024 * 1024, 'x')},
         "masks: 0 of 1 loaded; mask 1 holds more bytes than a 20 x 15 picture can need\n", false},
        {"second of two", {test::maskPng(200, 150, QRect(10, 10, 50, 50)), QByteArray(100, 'y')},
         "masks: 1 of 2 loaded; mask 2 is not a PNG picture\n", true},
        {"larger than the template", {test::maskPng(1000, 900, QRect(10, 10, 50, 50))}, "masks: loaded\n", true},
        {"all of them", {test::maskPng(200, 150, QRect(10, 10, 50, 50))}, "masks: loaded\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites t.pjt beside the same t.png template.
        ASSERT_TRUE(writeFile(path("t.pjt"), containerBytes(c.records)));
        const RunResult r = check({path("t.png")});
        EXPECT_EQ(r.exitCode, 0) << r.errLines.join('\n').toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String(c.line))) << r.out.toStdString();
        const auto hole1 = holeLine(r.out, 1);
        ASSERT_TRUE(hole1) << r.out.toStdString();
        EXPECT_EQ(hole1->found, c.hole1);
        if (c.hole1) {
            // Rect (10,10,50,50) gives right and bottom 10+50-1 = 59 whenever hole 1 is found,
            // including for the 1000 x 900 mask.
            EXPECT_EQ((std::array{hole1->right, hole1->bottom, hole1->left, hole1->top}), (std::array{59, 59, 10, 10}));
        }
    }
}

}  // namespace
}  // namespace pj
