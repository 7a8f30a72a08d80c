// The Main page's Print and E-mail buttons in the real window: the print
// menu, the kept printer setup, a print to a PDF file read back with
// poppler, the temporary files, and the mail hand-off's arguments and
// failures.

#include "BoxTemplate.h"
#include "support/BudgetPictures.h"
#include "ProgramFolderFixture.h"
#include "UrlRecorder.h"

#include "imaging/Imaging.h"
#include "output/PrintLayout.h"
#include "shell/app/MainMenu.h"
#include "shell/app/TForm1.h"
#include "shell/app/TSplashForm.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/TextTargets.h"
#include "shell/output/HandOff.h"
#include "shell/output/MailController.h"
#include "shell/output/PrintController.h"
#include "shell/pages/MainPage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/files/SaveDialog.h"
#include "shell/pages/TemplePage.h"

#include <QColorSpace>
#include <QAction>
#include <QDialogButtonBox>
#include <QImageReader>
#include <QPrintDialog>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace pj {
namespace {

using test::MessageBoxCatcher;

// 3937 dots per meter is 100 dpi (100 / 0.0254 ≈ 3937), so each pixel prints as 1/100 inch.
constexpr int kDotsPerMeterAt100Dpi = 3937;

// A picture with four coloured quarters, so that a shift, a scale or a
// mirror shows.
QImage quarters(int w, int h)
{
    // The right and bottom parts take w - w / 2 and h - h / 2, so odd sizes leave no gap. For w =
    // 301, the left part is 150 wide and the right part 151.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 0));
    p.end();
    // With 100 dpi stored, a page rendered at 100 dpi shows the picture pixel for pixel when it
    // prints unscaled.
    img.setDotsPerMeterX(kDotsPerMeterAt100Dpi);
    img.setDotsPerMeterY(kDotsPerMeterAt100Dpi);
    return img;
}

// Each channel may differ by up to 39 levels, which absorbs the edge blending and compression of
// the PDF round trip.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40
        && std::abs(qBlue(a) - qBlue(b)) < 40;
}

// The window has Adjust and Output unlocked and a temporary output folder. The print renderer
// writes `picture` as BMP to whatever path Print asks for, noting each path.
class OutputButtonsTest : public test::ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        // Unlocking lets the output buttons act without building a composition through the pages.
        window->mainPage().unlockAdjustAndOutput();
        window->show();
        ASSERT_TRUE(out.isValid());
        // On a failed save the renderer fills in the error text and returns false, which is the
        // failing-render contract.
        printing().setRenderer([this](const QString& path, QString* error) {
            renderedTo << path;
            if (!picture.save(path, "BMP")) {
                *error = QStringLiteral("cannot write ") + path;
                return false;
            }
            return true;
        });
    }

    PrintController& printing() { return window->printing(); }
    MailController& mailing() { return window->mailing(); }
    // Names resolve inside the temporary folder, which is removed with the fixture.
    QString pdf(const char* name) const { return out.filePath(QString::fromLatin1(name)); }

    // "Print setup" choosing a PDF file, a paper and no margins.
    void setUpPdfPrinter(const QString& file, QPageSize::PageSizeId paper)
    {
        // The setup callback stands in for the user: it chooses a PDF file, the paper and zero
        // margins, and returns true as if OK were pressed. PrintSetup must then keep these
        // choices.
        printing().setSetupDialog([file, paper](QPrinter& p, QWidget*) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(file);
            p.setPageSize(QPageSize(paper));
            p.setPageMargins(QMarginsF(0, 0, 0, 0));
            return true;
        });
        ASSERT_TRUE(printing().PrintSetup());
    }

    // findExecutable returns an empty string when the tool is not on PATH; the tests skip on that.
    static QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

    // The one page of the PDF at 100 dpi.
    static QImage pageAt100Dpi(const QString& file)
    {
        // With -singlefile, pdftoppm writes exactly prefix.png. At 100 dpi, one page pixel is
        // 1/100 inch, matching the picture's stored resolution.
        const QString prefix = file + QStringLiteral(".page");
        QProcess::execute(tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), file, prefix});
        // The result is a null image when the tool wrote nothing, which the callers assert
        // against.
        return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }
    static QString pdfInfo(const QString& file)
    {
        QProcess p;
        p.start(tool("pdfinfo"), {file});
        // pdfinfo gets up to 10 s; its standard output is read after that.
        p.waitForFinished(10000);
        return QString::fromLatin1(p.readAllStandardOutput());
    }

    std::unique_ptr<TForm1> window;
    QTemporaryDir out;
    // 300 x 200 pixels at 100 dpi, that is 3 x 2 inches.
    QImage picture = quarters(300, 200);
    // Every path handed to the renderer, in order.
    QStringList renderedTo;
};

// The Print menu holds a separator, Print..., Print setup and a separator, and the named actions
// are those items. The menu's position is the button's top-right corner in screen coordinates.
TEST_F(OutputButtonsTest, PrintButtonOpensItsMenuAtTheButtonsTopRightCorner)
{
    QMenu* menu = printing().menu();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[0]->isSeparator());
    EXPECT_EQ(items[1]->text(), QStringLiteral("Print..."));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Print setup"));
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(window->controls().action(QStringLiteral("Print1")), items[1]);
    EXPECT_EQ(window->controls().action(QStringLiteral("Printsetup1")), items[2]);

    TMyImage* button = window->controls().button(QStringLiteral("PrintButton"));
    // Window left + page stack left + button left + button width; tops alike.
    const QPoint expected = window->mapToGlobal(QPoint(596 + 56 + button->width(), 74 + 440));
    EXPECT_EQ(printing().menuPosition(), expected);
    ASSERT_TRUE(window->controls().click(QStringLiteral("PrintButton")));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

// Print renders once to /Temp/Print.bmp, prints one page and removes the file afterwards.
TEST_F(OutputButtonsTest, PrintPutsThePictureUnscaledAtTheTopLeftOfOnePageAndRemovesTheTemporaryFile)
{
    if (tool("pdftoppm").isEmpty() || tool("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    setUpPdfPrinter(pdf("one.pdf"), QPageSize::A5);
    QString docName;
    printing().setPrintDialog([&](QPrinter& p, QWidget*) {
        docName = p.docName();
        return true;
    });
    EXPECT_EQ(printing().Print(), PrintController::Outcome::Printed);
    // Exactly one render, to the fixed temporary name.
    EXPECT_EQ(renderedTo, QStringList{path(u"/Temp/Print.bmp")});
    EXPECT_FALSE(QFile::exists(path(u"/Temp/Print.bmp")));

    const QString info = pdfInfo(pdf("one.pdf"));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("GdiplusPrint"))) << info.toStdString();
    const QImage page = pageAt100Dpi(pdf("one.pdf"));
    ASSERT_FALSE(page.isNull());
    // 300 x 200 pixels stored at 100 dpi print as 3 x 2 inches: 300 x 200
    // pixels of a 100 dpi rendering, from the top-left corner.
    EXPECT_TRUE(near(page.pixel(3, 3), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(page.pixel(146, 96), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(page.pixel(154, 3), qRgb(0, 255, 0)));
    EXPECT_TRUE(near(page.pixel(3, 196), qRgb(0, 0, 255)));
    EXPECT_TRUE(near(page.pixel(296, 196), qRgb(255, 255, 0)));
    EXPECT_TRUE(near(page.pixel(304, 100), qRgb(255, 255, 255)));
    EXPECT_TRUE(near(page.pixel(150, 204), qRgb(255, 255, 255)));
    // The A5 page stays portrait because the picture fits on it.
    EXPECT_GT(page.height(), page.width()) << "a picture that fits leaves the page as it was";
}

// A picture larger than the page is scaled down to the printable area with
// its aspect kept, on a page turned to the picture unless the user turned it
// in Print setup; nothing is cut off.
TEST_F(OutputButtonsTest, ALargePictureIsScaledDownToThePageTurnedToIt)
{
    if (tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    // chosen is empty when the user made no orientation choice in setup; landscape is the expected
    // page.
    const struct {
        const char* name;
        QSize pixels;  // at 100 dpi
        std::optional<QPageLayout::Orientation> chosen;
        bool landscape;
    } cases[] = {
        {"wide, page turned", {2000, 1400}, std::nullopt, true},
        {"tall, page kept upright", {1400, 2000}, std::nullopt, false},
        {"wide, user chose portrait", {2000, 1400}, QPageLayout::Portrait, false},
        {"tall, user chose landscape", {1400, 2000}, QPageLayout::Landscape, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so an orientation chosen in an earlier case cannot carry
        // over.
        window.reset();
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        picture = quarters(c.pixels.width(), c.pixels.height());
        printing().setRenderer([this](const QString& path, QString*) { return picture.save(path, "BMP"); });
        const QString file = pdf("big.pdf");
        QFile::remove(file);
        setUpPdfPrinter(file, QPageSize::A4);
        // Two setup runs: first to the opposite orientation, then to the chosen one. The last run
        // is then a real turn, even toward the printer's starting orientation, and
        // orientationChosen must be true.
        if (c.chosen) {
            // The user turns the page in Print setup.
            printing().setSetupDialog([&c](QPrinter& p, QWidget*) {
                p.setPageOrientation(*c.chosen == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait);
                return true;
            });
            ASSERT_TRUE(printing().PrintSetup());
            printing().setSetupDialog([&c](QPrinter& p, QWidget*) {
                p.setPageOrientation(*c.chosen);
                return true;
            });
            ASSERT_TRUE(printing().PrintSetup());
            ASSERT_TRUE(printing().orientationChosen());
        }
        // Portrait stays if the print dialog is never called, which makes a missing call fail the
        // landscape cases.
        QPageLayout::Orientation offered = QPageLayout::Portrait;
        printing().setPrintDialog([&](QPrinter& p, QWidget*) {
            offered = p.pageLayout().orientation();
            return true;
        });
        ASSERT_EQ(printing().Print(), PrintController::Outcome::Printed);
        EXPECT_EQ(offered == QPageLayout::Landscape, c.landscape);
        const QImage page = pageAt100Dpi(file);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.width() > page.height(), c.landscape) << page.width() << "x" << page.height();
        // The picture's box: as wide or as tall as the page, aspect kept.
        const double k = std::min(double(page.width()) / c.pixels.width(), double(page.height()) / c.pixels.height());
        const int w = int(c.pixels.width() * k), h = int(c.pixels.height() * k);
        // The points lie 3 or 4 pixels inside the computed box, so a box that was cut off or
        // shifted shows as a wrong colour.
        EXPECT_TRUE(near(page.pixel(3, 3), qRgb(255, 0, 0)));
        EXPECT_TRUE(near(page.pixel(w - 4, 3), qRgb(0, 255, 0))) << "the right edge is on the page";
        EXPECT_TRUE(near(page.pixel(3, h - 4), qRgb(0, 0, 255))) << "the bottom edge is on the page";
        EXPECT_TRUE(near(page.pixel(w - 4, h - 4), qRgb(255, 255, 0)));
        EXPECT_TRUE(near(page.pixel(w / 2 - 4, h / 2 - 4), qRgb(255, 0, 0))) << "the quarters meet in the middle";
        EXPECT_TRUE(near(page.pixel(w / 2 + 4, h / 2 + 4), qRgb(255, 255, 0)));
        // White is only checked where the page leaves more than 6 pixels beyond the picture.
        if (h + 6 < page.height()) {
            EXPECT_TRUE(near(page.pixel(w / 2, h + 4), qRgb(255, 255, 255))) << "white below the picture";
        }
        if (w + 6 < page.width()) {
            EXPECT_TRUE(near(page.pixel(w + 4, h / 2), qRgb(255, 255, 255))) << "white beside the picture";
        }
    }
}

// The render writes the save dialog's type whatever the name says; the
// print reads it by its content.
TEST_F(OutputButtonsTest, AnyPictureTypeUnderThePrintFilesNameIsPrinted)
{
    if (tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    // Each type is written under the .bmp name; Print must read it by its content and print it
    // unscaled, as in the first print test.
    for (const char* type : {"JPEG", "PNG", "TIFF"}) {
        const QString file = pdf("typed.pdf");
        QFile::remove(file);
        setUpPdfPrinter(file, QPageSize::A5);
        // The renderer ignores the extension and writes `type`.
        printing().setRenderer([this, type](const QString& path, QString*) { return picture.save(path, type); });
        printing().setPrintDialog([](QPrinter&, QWidget*) { return true; });
        ASSERT_EQ(printing().Print(), PrintController::Outcome::Printed) << type;
        const QImage page = pageAt100Dpi(file);
        ASSERT_FALSE(page.isNull()) << type;
        EXPECT_TRUE(near(page.pixel(146, 96), qRgb(255, 0, 0))) << type;
        EXPECT_TRUE(near(page.pixel(296, 196), qRgb(255, 255, 0))) << type;
        EXPECT_TRUE(near(page.pixel(304, 100), qRgb(255, 255, 255))) << type;
    }
}

// Both prints start from the kept A5 setup and the kept file name. A file name changed in the
// print dialog applies only to that print.
TEST_F(OutputButtonsTest, TwoPrintsUseTheOneKeptSetupAndAPrintsOwnChoicesAreNotKept)
{
    if (tool("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    setUpPdfPrinter(pdf("kept.pdf"), QPageSize::A5);
    QList<QPageSize::PageSizeId> offered;
    QStringList files;
    printing().setPrintDialog([&](QPrinter& p, QWidget*) {
        offered << p.pageLayout().pageSize().id();
        files << p.outputFileName();
        // A choice made for this print only.
        p.setOutputFileName(p.outputFileName() + QString::number(offered.size()));
        return true;
    });
    ASSERT_EQ(printing().Print(), PrintController::Outcome::Printed);
    ASSERT_EQ(printing().Print(), PrintController::Outcome::Printed);
    EXPECT_EQ(offered, (QList<QPageSize::PageSizeId>{QPageSize::A5, QPageSize::A5}));
    EXPECT_EQ(files, (QStringList{pdf("kept.pdf"), pdf("kept.pdf")}));
    for (const char* name : {"kept.pdf1", "kept.pdf2"}) {
        const QString info = pdfInfo(pdf(name));
        EXPECT_TRUE(info.contains(QStringLiteral("(A5)"))) << name << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << name;
    }
    EXPECT_FALSE(QFile::exists(path(u"/Temp/Print.bmp")));
}

TEST_F(OutputButtonsTest, CancelledDialogsWriteFailureAndKeepTheEarlierSetup)
{
    // The A5 setup is kept first; the cancelled setup below changes the paper to A3 and must not
    // be kept.
    setUpPdfPrinter(pdf("never.pdf"), QPageSize::A5);
    printing().setSetupDialog([](QPrinter& p, QWidget*) {
        p.setPageSize(QPageSize(QPageSize::A3));
        return false;
    });
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(printing().PrintSetup());
    printing().setPrintDialog([](QPrinter&, QWidget*) { return false; });
    EXPECT_EQ(printing().Print(), PrintController::Outcome::Cancelled);
    // Each cancelled dialog writes one "Failure" line to standard output, so two cancels give two
    // lines.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Failure\nFailure\n");
    EXPECT_EQ(printing().setupRecord().pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_FALSE(QFile::exists(pdf("never.pdf")));
    EXPECT_FALSE(QFile::exists(path(u"/Temp/Print.bmp")));
}

TEST_F(OutputButtonsTest, AMissingTempFolderTellsTheUserAndPrintsNothing)
{
    setUpPdfPrinter(pdf("blank.pdf"), QPageSize::A5);
    bool dialogShown = false;
    printing().setPrintDialog([&](QPrinter&, QWidget*) {
        dialogShown = true;
        return true;
    });
    // With the Temp folder gone, the render to /Temp/Print.bmp cannot be written.
    ASSERT_TRUE(QDir(path(u"/Temp")).removeRecursively());
    MessageBoxCatcher boxes;
    // The failure comes before the print dialog, so nothing reaches the printer or the PDF.
    EXPECT_EQ(printing().Print(), PrintController::Outcome::RenderFailed);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("The picture could not be prepared for printing.")));
    EXPECT_EQ(boxes.icons[0], QMessageBox::Warning);
    EXPECT_FALSE(dialogShown);
    EXPECT_FALSE(QFile::exists(pdf("blank.pdf")));
}

// The print file lies in a folder others may write to: what is read back
// keeps to the decode budget like any picture, and the user is told why not.
TEST_F(OutputButtonsTest, APrintFileThatIsNoReadablePictureOrOverTheBudgetTellsTheUserWhy)
{
    // 12,000 x 9,000 is 108 megapixels, over the 100-megapixel budget. An empty why means only the
    // count of messages is checked.
    const struct {
        const char* name;
        QByteArray bytes;
        QString why;
    } cases[] = {
        {"not a picture", QByteArrayLiteral("not a picture"), QString()},
        {"a picture over 100 megapixels", pj::testing::PngClaiming(QSize(12'000, 9'000)),
         imaging::statusText(imaging::Status::TooLarge)},
        {"an icon, no photo format", pj::testing::IcoHolding(pj::testing::PngClaiming(QSize(16, 16))),
         imaging::statusText(imaging::Status::UnknownImageFormat)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are written raw under the print file's name. The renderer succeeds only if all
        // of them were written, so the failure must come from reading them back.
        printing().setRenderer([&c](const QString& path, QString*) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(c.bytes) == c.bytes.size();
        });
        bool dialogShown = false;
        printing().setPrintDialog([&](QPrinter&, QWidget*) {
            dialogShown = true;
            return true;
        });
        MessageBoxCatcher boxes;
        // The read fails before the print dialog, and the file is still removed.
        EXPECT_EQ(printing().Print(), PrintController::Outcome::ReadFailed);
        ASSERT_EQ(boxes.texts.size(), 1);
        if (!c.why.isEmpty()) {
            EXPECT_TRUE(boxes.texts[0].contains(c.why)) << boxes.texts[0].toStdString();
        }
        EXPECT_FALSE(dialogShown);
        EXPECT_FALSE(QFile::exists(path(u"/Temp/Print.bmp")));
    }
}

// Closes Qt's print dialogs as the user would, noting what they showed.
class PrintDialogCloser {
public:
    // Every 20 ms the timer looks at the active modal widget; the modal dialog's own event loop
    // keeps it firing. On a visible QPrintDialog it notes the title and the OK texts, then accepts
    // or rejects the dialog.
    explicit PrintDialogCloser(bool accept)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, accept] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            // Nothing happens until a print dialog is up and visible.
            if (!dialog || !dialog->isVisible())
                return;
            titles << dialog->windowTitle();
            for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
                if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                    okTexts << ok->text();
            }
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        timer_.start();
    }
    QStringList titles;
    QStringList okTexts;

private:
    // The timer belongs to the object, so the watching ends with the scope that made the closer.
    QTimer timer_;
};

// These are Qt's real dialogs. Accepting Print Setup keeps the PDF file and A5 paper, an accepted
// print dialog prints one A5 page, and a rejected one gives Cancelled with one "Failure" line.
TEST_F(OutputButtonsTest, QtsPrintDialogsKeepTheChosenPdfPrinterAndPrintToIt)
{
    if (tool("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    printing().setSetupDialog(PrintController::runSetupDialog);
    printing().setPrintDialog(PrintController::runPrintDialog);
    // A reference to the controller's kept printer, so the settings made here are what both
    // dialogs open with.
    QPrinter& kept = printing().setupRecord();
    kept.setOutputFormat(QPrinter::PdfFormat);
    kept.setOutputFileName(pdf("dialog.pdf"));
    kept.setPageSize(QPageSize(QPageSize::A5));
    {
        PrintDialogCloser closer(true);
        ASSERT_TRUE(printing().PrintSetup());
        EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Print Setup")});
        EXPECT_EQ(closer.okTexts, QStringList{QStringLiteral("OK")});
    }
    EXPECT_EQ(kept.outputFileName(), pdf("dialog.pdf"));
    {
        PrintDialogCloser closer(true);
        ASSERT_EQ(printing().Print(), PrintController::Outcome::Printed);
        EXPECT_EQ(closer.titles.size(), 1);
    }
    const QString info = pdfInfo(pdf("dialog.pdf"));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A5)"))) << info.toStdString();
    {
        PrintDialogCloser closer(false);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(printing().Print(), PrintController::Outcome::Cancelled);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Failure\n");
    }
}

// --- What the outputs write -------------------------------------------------

// The real window with a composition made through its pages and the real
// full-size renderers behind Print and E-mail.
class OutputFilesTest : public OutputButtonsTest {
protected:
    // Writes a 600 x 300 template with one 150 x 150 hole and a 400 x 300 gradient photo, then
    // builds a window and goes through template, photo and photo OK to Main.
    void SetUp() override
    {
        OutputButtonsTest::SetUp();
        test::WriteBoxTemplate(path(u"/PhotoTemplates/MyTemplate/a.png"), QSize(600, 300), {QRect(100, 75, 150, 150)},
                               QColor(200, 60, 40));
        ASSERT_TRUE(test::PixelGradient(QSize(400, 300)).save(path(u"/PhotoTemplates/MyPhoto/a.png")));
        // The new window replaces the base fixture's, and with it the base's BMP renderer, so
        // Print and E-mail here use the window's own renderers.
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        window->show();
        click("MyImage64");
        static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple))->clickSlot(1);
        click("MyImage5");
        click("MyImage65");
        static_cast<PhotoPage*>(window->navigation().page(PageIndex::Photo))->clickSlot(1);
        click("MyImage14");
        ASSERT_EQ(window->navigation().current(), PageIndex::Main);
    }

    // Fails with the control's name when the click is refused; as a void helper, the assertion
    // returns only from the helper.
    void click(const char* name) { ASSERT_TRUE(window->controls().click(QString::fromLatin1(name))) << name; }
    SaveDialog& saveDialog() { return *window->context().saveDialog; }

    // "Save as" with the dialog answering `typed` under type `type`.
    void saveAs(int type, const QString& typed)
    {
        // The type is set first; the runner returns `typed` as if the user had typed it, and
        // MyImage68 runs the save through the window.
        saveDialog().setTypeIndex(type);
        saveDialog().setRunner([typed](SaveDialog&) { return typed; });
        click("MyImage68");
    }

    static QByteArray formatOf(const QString& file)
    {
        // The format is decided from the content, so a misleading extension cannot pass.
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        return reader.format();
    }
};

// One GIF save does not make the mail attachment a GIF nor posterise the
// print: the attachment is a JPEG at the dialog's quality, the print's
// picture holds exactly the saved composition's pixels.
TEST_F(OutputFilesTest, MailAndPrintDoNotInheritTheLastSavesType)
{
    // Type 3 writes the lossless 600 x 300 reference that the print is compared with.
    saveAs(3, out.filePath(QStringLiteral("reference.png")));
    QImage reference = QImage(out.filePath(QStringLiteral("reference.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), QSize(600, 300));
    // The PNG says sRGB and the print's BMP cannot say anything: the pixels are what must agree.
    ASSERT_EQ(reference.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // The colour space is cleared so that QImage equality compares pixels only.
    reference.setColorSpace(QColorSpace());
    // A GIF save leaves the dialog on type 5, the state the outputs must not inherit.
    saveAs(5, out.filePath(QStringLiteral("once.gif")));
    ASSERT_EQ(formatOf(out.filePath(QStringLiteral("once.gif"))), QByteArray("gif"));
    ASSERT_EQ(saveDialog().typeIndex(), 5);

    // Print: a lossless picture, whatever the last save's type.
    setUpPdfPrinter(pdf("print.pdf"), QPageSize::A4);
    QByteArray printFormat;
    QImage printed;
    printing().setPrintDialog([&](QPrinter&, QWidget*) {
        // Read inside the print dialog callback, because the file exists only while the print
        // runs.
        printFormat = formatOf(path(u"/Temp/Print.bmp"));
        printed = QImage(path(u"/Temp/Print.bmp")).convertToFormat(QImage::Format_RGB32);
        return true;
    });
    ASSERT_EQ(printing().Print(), PrintController::Outcome::Printed);
    EXPECT_EQ(printFormat, QByteArray("bmp"));
    // Exact equality: the print's picture is lossless.
    EXPECT_EQ(printed, reference);

    // E-mail: a JPEG at the dialog's quality, whatever the last save's type.
    mailing().setLauncher([](const QString&, const QStringList&, QString*) { return true; });
    qint64 sizes[2] = {0, 0};
    // Quality 10 must give a smaller file than 95, which shows that the dialog's quality reaches
    // the JPEG encoder.
    const int qualities[2] = {10, 95};
    for (int i = 0; i < 2; ++i) {
        saveDialog().setQuality(qualities[i]);
        ASSERT_TRUE(mailing().sendPicture());
        const QString attachment = path(u"/Temp/MyPhoto.jpg");
        EXPECT_EQ(formatOf(attachment), QByteArray("jpeg")) << qualities[i];
        sizes[i] = QFileInfo(attachment).size();
        const QImage mailed = QImage(attachment).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(mailed.size(), reference.size());
        if (qualities[i] == 95) {
            // JPEG at 95 stays within a few levels of the lossless picture
            // on average (the gradient photo is its worst case).
            qint64 sum = 0;
            for (int y = 0; y < mailed.height(); ++y)
                for (int x = 0; x < mailed.width(); ++x)
                    sum += std::abs(qGreen(mailed.pixel(x, y)) - qGreen(reference.pixel(x, y)));
            // A mean absolute green difference under 6 levels over all 180,000 pixels (600 x 300).
            EXPECT_LT(double(sum) / (mailed.width() * mailed.height()), 6.0);
        }
    }
    EXPECT_LT(sizes[0], sizes[1]) << "the quality reaches the encoder";
    EXPECT_EQ(saveDialog().typeIndex(), 5) << "the outputs leave the dialog's type alone";
}

// "Save as" through the window: the written file's extension and content
// agree whatever was typed under whichever type.
TEST_F(OutputFilesTest, SaveAsWritesTheTypeItsNameSays)
{
    // For example, "third.png" under type 5 is written as PNG and moves the dialog to type 3, and
    // "my.holiday" under type 5 gets .gif appended.
    const struct {
        int type;
        const char* typed;
        const char* written;
        const char* format;
        int typeAfter;
    } cases[] = {
        {3, "film-png", "film-png.png", "png", 3},
        {5, "third.png", "third.png", "png", 3},
        {1, "holiday.tiff", "holiday.tiff", "tiff", 4},
        {2, "scan", "scan.bmp", "bmp", 2},
        {5, "my.holiday", "my.holiday.gif", "gif", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        saveAs(c.type, out.filePath(QString::fromLatin1(c.typed)));
        const QString written = out.filePath(QString::fromLatin1(c.written));
        ASSERT_TRUE(QFile::exists(written));
        EXPECT_EQ(formatOf(written), QByteArray(c.format));
        EXPECT_EQ(QImageReader(written).size(), QSize(600, 300));
        EXPECT_EQ(saveDialog().typeIndex(), c.typeAfter) << "the dialog opens next time on the type written";
    }
    // "film-png" under PNG left neither a JPEG nor a file without an extension.
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("film-png.jpg"))));
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("film-png"))));
}

// --- E-mail -----------------------------------------------------------------

struct Launch {
    QString program;
    QStringList arguments;
    // Whether the attachment was already on disk when the launcher was called.
    bool attachmentExisted = false;
};

// MyImage70 launches xdg-email once, with --utf8, the subject and the attachment, and shows no
// message.
TEST_F(OutputButtonsTest, EmailHandsSubjectAndAttachmentToTheMailProgramAndKeepsTheFile)
{
    QList<Launch> launches;
    mailing().setRenderer([this](const QString& path, QString*) { return picture.save(path, "JPEG"); });
    mailing().setLauncher([&](const QString& program, const QStringList& args, QString*) {
        // Existence is checked inside the launcher, so the attachment must be written before the
        // hand-off.
        launches << Launch{program, args, QFile::exists(path(u"/Temp/MyPhoto.jpg"))};
        return true;
    });
    MessageBoxCatcher boxes;
    ASSERT_TRUE(window->controls().click(QStringLiteral("MyImage70")));
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].program, QStringLiteral("xdg-email"));
    EXPECT_EQ(launches[0].arguments,
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("https://www.picjester.org/"),
                           QStringLiteral("--attach"), path(u"/Temp/MyPhoto.jpg")}));
    EXPECT_TRUE(launches[0].attachmentExisted);
    // The mail program reads the file later: it stays.
    EXPECT_TRUE(QFile::exists(path(u"/Temp/MyPhoto.jpg")));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(OutputButtonsTest, AMissingMailProgramIsReported)
{
    mailing().setRenderer([this](const QString& path, QString*) { return picture.save(path, "JPEG"); });
    QTemporaryDir emptyBin;
    const QByteArray oldPath = qgetenv("PATH");
    // PATH points at an empty folder, so xdg-email cannot be found. It is restored right after the
    // call, before any assertion can end the test.
    qputenv("PATH", emptyBin.path().toLocal8Bit());
    MessageBoxCatcher boxes;
    const bool sent = mailing().sendPicture();
    qputenv("PATH", oldPath);
    EXPECT_FALSE(sent);
    EXPECT_EQ(boxes.texts, QStringList{window->texts().slot(TextSlot::MailFailureMessage)});
    EXPECT_EQ(boxes.titles, QStringList{window->texts().slot(TextSlot::OutputCaption)});
    EXPECT_EQ(boxes.titles.value(0), QStringLiteral("E-mail"));
}

// Stand-ins for the desktop's openers in a folder put first on PATH for as
// long as the object lives. Each writes its arguments, one a line, into
// <name>.args before it does what its script says.
class FakeOpeners {
public:
    // The temporary bin folder goes first on PATH so that its scripts shadow the real openers; the
    // destructor puts the old PATH back.
    FakeOpeners() : oldPath_(qgetenv("PATH"))
    {
        qputenv("PATH", bin_.path().toLocal8Bit() + ':' + oldPath_);
    }
    ~FakeOpeners() { qputenv("PATH", oldPath_); }

    // Writes a shell script named `name` that saves its arguments to name.args and then runs
    // `then`. The old args file is removed first, so a stale one cannot satisfy a later wait.
    void set(const char* name, const char* then)
    {
        const QString file = bin_.filePath(QString::fromLatin1(name));
        QFile::remove(args(name));
        QFile script(file);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // printf '%s\n' "$@" writes each argument on its own line.
        script.write(QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") + args(name).toUtf8() + "'\n" + then + "\n");
        script.close();
        // Owner-executable, so the shell can run the script through PATH.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString args(const char* name) const { return bin_.filePath(QString::fromLatin1(name) + QStringLiteral(".args")); }
    QStringList argsOf(const char* name) const
    {
        QFile f(args(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir bin_;
    QByteArray oldPath_;
};

// A hand-off is watched for a moment: a mail program that ends saying it
// found nothing to hand over to (xdg-email's status 3) is said like a
// missing one; one that succeeds, or keeps running while the user writes,
// says nothing, and is never waited for.
TEST_F(OutputButtonsTest, AMailHandOffThatFailsIsSaidAndOneThatWorksIsNot)
{
    // The watch lasts 1200 ms; each case then waits that plus 500 ms, so a late message would have
    // shown by the final count.
    constexpr int kWatchMs = 1200;
    mailing().setRenderer([this](const QString& path, QString*) { return picture.save(path, "JPEG"); });
    mailing().setHandOffWatchMs(kWatchMs);
    const struct {
        const char* name;
        const char* then;
        bool said;
    } cases[] = {
        {"no mail program set up", "echo \"xdg-email: no method available for opening 'mailto:'\" >&2; exit 3", true},
        {"mail program missing its own tools", "exit 1", true},
        {"message handed over", "exit 0", false},
        {"mail program keeps running", "sleep 3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOpeners openers;
        openers.set("xdg-email", c.then);
        MessageBoxCatcher boxes;
        // sendPicture returns true once the program has started; any failure is reported later.
        EXPECT_TRUE(mailing().sendPicture()) << "started: the failure comes later";
        EXPECT_TRUE(boxes.texts.isEmpty());
        // The wait of up to 5 s lets the script run before its arguments are read.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(openers.args("xdg-email")), 5000);
        EXPECT_EQ(openers.argsOf("xdg-email").value(0), QStringLiteral("--utf8"));
        EXPECT_TRUE(openers.argsOf("xdg-email").contains(path(u"/Temp/MyPhoto.jpg")));
        if (c.said) {
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
            EXPECT_EQ(boxes.texts[0], window->texts().slot(TextSlot::MailFailureMessage));
            EXPECT_EQ(boxes.titles[0], window->texts().slot(TextSlot::OutputCaption));
        }
        // Past the watch nothing more is said.
        QTest::qWait(kWatchMs + 500);
        // The count after the watch is still 1 for the failing cases and 0 for the others.
        EXPECT_EQ(boxes.texts.size(), c.said ? 1 : 0);
    }
}

// Help, the demo video and the menu's links go to xdg-open: without a
// browser (or mail program, for the support address) that is said, with
// the text of what is missing; a link that opens says nothing.
TEST_F(OutputButtonsTest, ALinkNoBrowserCanOpenIsSaid)
{
    // Cases name the menu action, the opener's script, the single argument expected and the
    // message expected. An empty said means no message.
    constexpr int kWatchMs = 1200;
    window->opener().setWatchMs(kWatchMs);
    const QString browser = window->texts().slot(TextSlot::BrowserFailureMessage);
    const QString mail = window->texts().slot(TextSlot::MailFailureMessage);
    const struct {
        const char* name;
        const char* action;
        const char* then;  // nullptr: no xdg-open at all
        QString opened;
        QString said;
    } cases[] = {
        {"help without a browser", "HelpContents1", "exit 3", path(u"/help/index.html"), browser},
        {"video with a browser", "DemoVideo1", "exit 0", path(u"/video.htm"), QString()},
        {"question without a mail program", "SubmitMyQuestion1", "exit 3",
         QStringLiteral("mailto:") + QString::fromLatin1(MainMenu::kSupportAddress), mail},
        {"home page without xdg-utils", "HomePage1", nullptr, QString(), browser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Optional, so the fake opener exists only for cases with a script, and its destructor
        // restores PATH at the end of each pass.
        std::optional<FakeOpeners> openers;
        QByteArray oldPath = qgetenv("PATH");
        if (c.then) {
            openers.emplace();
            openers->set("xdg-open", c.then);
        } else {
            // The QTemporaryDir is destroyed at the end of this statement, so PATH names a removed
            // folder and no xdg-open can be found.
            qputenv("PATH", QTemporaryDir().path().toLocal8Bit());
        }
        MessageBoxCatcher boxes;
        QAction* link = window->controls().action(QString::fromLatin1(c.action));
        ASSERT_NE(link, nullptr);
        link->trigger();
        if (c.then) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(openers->args("xdg-open")), 5000);
            // Exactly one argument: the local file path, or mailto: followed by the support
            // address.
            EXPECT_EQ(openers->argsOf("xdg-open"), QStringList{c.opened});
        }
        if (!c.said.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
        QTest::qWait(kWatchMs + 500);
        EXPECT_EQ(boxes.texts, c.said.isEmpty() ? QStringList() : QStringList{c.said});
        // Only the case without xdg-open changed PATH by hand; the fake opener restores its own.
        if (!c.then)
            qputenv("PATH", oldPath);
    }
}

// A render that fails before the hand-off is reported with its real cause,
// not as a missing mail program, and no message is started.
TEST_F(OutputButtonsTest, AFailedRenderIsReportedWithItsCauseInsteadOfMailingADeadAttachment)
{
    // Native separators, because the file-not-written message quotes the path in that form.
    const QString attachment = QDir::toNativeSeparators(path(u"/Temp/MyPhoto.jpg"));
    const QString prepared = window->texts().slot(TextSlot::MailPrepareFailedMessage) + QStringLiteral("\n\n");
    // A given reason follows the prepare-failed prefix and a blank line. With no reason, the
    // file-not-written message with the path follows instead. A full disk is shown alone, without
    // the prefix.
    const struct {
        const char* name;
        QString error;  // what the render says
        QString shown;
    } cases[] = {
        {"a reason given", QStringLiteral("Not enough memory"), prepared + QStringLiteral("Not enough memory")},
        {"no reason given", QString(),
         prepared + window->texts().slot(TextSlot::FileNotWrittenMessage).arg(attachment)},
        {"a full disk", window->texts().slot(TextSlot::DiskFullMessage), window->texts().slot(TextSlot::DiskFullMessage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int launches = 0;
        mailing().setRenderer([&c](const QString&, QString* error) {
            *error = c.error;
            return false;
        });
        mailing().setLauncher([&](const QString&, const QStringList&, QString*) {
            ++launches;
            return true;
        });
        MessageBoxCatcher boxes;
        EXPECT_FALSE(mailing().sendPicture());
        // The launcher is never called when the render failed.
        EXPECT_EQ(launches, 0);
        EXPECT_EQ(boxes.texts, QStringList{c.shown});
        EXPECT_NE(boxes.texts.value(0), window->texts().slot(TextSlot::MailFailureMessage));
    }
}

// --- Help -------------------------------------------------------------------

TEST_F(OutputButtonsTest, F1OpensTheHelpOnEveryPage)
{
    // The recorder catches file URLs instead of opening them. On every page index, F1 adds exactly
    // one URL, the help index, and leaves the page unchanged.
    test::UrlRecorder recorder({QStringLiteral("file")});
    const QUrl help = QUrl::fromLocalFile(path(u"/help/index.html"));
    for (int page = 0; page < kPageCount; ++page) {
        window->navigation().open(PageIndex(page));
        window->handleKey(Qt::Key_F1, Qt::NoModifier);
        ASSERT_EQ(recorder.urls.size(), page + 1) << "page " << page;
        EXPECT_EQ(recorder.urls.back(), help) << "page " << page;
        EXPECT_EQ(window->navigation().current(), PageIndex(page));
    }
}

TEST_F(OutputButtonsTest, TheDemoLabelOpensTheVideoWhileItIsStillBeingTyped)
{
    // The window is rebuilt after IsFirst is set to 1, because the setting is read when the window
    // is created.
    window.reset();
    set("Options", "IsFirst", QStringLiteral("1"));
    window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
    ASSERT_TRUE(window->create());
    window->show();
    // Three typing steps run by hand. The timer stays active, so the click lands while the label
    // is still being typed, and it must not stop the timer.
    window->typeDemoLabel();
    window->typeDemoLabel();
    window->typeDemoLabel();
    ASSERT_TRUE(window->demoLabelTimer().isActive());
    test::UrlRecorder recorder({QStringLiteral("file")});
    QLabel& label = window->demoLabel();
    // The click lands 3 pixels from the label's right edge and 5 from its top.
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(label.width() - 3, 5));
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(path(u"/video.htm"))});
    EXPECT_TRUE(window->demoLabelTimer().isActive());
}

// The About panel over the canvas while a step page is open: nothing under
// it changes, and one click takes it away.
TEST_F(OutputButtonsTest, TheAboutPanelCoversTheCanvasUntilOneClick)
{
    window.reset();
    TSplashForm splash;
    window = std::make_unique<TForm1>(Settings(folder.path()), &splash);
    // A zero-delay single shot ends the splash with done(0) at the next turn of the event loop.
    QTimer::singleShot(0, &splash, [&] { splash.done(0); });
    ASSERT_TRUE(window->create());
    window->show();
    window->navigation().open(PageIndex::Temple);
    // A deep copy, so later drawing on the canvas cannot change the reference being compared.
    const QImage canvasBefore = window->canvas().picture().image().copy();
    QWidget* scrollBox = window->controls().widget(QStringLiteral("ScrollBox1"));

    QWidget* logo = window->controls().widget(QStringLiteral("Image27"));
    // Clicking the logo moves the splash panel into ScrollBox1 at (0, 0), over the canvas, while
    // the page stays the same.
    QTest::mouseClick(logo, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(splash.panel()->parentWidget(), scrollBox);
    EXPECT_EQ(splash.panel()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(splash.panel()->isVisible());
    EXPECT_EQ(window->navigation().current(), PageIndex::Temple);

    // One click on the panel's child at (200, 200) returns the panel to the splash and hides it.
    // The canvas picture is unchanged.
    QWidget* picture = splash.panel()->childAt(QPoint(200, 200));
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(splash.panel()->parentWidget(), &splash);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(window->navigation().current(), PageIndex::Temple);
    EXPECT_EQ(window->canvas().picture().image(), canvasBefore);

    // The menu entry does the same.
    window->controls().action(QStringLiteral("AboutPicjester1"))->trigger();
    EXPECT_EQ(splash.panel()->parentWidget(), scrollBox);
    // The window is destroyed while the splash it was built with still exists; the fixture member
    // would otherwise outlive this local.
    window.reset();
}

}  // namespace
}  // namespace pj
