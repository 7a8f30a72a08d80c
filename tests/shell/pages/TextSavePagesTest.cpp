// The Text page and "Save as" inside a hand-built shell: opening step 4, the
// size, style, opacity and colour controls, Text Cancel, the caption drag,
// the save dialog's type change and a save that cannot write.

#include "caption/CaptionItem.h"
#include "composition/CompositeFixture.h"
#include "composition/Placement.h"
#include "composition/RepeatTimer.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/pages/MainPage.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/files/SaveDialog.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/TextPage.h"
#include "shell/flow/Workflow.h"
#include "output/SaveComposition.h"
#include "settings/Settings.h"
#include "support/PageShellFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace pj {
namespace {

// Closes every message box that opens while it lives and keeps its text.
class MessageBoxCatcher {
public:
    // The timer fires every 5 ms. A message box runs its own event loop, and timers keep firing
    // inside that loop, so the box is found, its text recorded and the box closed with Ok. The
    // test therefore never blocks. The timer is a member and stops when the catcher is destroyed.
    MessageBoxCatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null when the active modal widget is not a QMessageBox, such as a
            // file dialog, and those are left alone.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            box->done(QMessageBox::Ok);
        });
        timer_.start();
    }
    // Texts are kept in the order the boxes appeared.
    QStringList texts;

private:
    QTimer timer_;
};

// The result is the union of every pixel with non-zero alpha. For example, ink at (2, 3) and (5,
// 7) gives QRect(2, 3, 4, 5). A fully transparent image gives a null rectangle, which the tests
// read as nothing drawn.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

class TextSavePages : public test::PageShellFixture {
protected:
    void SetUp() override
    {
        buildShell();
        // The injected chooser records the colour it was offered and returns nextColour. An empty
        // optional stands for a closed dialog, which must leave the colour unchanged.
        text->setColorChooser([this](QColor current, QWidget*) -> std::optional<QColor> {
            offered = current;
            return nextColour;
        });
        composeSomething();
    }

    // A 1200 x 800 template with a photo in hole 1, as after Photo OK.
    void composeSomething()
    {
        QImage templ = test::solidImage(1200, 800, 0xFF808080u);
        // The template is opaque grey, fitted to the 528 x 327 canvas that the caption positions
        // and hole checks use.
        state.TemplatePicture = Bitmap(templ);
        state.TemplateScale = ComputeFitScale(1200, 800, 528, 327);
        RecreateHoleMasks(state);
        ResetTemplateColorMatrix(state);
        // Only hole 1 gets a black square. Every hole's bounds are then recomputed from its mask,
        // so the other holes keep whatever RecreateHoleMasks left.
        QPainter(&state.HoleMask[1].image()).fillRect(QRect(200, 200, 300, 300), Qt::black);
        for (int hole = 1; hole <= kHoleCount; ++hole)
            state.HoleBounds[hole] = ComputeHoleBounds(state.HoleMask[hole]).box;
        ResetView(state);
        PreparePhotoStepLayers(state);
        state.CurrentHole = 1;
        // The blue 400 x 300 photo goes into hole 1, which was made current just above.
        ASSERT_TRUE(FitBitmapIntoHole(state, Bitmap(test::solidImage(400, 300, 0xFF2040E0u))));
        main->unlockAdjustAndOutput();
        // copy() gives PhotoStepResult its own pixels, so later drawing on the canvas cannot
        // change the reference that the tests compare against.
        canvases.PhotoStepResult = Bitmap(canvas->picture().image().copy());
        captions.ResetPositions(528, 327);
    }

    void click(const char* name) { ASSERT_TRUE(controls.click(QLatin1String(name))) << name; }

    QColor offered;
    std::optional<QColor> nextColour;
};

TEST_F(TextSavePages, StepFourOpensTheTextPageOnCaptionOne)
{
    // Caption 3 is made current first, so the test shows that step 4 resets it to caption 1.
    captions.CurrentCaption = 3;
    click("MyImage67");
    EXPECT_EQ(navigation->current(), PageIndex::Text);
    EXPECT_EQ(state.CanvasMode, 3);
    EXPECT_EQ(captions.CurrentCaption, 1);
    EXPECT_EQ(text->fontList().currentText(), kCaptionFontName);
    EXPECT_EQ(text->sizeField().text(), QStringLiteral("24"));
    EXPECT_TRUE(text->memo().toPlainText().isEmpty());
    EXPECT_EQ(text->knob(1).x(), 121);
    EXPECT_EQ(text->knob(2).x(), 121);
    EXPECT_FALSE(text->boldShown());
    EXPECT_FALSE(text->italicShown());
    // The selector for the current caption is hidden, and the selector for caption 2 is shown.
    EXPECT_TRUE(text->selectors().selector(1)->isHidden());
    EXPECT_FALSE(text->selectors().selector(2)->isHidden());
}

TEST_F(TextSavePages, SizeButtonsStepByTwoAndNeverBelowOne)
{
    click("MyImage67");
    struct Case {
        const char* start;
        const char* button;
        const char* shown;
        int size;
    };
    // FontSize is reset to 24 before each case. Minus from 3 gives 1. From 2 a step would reach 0,
    // so both the field and the size stay unchanged (shown "2", size 24). Plus adds 2, so 998
    // becomes 1000.
    for (const Case& c : {Case{"3", "MyImage61", "1", 1}, Case{"2", "MyImage61", "2", 24},
                          Case{"24", "MyImage91", "26", 26}, Case{"998", "MyImage91", "1000", 1000}}) {
        SCOPED_TRACE(std::string(c.start) + " " + c.button);
        captions.CaptionItems[1].FontSize = 24;
        text->sizeField().setText(QLatin1String(c.start));
        click(c.button);
        EXPECT_EQ(text->sizeField().text(), QLatin1String(c.shown));
        EXPECT_EQ(captions.CaptionItems[1].FontSize, c.size);
    }
}

// The field is drawn two digits wide: every size shows whole, from the
// caption's own number or the buttons', not scrolled to its last digits.
TEST_F(TextSavePages, TheSizeFieldShowsTheWholeNumber)
{
    click("MyImage67");
    for (const int size : {8, 24, 122, 998}) {
        SCOPED_TRACE(size);
        captions.CaptionItems[1].FontSize = size;
        text->SelectCaption(1);
        QLineEdit& field = text->sizeField();
        ASSERT_EQ(field.text(), QString::number(size));
        const int width = QFontMetrics(field.font()).horizontalAdvance(field.text());
        // The text width must fit inside the field, and the cursor at 0 shows the field was not
        // scrolled to the end of the number.
        EXPECT_LE(width, field.contentsRect().width()) << "the number is wider than the field";
        EXPECT_EQ(field.cursorPosition(), 0) << "the field is scrolled";
        EXPECT_GE(field.font().pixelSize(), 6);
    }
}

TEST_F(TextSavePages, SizeThatIsNoNumberShowsTheMessageAndChangesNothing)
{
    click("MyImage67");
    text->fontList().setCurrentIndex(0);
    text->sizeField().setText(QStringLiteral("big"));
    MessageBoxCatcher boxes;
    // Both fontChosen and the plus button read the field, so each shows its own message. That
    // makes two boxes, and the font list change is not applied.
    text->fontChosen();
    click("MyImage91");
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("'big' is not a valid integer value")));
    EXPECT_EQ(captions.CaptionItems[1].FontSize, 24);
    EXPECT_EQ(captions.CaptionItems[1].FontName, kCaptionFontName) << "the font was not read";
    EXPECT_EQ(text->sizeField().text(), QStringLiteral("big"));
}

TEST_F(TextSavePages, BoldItalicBoldLeavesItalicOnly)
{
    click("MyImage67");
    click("MyImage84");  // B, off look
    // Bold sets 1 and italic adds 2, giving 3. Bold again clears its 1 and leaves 2. The B button
    // has a different name in its on look (MyImage59) and its off look (MyImage84).
    EXPECT_EQ(captions.CaptionItems[1].FontStyle, 1);
    click("MyImage85");  // I, off look
    EXPECT_EQ(captions.CaptionItems[1].FontStyle, 3);
    click("MyImage59");  // B, on look
    EXPECT_EQ(captions.CaptionItems[1].FontStyle, 2);
    EXPECT_FALSE(text->boldShown());
    EXPECT_TRUE(text->italicShown());
}

TEST_F(TextSavePages, TrackClicksPlaceTheKnobOnlyInsideTheTrack)
{
    click("MyImage67");
    struct Case {
        int track, x, y;
        int alpha;  // -1: outside the track, nothing changes
    };
    // Knob left = x + track left - 5; opacity = min(255, left * 255 div 124).
    for (const Case& c : {Case{1, 117, 9, 255}, Case{1, 1, 9, 18}, Case{1, 118, 9, -1}, Case{1, 0, 9, -1},
                          Case{1, 50, 0, -1}, Case{1, 50, 18, -1}, Case{2, 60, 9, 137}, Case{2, 60, -3, -1}}) {
        SCOPED_TRACE(testing::Message() << c.track << " at " << c.x << "," << c.y);
        // Track 1 sets text opacity and track 2 sets shadow opacity. Setting 99 first shows
        // whether the release wrote anything.
        int& alpha = c.track == 1 ? captions.CaptionItems[1].TextAlpha : captions.CaptionItems[1].ShadowAlpha;
        alpha = 99;
        const int knobBefore = text->knob(c.track).x();
        text->trackReleased(c.track, QPoint(c.x, c.y));
        if (c.alpha < 0) {
            EXPECT_EQ(alpha, 99);
            EXPECT_EQ(text->knob(c.track).x(), knobBefore);
        } else {
            EXPECT_EQ(alpha, c.alpha);
        }
    }
}

TEST_F(TextSavePages, KnobDragStaysInsideThePanel)
{
    click("MyImage67");
    TMyImage& knob = text->knob(1);
    text->knobPressed(1, QPoint(5, 5));
    // Moves are offsets from the press point, applied to where the knob is now. -50 takes it from
    // 121 to 71. The later moves would give 1 and 131, so they are refused.
    text->knobMoved(1, QPoint(5 - 50, 5), Qt::LeftButton);
    EXPECT_EQ(knob.x(), 71);
    text->knobMoved(1, QPoint(5 - 70, 5), Qt::LeftButton);
    EXPECT_EQ(knob.x(), 71) << "left 1 is not above the knob's width";
    text->knobMoved(1, QPoint(5 + 60, 5), Qt::LeftButton);
    EXPECT_EQ(knob.x(), 71) << "131 + 11 reaches past the panel";
    text->knobMoved(1, QPoint(5 + 10, 5), Qt::NoButton);
    EXPECT_EQ(knob.x(), 71) << "no button, no drag";
    text->knobReleased(1);
    // Only the release stores the opacity: 71 * 255 div 124 = 146.
    EXPECT_EQ(captions.CaptionItems[1].TextAlpha, 71 * 255 / 124);
}

TEST_F(TextSavePages, ColourDialogSetsTheColourAndCancelKeepsIt)
{
    click("MyImage67");
    nextColour = QColor(10, 200, 30);
    text->chooseTextColor();
    // The chooser is offered the caption's current text colour. After the chooser is closed, the
    // shadow keeps its white.
    EXPECT_EQ(offered, QColor(0, 0, 255));
    EXPECT_EQ(captions.CaptionItems[1].TextColor, qRgb(10, 200, 30));
    nextColour.reset();
    text->chooseShadowColor();
    EXPECT_EQ(captions.CaptionItems[1].ShadowColor, qRgb(255, 255, 255));
}

TEST_F(TextSavePages, ShadowPreviewDragMovesTheShadowInWholePixels)
{
    click("MyImage67");
    text->previewPressed(QPoint(20, 20));
    // The pointer moved (+3, -1) from the press, and the shadow offsets are checked in whole
    // pixels. A move with no button changes nothing.
    text->previewMoved(QPoint(23, 19), Qt::LeftButton);
    EXPECT_EQ(captions.CaptionItems[1].ShadowDX, 5.0f);
    EXPECT_EQ(captions.CaptionItems[1].ShadowDY, 1.0f);
    text->previewMoved(QPoint(40, 40), Qt::NoButton);
    EXPECT_EQ(captions.CaptionItems[1].ShadowDX, 5.0f);
}

TEST_F(TextSavePages, CaptionsEachKeepTheirOwnFields)
{
    click("MyImage67");
    text->memo().setPlainText(QStringLiteral("first"));
    // Switching captions saves the memo into the caption it belonged to, and loads the memo of the
    // caption switched to.
    click("MyImage76");
    EXPECT_EQ(captions.CurrentCaption, 2);
    EXPECT_TRUE(text->memo().toPlainText().isEmpty());
    text->memo().setPlainText(QStringLiteral("second"));
    click("MyImage75");
    EXPECT_EQ(text->memo().toPlainText(), QStringLiteral("first"));
    EXPECT_EQ(captions.CaptionItems[2].Text, QStringLiteral("second"));
}

// A paste of megabytes would cost seconds of layout on every key: the text
// is cut at the longest caption, in the memo as in the caption.
TEST_F(TextSavePages, AHugePasteIsCutAtTheLongestCaption)
{
    click("MyImage67");
    text->memo().setPlainText(QString(20'000, QLatin1Char('w')));
    // The memo and the caption are both cut to the same length, and a later short text replaces
    // the cut one in full.
    EXPECT_EQ(text->memo().toPlainText().size(), kLargestCaptionLength);
    EXPECT_EQ(captions.CaptionItems[1].Text, QString(kLargestCaptionLength, QLatin1Char('w')));
    text->memo().setPlainText(QStringLiteral("short again"));
    EXPECT_EQ(captions.CaptionItems[1].Text, QStringLiteral("short again"));
}

TEST_F(TextSavePages, OkKeepsTheCaptionOnTheMainPage)
{
    click("MyImage67");
    text->memo().setPlainText(QStringLiteral("Hello"));
    // Typed text is drawn into CaptionLayer at once, before OK.
    EXPECT_FALSE(inkBox(canvases.CaptionLayer.image()).isNull());
    click("MyImage62");
    EXPECT_EQ(navigation->current(), PageIndex::Main);
    EXPECT_EQ(captions.CaptionItems[1].Text, QStringLiteral("Hello"));
    // The hub shows the caption over the stored composite, so the canvas differs from
    // PhotoStepResult.
    EXPECT_NE(canvas->picture().image(), canvases.PhotoStepResult.image());
}

TEST_F(TextSavePages, CancelRestoresAndRedrawsTheCanvas)
{
    click("MyImage67");
    click("MyImage84");
    text->memo().setPlainText(QStringLiteral("Cancelled"));
    click("MyImage63");
    EXPECT_EQ(navigation->current(), PageIndex::Main);
    // Cancel restores the text and the style saved on entry. Bold set during the visit is cleared,
    // and the caption layer is blank again.
    EXPECT_TRUE(captions.CaptionItems[1].Text.isEmpty());
    EXPECT_FALSE(captions.CaptionItems[1].Bold) << "B follows the restored style";
    EXPECT_TRUE(inkBox(canvases.CaptionLayer.image()).isNull());
    EXPECT_EQ(canvas->picture().image(), canvases.PhotoStepResult.image()) << "no cancelled caption on the canvas";
}

TEST_F(TextSavePages, CanvasDragMovesTheCurrentCaptionNotThePhoto)
{
    click("MyImage67");
    const long double photoX = state.Placement[1].DrawX;
    CaptionItem& c = captions.CaptionItems[1];
    const float x0 = c.CaptionX, y0 = c.CaptionY;
    text->canvasPressed(QPoint(200, 150), Qt::LeftButton);
    // The pointer moved (+30, -10) from the press, and the caption moves by the same amount. The
    // right-button move that follows does nothing.
    text->canvasMoved(QPoint(230, 140), Qt::LeftButton);
    EXPECT_EQ(c.CaptionX, x0 + 30);
    EXPECT_EQ(c.CaptionY, y0 - 10);
    text->canvasMoved(QPoint(260, 160), Qt::RightButton);
    EXPECT_EQ(c.CaptionX, x0 + 30) << "only the left button drags";
    text->canvasReleased(QPoint(260, 160), Qt::LeftButton);
    // The drag ends with the photo placement in hole 1 unchanged.
    EXPECT_EQ(state.Placement[1].DrawX, photoX);
}

TEST_F(TextSavePages, TypeChangeSwapsTheExtensionAndShowsQualityForJpegOnly)
{
    struct Case {
        const char* typed;
        int type;
        const char* shown;
        bool quality;
    };
    // Only the last extension is swapped, so "a.b.jpg" becomes "a.b.png". A name without an
    // extension is left as typed. In these cases the quality bar shows only for type 1 (.jpg).
    for (const Case& c : {Case{"photo.jpg", 3, "photo.png", false}, Case{"a.b.jpg", 3, "a.b.png", false},
                          Case{"noext", 2, "noext", false}, Case{"x.gif", 1, "x.jpg", true}}) {
        saveDialog->setTypedName(QLatin1String(c.typed));
        saveDialog->typeChanged(c.type);
        EXPECT_EQ(saveDialog->typedName(), QLatin1String(c.shown));
        EXPECT_EQ(saveDialog->typeIndex(), c.type);
        EXPECT_EQ(!saveDialog->qualityBar().isHidden(), c.quality) << c.typed;
    }
    saveDialog->qualityBar().setValue(37);
    // The number beside the quality bar follows the slider value.
    EXPECT_EQ(saveDialog->qualityNumber().text(), QStringLiteral("37"));
}

// The dialog itself, run as the user runs it: what is typed and the chosen
// type settle into a name whose extension names the type written.
TEST_F(TextSavePages, TheDialogsOkSettlesTheNameAndType)
{
    const struct {
        int type;
        const char* typed;
        const char* chosen;
        int typeAfter;
        bool quality;
    } cases[] = {
        {3, "film-png", "film-png.png", 3, false},
        {5, "third.png", "third.png", 3, false},
        {3, "photo.JPG", "photo.JPG", 1, true},
        {2, "my.holiday", "my.holiday.bmp", 2, false},
    };
    saveDialog->dialog().setDirectory(root.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        saveDialog->setTypeIndex(c.type);
        // The single-shot fires inside the dialog's own event loop once run() opens it. It types
        // the name and accepts directly.
        QTimer::singleShot(0, window, [&] {
            saveDialog->setTypedName(QLatin1String(c.typed));
            QMetaObject::invokeMethod(&saveDialog->dialog(), "accept", Qt::DirectConnection);
        });
        EXPECT_EQ(saveDialog->run(), root.filePath(QLatin1String(c.chosen)));
        EXPECT_EQ(saveDialog->typeIndex(), c.typeAfter);
        // After run(), the dialog's name filter is "*." followed by the extension of the type that
        // was settled on.
        EXPECT_EQ(saveDialog->dialog().selectedNameFilter(), QStringLiteral("*.") + SaveTypeExtension(c.typeAfter));
        EXPECT_EQ(!saveDialog->qualityBar().isHidden(), c.quality);
    }
}

TEST_F(TextSavePages, SaveAsWritesTheChosenFile)
{
    const QString target = root.filePath(QStringLiteral("out.png"));
    saveDialog->setTypeIndex(3);
    // The runner skips the dialog and returns the target path as if the user had chosen it.
    saveDialog->setRunner([&](SaveDialog&) { return target; });
    click("MyImage68");
    QImageReader reader(target);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    // The saved picture is the template's full 1200 x 800, not the 528 x 327 canvas.
    EXPECT_EQ(reader.size(), QSize(1200, 800));
}

TEST_F(TextSavePages, CancelledDialogWritesNothingAndAFailedSaveSaysSo)
{
    // An empty path is treated as a cancelled dialog: nothing is written and no message appears.
    saveDialog->setRunner([](SaveDialog&) { return QString(); });
    MessageBoxCatcher boxes;
    click("MyImage68");
    EXPECT_TRUE(boxes.texts.isEmpty());
    // The folder does not exist, so the write fails and one message names the file.
    const QString target = root.filePath(QStringLiteral("missing/out.jpg"));
    saveDialog->setRunner([&](SaveDialog&) { return target; });
    click("MyImage68");
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("out.jpg")));
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("could not be written")));
}

// Laid over themselves, the captions' soft edges and see-through parts turn
// darker on the hub than in the saved picture: whichever way the hub is
// reached, it shows the composite with CaptionLayer over it once.
TEST_F(TextSavePages, TheHubLaysTheCaptionsOnOnce)
{
    // The expected hub picture is PhotoStepResult with CaptionLayer drawn over it exactly once,
    // using QPainter's default source-over blending.
    const auto onceOver = [this] {
        QImage picture = canvases.PhotoStepResult.image().convertToFormat(QImage::Format_ARGB32);
        QPainter(&picture).drawImage(0, 0, canvases.CaptionLayer.image());
        return picture;
    };
    const auto differing = [this](const QImage& expected) {
        const QImage shown = canvas->picture().image().convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += shown.pixel(x, y) != expected.pixel(x, y);
        return n;
    };
    main->unlockPhotoStep();
    click("MyImage67");
    // At half opacity, a caption drawn twice comes out darker than one drawn once, so any double
    // layering changes pixels.
    captions.CaptionItems[1].TextAlpha = 128;
    text->memo().setPlainText(QStringLiteral("Hello"));
    const QImage expected = onceOver();
    // This first checks that the caption really shows on the Text page, so a zero count later
    // cannot come from an empty layer.
    ASSERT_GT(differing(canvases.PhotoStepResult.image().convertToFormat(QImage::Format_ARGB32)), 100)
        << "the caption shows on the Text page";

    struct Route {
        const char* what;
        std::vector<const char*> clicks;
    };
    // The routes run in sequence, each starting where the last one ended. After each route, the
    // hub must show the composite with the captions laid on once.
    for (const Route& r : {Route{"Text OK", {"MyImage62"}},
                           Route{"Template Cancel", {"MyImage64", "MyImage6"}},
                           Route{"Template Cancel twice", {"MyImage64", "MyImage6", "MyImage64", "MyImage6"}},
                           Route{"Text Cancel", {"MyImage67", "MyImage63"}},
                           Route{"Photo Cancel", {"MyImage65", "MyImage16"}}}) {
        for (const char* name : r.clicks)
            click(name);
        EXPECT_EQ(navigation->current(), PageIndex::Main) << r.what;
        EXPECT_EQ(differing(expected), 0) << r.what;
    }
}

}  // namespace
}  // namespace pj
