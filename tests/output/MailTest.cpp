// The mail request turned into a message and into the mail program's
// arguments: recipients, subject and body only when set, attachments up to
// the first gap, and the launcher's failure.

#include "output/Mail.h"
#include "output/PrintLayout.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace pj {
namespace {

// Builds a MailRequest by passing each name/value pair to setValue in order. Names are read as
// Latin-1 and values as UTF-8, so "Grüße" survives.
MailRequest request(std::initializer_list<std::pair<const char*, const char*>> values)
{
    MailRequest r;
    for (const auto& [name, value] : values)
        r.setValue(QString::fromLatin1(name), QString::fromUtf8(value));
    return r;
}

// One request, paired with the exact argument list the mail program must get for it.
struct ArgumentCase {
    const char* name;
    MailRequest request;
    QStringList arguments;
};

class MailArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(MailArguments, FollowTheRequest)
{
    // Builds the message first and then its argument list; the comparison covers order as well as
    // content.
    EXPECT_EQ(MailProgramArguments(BuildMailMessage(GetParam().request)), GetParam().arguments);
}

// Every argument list starts with this option, even for an empty request.
const QString kUtf8 = QStringLiteral("--utf8");

// Order in the expected lists: --utf8, --subject, --body, one --attach per attachment, then --to
// last. An empty To or Body gives no option. Attachments are read from Attachment0 upward and stop
// at the first missing index. Shell characters and option-like addresses pass unchanged as
// separate arguments.
INSTANTIATE_TEST_SUITE_P(
    Requests, MailArguments,
    ::testing::Values(
        ArgumentCase{"TheButtonsRequest",
                     request({{"To", ""}, {"Subject", "https://www.picjester.org/"}, {"Body", ""},
                              {"Attachment0", "/opt/pj/Temp/MyPhoto.jpg"}}),
                     {kUtf8, "--subject", "https://www.picjester.org/", "--attach", "/opt/pj/Temp/MyPhoto.jpg"}},
        ArgumentCase{"EverythingSet",
                     request({{"To", "ann@example.org"}, {"Subject", "Grüße"}, {"Body", "see attached"},
                              {"Attachment0", "/a.jpg"}, {"Attachment1", "/b c.png"}}),
                     {kUtf8, "--subject", "Grüße", "--body", "see attached", "--attach", "/a.jpg", "--attach",
                      "/b c.png", "--to", "ann@example.org"}},
        ArgumentCase{"AttachmentsAfterAGapAreIgnored",
                     request({{"Attachment0", "/first.jpg"}, {"Attachment2", "/third.jpg"}}),
                     {kUtf8, "--attach", "/first.jpg"}},
        ArgumentCase{"NoFirstAttachmentMeansNone", request({{"Attachment1", "/second.jpg"}}), {kUtf8}},
        ArgumentCase{"ARecipientLikeAnOptionStaysAnAddress", request({{"To", "--help"}}), {kUtf8, "--to", "--help"}},
        ArgumentCase{"ShellCharactersPassAsTheyAre",
                     request({{"Subject", "$(rm -rf ~); `x` | y"}, {"Attachment0", "/tmp/it's \"here\".jpg"}}),
                     {kUtf8, "--subject", "$(rm -rf ~); `x` | y", "--attach", "/tmp/it's \"here\".jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailMessage, EmptyToGivesNoRecipientAndLaterValuesReplaceEarlierOnes)
{
    MailRequest r = request({{"To", "x@y.z"}, {"Subject", "one"}});
    r.setValue(QStringLiteral("To"), QString());
    r.setValue(QStringLiteral("Subject"), QStringLiteral("two"));
    const MailMessage m = BuildMailMessage(r);
    EXPECT_TRUE(m.recipient.isEmpty());
    EXPECT_EQ(m.subject, QStringLiteral("two"));
    EXPECT_TRUE(r.value(QStringLiteral("Never set")).isEmpty());
}

TEST(MailMessage, AttachmentFileNameIsTheTextAfterTheLastSeparator)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/opt/pj/Temp/MyPhoto.jpg", "MyPhoto.jpg"},
                 {"C:\\pj\\Temp\\MyPhoto.jpg", "MyPhoto.jpg"},
                 {"C:MyPhoto.jpg", "MyPhoto.jpg"},
                 {"MyPhoto.jpg", "MyPhoto.jpg"},
                 {"/folder/", ""}};
    // The name is the text after the last '/', '\' or ':', so "/folder/" gives an empty name.
    for (const auto& c : cases)
        EXPECT_EQ(AttachmentFileName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
    const MailMessage m = BuildMailMessage(request({{"Attachment0", "photo.jpg"}}));
    ASSERT_EQ(m.attachments.size(), 1);
    // A path with no separator serves unchanged as both the attachment's path and its name.
    EXPECT_EQ(m.attachments[0], (MailAttachment{QStringLiteral("photo.jpg"), QStringLiteral("photo.jpg")}));
}

TEST(MailSending, TheLauncherGetsTheMailProgramAndItsResultIsPassedOn)
{
    QString program;
    QStringList args;
    // Launcher that records the program and arguments it gets and reports success; its error
    // pointer is left untouched.
    const auto record = [&](const QString& p, const QStringList& a, QString*) {
        program = p;
        args = a;
        return true;
    };
    EXPECT_TRUE(SendMailWithAttachments(request({{"Subject", "s"}}), record));
    EXPECT_EQ(program, QStringLiteral("xdg-email"));
    EXPECT_EQ(args, (QStringList{kUtf8, "--subject", "s"}));

    QString error;
    // Launcher that fails and writes its reason through the error pointer; SendMailWithAttachments
    // must hand that reason back to its caller.
    const auto refuse = [](const QString&, const QStringList&, QString* e) {
        *e = QStringLiteral("no such program");
        return false;
    };
    EXPECT_FALSE(SendMailWithAttachments(request({}), refuse, &error));
    EXPECT_EQ(error, QStringLiteral("no such program"));
}

TEST(MailSending, StartingAProgramThatDoesNotExistFailsWithAReason)
{
    // The temporary directory is empty, so the program path names no existing file.
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(StartDetached(dir.filePath(QStringLiteral("no-such-mailer")), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// --- Print geometry ---------------------------------------------------------

TEST(PrintLayout, ThePrintedSizeFollowsTheStoredResolution)
{
    const struct {
        const char* name;
        QSize pixels;
        int dpmX, dpmY;
        int printerDpi;
        QRect expected;
    } cases[] = {
        {"SameResolution", {300, 200}, 3937, 3937, 100, {0, 0, 300, 200}},
        {"PrinterFinerThanFile", {300, 200}, 3937, 3937, 1200, {0, 0, 3600, 2400}},
        {"NoStoredResolutionCountsAs96", {96, 48}, 0, 0, 600, {0, 0, 600, 300}},
        {"DifferentAxes", {100, 100}, 3937, 7874, 200, {0, 0, 200, 100}},
        {"EmptyPicture", {0, 10}, 3937, 3937, 600, {}},
    };
    // Size is pixels divided by the file's dots per inch, times the printer's dpi; 3937 dots per
    // metre is about 100 dpi. So 300 px prints 3 inches, which is 3600 dots at 1200 dpi. A zero
    // stored resolution counts as 96 dpi: 96 px gives 600 dots at 600 dpi. A zero dimension gives
    // an empty rect.
    for (const auto& c : cases)
        EXPECT_EQ(UnscaledPrintRect(c.pixels, c.dpmX, c.dpmY, c.printerDpi, c.printerDpi), c.expected) << c.name;
}

// A picture that fits the printable area prints unscaled; one that does not
// is scaled down to it with its aspect kept, never up.
TEST(PrintLayout, APictureLargerThanThePrintableAreaIsScaledDownToFit)
{
    const struct {
        const char* name;
        QSize pixels;
        int dpm;
        QSize printable;
        QRect expected;
        bool fits;
    } cases[] = {
        {"FitsUnscaled", {300, 200}, 3937, {827, 1169}, {0, 0, 300, 200}, true},
        {"ExactlyTheArea", {827, 1169}, 3937, {827, 1169}, {0, 0, 827, 1169}, true},
        {"TooWide", {2000, 1400}, 3937, {827, 1169}, {0, 0, 827, 579}, false},
        {"TooTall", {1000, 3000}, 3937, {827, 1169}, {0, 0, 390, 1169}, false},
        {"LandscapePage", {2000, 1400}, 3937, {1169, 827}, {0, 0, 1169, 818}, false},
        {"OnePixelOver", {828, 100}, 3937, {827, 1169}, {0, 0, 827, 100}, false},
        {"At96DpiByDefault", {1000, 500}, 0, {1000, 1000}, {0, 0, 1000, 500}, false},
        {"NoPrintableArea", {100, 100}, 3937, {0, 0}, {}, false},
    };
    // At a 100 dpi printer, 3937 dpm maps pixels about 1:1, and the smaller axis scale wins.
    // TooWide: 827/2000 scales 1400 to 578.9, giving 579. TooTall: 1169/3000 scales 1000 to 389.7,
    // giving 390. At96DpiByDefault: 1000 px at 96 dpi prints 1041.7 dots, wider than 1000, so it
    // is scaled to 1000 x 500 and does not fit.
    for (const auto& c : cases) {
        const QRect r = FittedPrintRect(c.pixels, c.dpm, c.dpm, 100, 100, c.printable);
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_EQ(FitsUnscaled(c.pixels, c.dpm, c.dpm, 100, 100, c.printable), c.fits) << c.name;
        // Any non-empty result must stay inside the printable area.
        if (!r.isEmpty()) {
            EXPECT_LE(r.width(), c.printable.width()) << c.name;
            EXPECT_LE(r.height(), c.printable.height()) << c.name;
        }
    }
}

TEST(PrintLayout, TemporaryFilesLieInTheTempFolder)
{
    // Both temporary files go under the Temp folder of the given base path.
    EXPECT_EQ(PrintTempPath(QStringLiteral("/opt/pj")), QStringLiteral("/opt/pj/Temp/Print.bmp"));
    EXPECT_EQ(MailTempPath(QStringLiteral("/opt/pj")), QStringLiteral("/opt/pj/Temp/MyPhoto.jpg"));
}

}  // namespace
}  // namespace pj
