// Mask editing in the real window: the template page's Edit, drawing through
// the canvas pointer, Mask OK and Cancel, and the switch from the Edit page.

#include "ProgramFolderFixture.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "caption/CaptionItem.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "output/SaveComposition.h"
#include "shell/app/TForm1.h"
#include "shell/controls/TMyImage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/TemplePage.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace pj {
namespace {

// Each test starts from the program folder with the IsFirst option at 0 and one flat template
// picture. start() then builds the real window, and the helpers drive it through named controls
// and the canvas pointer signals, the way a user would.
class MaskWorkflowTest : public test::ProgramFolderFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, because set() and path() write into the folder that it
        // prepares.
        ProgramFolderFixture::SetUp();
        set("Options", "IsFirst", QStringLiteral("0"));
        // The template picture is a flat 400 x 300 image, so hole boxes and canvas points can be
        // checked against known sizes.
        picture = path(u"/PhotoTemplates/MyTemplate/scene.png");
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        ASSERT_TRUE(image.save(picture));
    }

    void start()
    {
        // The settings are read from the fixture folder, so anything a test must find at creation,
        // such as the container from writeSavedHole(), has to be written before start(). The
        // window has no parent.
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        window->show();
    }

    // A container with one hole in the box (50, 50) .. (149, 149).
    void writeSavedHole()
    {
        // The black 100 x 100 square at (50, 50) covers columns and rows 50 through 149 (50 + 100
        // - 1), which are the bounds the tests later read back.
        Bitmap mask = Bitmap::createRgb24(400, 300);
        {
            // The painter is scoped so that it ends before the bitmap is written to disk.
            QPainter p(&mask.image());
            p.fillRect(QRect(50, 50, 100, 100), Qt::black);
        }
        const QString base = picture;
        // The mask is written to the loose hole-1 file, packed into the picture's container, and
        // then the loose file is removed, so only the container carries the hole.
        ASSERT_TRUE(WriteMaskPng(mask, MaskFilePath(base, 1)));
        // Only the hole-1 file is packed; the two empty path arguments pass no further mask files.
        ASSERT_EQ(PackMaskContainer(MaskContainerPath(base), MaskFilePath(base, 1), QString(), QString()),
                  MaskContainerStatus::Ok);
        QFile::remove(MaskFilePath(base, 1));
    }

    // Returns what controls().click reports, so callers can assert that the named control took the
    // click.
    bool click(const char* name) { return window->controls().click(QString::fromLatin1(name)); }

    // MyImage64, then slot 1 on the template page, then MyImage7. The final assertion proves that
    // this sequence lands on the mask page.
    void openMaskPage()
    {
        ASSERT_TRUE(click("MyImage64"));
        auto* temple = static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple));
        temple->clickSlot(1);
        ASSERT_TRUE(click("MyImage7"));
        ASSERT_EQ(window->navigation().current(), PageIndex::Mask);
    }

    // A clicked lasso on the canvas, as the pointer gives it.
    void drawLasso(const std::vector<QPoint>& corners)
    {
        CanvasView& canvas = window->canvas();
        for (QPoint p : corners) {
            // A buttonless move comes before each press, so the pointer has a position before the
            // click, as a real mouse would give it.
            emit canvas.pointerMoved(p, Qt::NoButton, Qt::NoModifier);
            emit canvas.pointerPressed(p, Qt::LeftButton, Qt::NoModifier);
            emit canvas.pointerReleased(p, Qt::LeftButton, Qt::NoModifier);
        }
        // The closing click lands one pixel right of and below the first corner and ends the
        // lasso. For the first corner (300, 40) it lands at (301, 41).
        const QPoint close = corners.front() + QPoint(1, 1);
        emit canvas.pointerPressed(close, Qt::LeftButton, Qt::NoModifier);
        emit canvas.pointerReleased(close, Qt::LeftButton, Qt::NoModifier);
    }

    // Reads the live window state, so the result reflects every draw, cancel or load up to the
    // call. found is false for an empty hole.
    HoleBoundsResult bounds(int hole) { return ComputeHoleBounds(window->state().HoleMask[hole]); }

    // The full path of the template picture. MaskFilePath and MaskContainerPath derive the mask
    // and container paths from it.
    QString picture;
    std::unique_ptr<TForm1> window;
};

// The saved container is loaded when Edit opens: hole 1 comes back with its left edge at 50, tool
// 1 with brush 15 is current, and that tool's button is disabled.
TEST_F(MaskWorkflowTest, EditStartsFromTheSavedHolesWithTheAddLasso)
{
    writeSavedHole();
    start();
    openMaskPage();
    EXPECT_EQ(window->state().MaskTool, 1);
    EXPECT_EQ(window->state().BrushSize, 15);
    EXPECT_EQ(window->state().CurrentHole, 1);
    EXPECT_EQ(window->state().ZoomFit, 1);
    ASSERT_TRUE(bounds(1).found);
    EXPECT_EQ(bounds(1).box.Left, 50);
    EXPECT_TRUE(window->controls().isShown(QStringLiteral("MyImage32")));
    EXPECT_FALSE(window->controls().button(QStringLiteral("MyImage34"))->isEnabled()) << "the active tool";
}

// A hole drawn and then cancelled is dropped. The saved hole 1 keeps its box 50..149 and becomes
// current again, and the page goes back to the template page.
TEST_F(MaskWorkflowTest, CancelAfterDrawingRestoresTheSavedHoles)
{
    writeSavedHole();
    start();
    openMaskPage();
    window->controls().click(QStringLiteral("MyImage73"));  // hole 2
    ASSERT_EQ(window->state().CurrentHole, 2);
    // The lasso spans canvas x 300..400, away from the saved box, so it only fills hole 2.
    drawLasso({{300, 40}, {400, 40}, {400, 120}, {300, 120}});
    ASSERT_TRUE(bounds(2).found);
    ASSERT_TRUE(click("MyImage43"));
    EXPECT_EQ(window->navigation().current(), PageIndex::Temple);
    EXPECT_FALSE(bounds(2).found);
    ASSERT_TRUE(bounds(1).found);
    EXPECT_EQ(bounds(1).box.Right, 149);
    EXPECT_EQ(window->state().CurrentHole, 1);
    EXPECT_FALSE(window->controls().isShown(QStringLiteral("MyImage32")));
}

// OK with no hole yet shows one message and stays on the page. With a drawn hole, OK writes the
// container, leaves no loose mask file and goes to Main, and a fresh window then loads the same
// hole.
TEST_F(MaskWorkflowTest, OkSavesTheDrawnHolesForTheNextRun)
{
    start();
    openMaskPage();
    {
        // The catcher is scoped so that only the message box from this first OK is counted.
        test::MessageBoxCatcher boxes;
        ASSERT_TRUE(click("MyImage42"));
        EXPECT_EQ(boxes.texts.size(), 1) << "no hole yet";
    }
    EXPECT_EQ(window->navigation().current(), PageIndex::Mask);
    // The refused OK wrote no container.
    EXPECT_FALSE(QFileInfo::exists(MaskContainerPath(picture)));

    drawLasso({{200, 100}, {320, 100}, {320, 220}, {200, 220}});
    ASSERT_TRUE(bounds(1).found);
    ASSERT_TRUE(click("MyImage42"));
    EXPECT_EQ(window->navigation().current(), PageIndex::Main);
    EXPECT_TRUE(window->controls().isShown(QStringLiteral("MyImage65"))) << "step 2 unlocked";
    EXPECT_TRUE(QFileInfo::exists(MaskContainerPath(picture)));
    // Only the container remains on disk; the loose hole file made while saving is gone.
    EXPECT_FALSE(QFileInfo::exists(MaskFilePath(picture, 1)));
    const HoleBox drawn = bounds(1).box;

    // A new run picks the template and confirms it: the holes are there.
    window.reset();
    // A second window reads the same folder after the first has been destroyed, as a new run of
    // the program would.
    start();
    ASSERT_TRUE(click("MyImage64"));
    static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple))->clickSlot(1);
    // MyImage5 confirms the template, and its holes come from the container written by the first
    // window.
    ASSERT_TRUE(click("MyImage5"));
    EXPECT_EQ(window->navigation().current(), PageIndex::Main);
    ASSERT_TRUE(bounds(1).found);
    EXPECT_EQ(bounds(1).box.Left, drawn.Left);
    EXPECT_EQ(bounds(1).box.Bottom, drawn.Bottom);
}

// From the Edit page, MyImage90 opens the mask page with tool 8 and brush 10 and with Cancel
// hidden. OK then returns to Edit without rewriting the container, keeps CanvasMode at 2, and
// leaves Cancel visible again on the mask page.
TEST_F(MaskWorkflowTest, OkReachedFromTheEditPageWritesNothingAndReturns)
{
    writeSavedHole();
    // The timestamp is taken before the window runs; equality at the end shows the container was
    // not rewritten.
    const QDateTime written = QFileInfo(MaskContainerPath(picture)).lastModified();
    start();
    ASSERT_TRUE(click("MyImage64"));
    static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple))->clickSlot(1);
    ASSERT_TRUE(click("MyImage5"));
    // CanvasMode is set to 2 by hand before Edit opens; the test checks that the round trip
    // through the mask page keeps it.
    window->state().CanvasMode = 2;
    window->navigation().open(PageIndex::Edit);
    ASSERT_TRUE(window->controls().isShown(QStringLiteral("Panel12")));

    ASSERT_TRUE(click("MyImage90"));
    EXPECT_EQ(window->navigation().current(), PageIndex::Mask);
    EXPECT_TRUE(window->state().MaskEditFromEditPage);
    EXPECT_EQ(window->state().MaskTool, 8);
    EXPECT_EQ(window->state().BrushSize, 10);
    EXPECT_FALSE(window->controls().isShown(QStringLiteral("MyImage43"))) << "Cancel hidden";
    EXPECT_FALSE(window->controls().isShown(QStringLiteral("MyImage32")));

    // A single click with the current tool, so that OK has an edit in hand and still writes
    // nothing.
    emit window->canvas().pointerPressed(QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
    emit window->canvas().pointerReleased(QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(click("MyImage42"));
    EXPECT_EQ(window->navigation().current(), PageIndex::Edit);
    EXPECT_EQ(QFileInfo(MaskContainerPath(picture)).lastModified(), written);
    EXPECT_EQ(window->state().CanvasMode, 2);
    EXPECT_TRUE(window->controls().isShown(QStringLiteral("MyImage90")));
    // isVisibleTo the mask page checks that Cancel would show the next time that page opens, while
    // the page itself is no longer current.
    EXPECT_TRUE(window->controls().button(QStringLiteral("MyImage43"))->isVisibleTo(
        window->navigation().page(PageIndex::Mask)));
}

// A picture opened from disk becomes template slot 1. Its holes are saved as /Mask/1.pjt, not
// beside the picture, and that file survives shutdown and loads in the next run.
TEST_F(MaskWorkflowTest, OpenedPictureBecomesATemplateThatKeepsItsHoles)
{
    const QString own = path(u"/Temp/own.png");
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(QColor(200, 180, 40));
    ASSERT_TRUE(image.save(own));
    start();
    ASSERT_TRUE(click("MyImage64"));
    auto* temple = static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple));
    // The chooser is replaced so that MyImage10 opens own.png without a dialog.
    temple->setFileChooser([own](QWidget*) { return own; });
    ASSERT_TRUE(click("MyImage10"));  // Open: listed, shown first
    temple->clickSlot(1);
    // The 300 x 300 size, against the 400 x 300 scene, shows that slot 1 is now the opened
    // picture.
    ASSERT_EQ(window->state().TemplatePicture.size(), QSize(300, 300));
    ASSERT_TRUE(click("MyImage7"));
    drawLasso({{200, 100}, {300, 100}, {300, 200}, {200, 200}});
    ASSERT_TRUE(click("MyImage42"));
    ASSERT_EQ(window->navigation().current(), PageIndex::Main);
    // The container goes into the Mask folder under a number; nothing is written next to own.png.
    EXPECT_TRUE(QFileInfo::exists(path(u"/Mask/1.pjt")));
    EXPECT_FALSE(QFileInfo::exists(path(u"/Temp/own.pjt")));
    const HoleBox drawn = bounds(1).box;

    window.reset();  // shut-down prunes unlisted containers; this one is listed
    // This check sits between shutdown and the next start, so it shows that the pruning at
    // shutdown kept the listed container.
    EXPECT_TRUE(QFileInfo::exists(path(u"/Mask/1.pjt")));
    start();
    ASSERT_TRUE(click("MyImage64"));
    static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple))->clickSlot(1);
    ASSERT_TRUE(click("MyImage5"));
    EXPECT_EQ(window->navigation().current(), PageIndex::Main);
    ASSERT_TRUE(bounds(1).found);
    EXPECT_EQ(bounds(1).box.Left, drawn.Left);
    EXPECT_EQ(bounds(1).box.Top, drawn.Top);
}

// The photo drag through the canvas pointer: nothing on the Main page, whole
// pixels on the Photo page.
TEST_F(MaskWorkflowTest, CanvasPointerDragsThePhotoOnlyWhereThePageSaysSo)
{
    // The saved hole, a confirmed template and MyImage65 bring the window to the Photo page.
    writeSavedHole();
    start();
    ASSERT_TRUE(click("MyImage64"));
    static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple))->clickSlot(1);
    ASSERT_TRUE(click("MyImage5"));
    ASSERT_TRUE(click("MyImage65"));
    ASSERT_EQ(window->navigation().current(), PageIndex::Photo);
    QImage photo(60, 40, QImage::Format_ARGB32);
    photo.fill(Qt::red);
    // A 60 x 40 red photo is fitted into the hole, and placement 1 holds its position.
    ASSERT_TRUE(FitBitmapIntoHole(window->state(), Bitmap(photo)));
    CanvasView& canvas = window->canvas();
    PhotoPlacement& p = window->state().Placement[1];
    // Whole-pixel start, so that each step moves exactly by the pointer's.
    p.DrawX = std::floor(p.DrawX);
    p.DrawY = std::floor(p.DrawY);
    // The anchor is set to the same floored values, so position and anchor agree before the drag.
    p.AnchorX = float(p.DrawX);
    p.AnchorY = float(p.DrawY);
    // The start is kept as long double, so the differences checked after the drag lose nothing to
    // rounding.
    const long double x0 = p.DrawX, y0 = p.DrawY;
    // Rendered once so the canvas shows the starting placement before anything is sampled.
    RenderComposite(window->state());
    // A row of the hole just below the photo, reached only after the move.
    const QPoint middle = TemplateToCanvas(window->state(), QPointF(100, 100)).toPoint();
    // The row is one past y0 plus the photo height. With height h, a 3-row move puts the photo
    // over rows y0 + 3 .. y0 + h + 2, which covers y0 + h + 1.
    const QPoint below(middle.x(), int(y0) + p.WorkingPhoto.height() + 1);
    // The row must still lie above the hole's bottom row 149 on the canvas, or the moved photo
    // could not show there.
    ASSERT_LT(below.y(), TemplateToCanvas(window->state(), QPointF(100, 149)).y());
    // Before the move, that pixel is not the photo's red.
    EXPECT_NE(canvas.picture().image().pixel(below), QColor(Qt::red).rgb());

    // The totals are taken from the press point: (117, 103) minus (100, 100) gives 17 and 3,
    // whatever the intermediate point (110, 105) was.
    emit canvas.pointerPressed(QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
    emit canvas.pointerMoved(QPoint(110, 105), Qt::LeftButton, Qt::NoModifier);
    emit canvas.pointerMoved(QPoint(117, 103), Qt::LeftButton, Qt::NoModifier);
    emit canvas.pointerReleased(QPoint(117, 103), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(double(p.DrawX - x0), 17.0);
    EXPECT_EQ(double(p.DrawY - y0), 3.0);
    // The override cursor is cleared by the release.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the closed hand ends with the release";
    // The canvas shows the photo at its new place.
    EXPECT_EQ(canvas.picture().image().pixel(middle), QColor(Qt::red).rgb());
    EXPECT_EQ(canvas.picture().image().pixel(below), QColor(Qt::red).rgb());

    // The saved picture shows the photo where the drag left it: the template
    // point under the canvas row that only the move covered is the photo's.
    const QString saved = folder.path() + QStringLiteral("/dragged.png");
    // Saved with an empty caption set, type index 3 and quality 90; the picture must come out at
    // the template's own size.
    ASSERT_TRUE(SaveComposition(window->state(), CaptionSet{}, saved, 3, 90).ok());
    const QImage picture(saved);
    ASSERT_EQ(picture.size(), window->state().TemplatePicture.image().size());
    // (Floored: the photo's last template row is a blend of photo and template.)
    const QPointF belowF = CanvasToTemplate(window->state(), QPointF(below));
    const QPoint belowInTemplate(int(std::floor(belowF.x())), int(std::floor(belowF.y())));
    EXPECT_EQ(picture.pixel(belowInTemplate), QColor(Qt::red).rgb()) << "at " << belowInTemplate.x() << ","
                                                                     << belowInTemplate.y();

    // The right button grabs but does not drag.
    emit canvas.pointerPressed(QPoint(50, 50), Qt::RightButton, Qt::NoModifier);
    // A right-button drag of (30, 30) must leave the position where the left drag put it.
    emit canvas.pointerMoved(QPoint(80, 80), Qt::RightButton, Qt::NoModifier);
    emit canvas.pointerReleased(QPoint(80, 80), Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(double(p.DrawX - x0), 17.0);

    ASSERT_TRUE(click("MyImage14"));  // photo OK: the Main page
    ASSERT_EQ(window->navigation().current(), PageIndex::Main);
    // After photo OK on the Main page, a left drag of (50, 50) must leave DrawX unchanged.
    const long double x1 = p.DrawX;
    emit canvas.pointerPressed(QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
    emit canvas.pointerMoved(QPoint(150, 150), Qt::LeftButton, Qt::NoModifier);
    emit canvas.pointerReleased(QPoint(150, 150), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(p.DrawX, x1);
}

}  // namespace
}  // namespace pj
