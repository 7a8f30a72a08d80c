// The page flow in the real window: every step, OK, Cancel and switch, what
// each shows and hides, the warnings that stop a step, and what the Cancels
// put back.

#include "BoxTemplate.h"
#include "ProgramFolderFixture.h"

#include "composition/Geometry.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "shell/app/TForm1.h"
#include "shell/files/CompositionFileController.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/canvas/CanvasView.h"
#include "shell/flow/FaceFitController.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <functional>
#include <set>
#include <string>

namespace pj {
namespace {

constexpr QSize kTemplateSize(600, 300);

// Every pixel differs from its neighbours, so any move or zoom shows.
QImage gradient(QSize size)
{
    return test::PixelGradient(size);
}

// The share of pixels that differ between two pictures of one size.
double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            differing += p[col] != q[col];
    }
    return double(differing) / (double(x.width()) * x.height());
}

// Public: the walk's steps act on the fixture from outside.
class PageFlowTest : public test::ProgramFolderFixture {
public:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        set("Options", "IsFirst", QStringLiteral("0"));
        // a.png: holes 1 (100, 75)..(249, 224) and 2 (400, 50)..(499, 149).
        // b.png: no hole 1, only a hole 2.
        holes = path(u"/PhotoTemplates/MyTemplate/a.png");
        writeTemplate(holes, {QRect(100, 75, 150, 150), QRect(400, 50, 100, 100)}, QColor(200, 60, 40));
        writeTemplate(path(u"/PhotoTemplates/MyTemplate/b.png"), {QRect(), QRect(300, 100, 100, 100)},
                      QColor(40, 160, 90));
        ASSERT_TRUE(gradient(QSize(400, 300)).save(path(u"/PhotoTemplates/MyPhoto/a.png")));
        ASSERT_TRUE(gradient(QSize(300, 400)).mirrored(true, false).save(path(u"/PhotoTemplates/MyPhoto/b.png")));

        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        window->show();        // The walks change templates with work on the canvas: the question
        // before unsaved work is lost gets "Don't save".
        window->compositionFiles().setQuestion(
            [](QWidget*) { return CompositionFileController::Answer::Discard; });
    }

    void writeTemplate(const QString& picture, const std::vector<QRect>& boxes, QColor colour)
    {
        test::WriteBoxTemplate(picture, kTemplateSize, boxes, colour);
    }

    // Clicks a button as the user can: only a shown, enabled one.
    void click(const char* name) { ASSERT_TRUE(window->controls().click(QString::fromLatin1(name))) << name; }
    TemplePage& temple() { return *static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple)); }
    PhotoPage& photo() { return *static_cast<PhotoPage*>(window->navigation().page(PageIndex::Photo)); }
    CompositionState& state() { return window->state(); }
    PageIndex page() { return window->navigation().current(); }
    QImage screen() { return window->canvas().picture().image().copy(); }
    // Not hidden by the program, whether or not its page is the shown one.
    bool notHidden(const char* name)
    {
        QWidget* w = window->controls().widget(QString::fromLatin1(name));
        return w && !w->isHidden();
    }
    QString title() { return static_cast<QLabel*>(window->controls().widget(QStringLiteral("Label5")))->text(); }

    // Steps 1 and 2 with photo a in hole 1 (and photo b in hole 2 when asked).
    void makeComposite(bool secondPhoto)
    {
        click("MyImage64");
        temple().clickSlot(1);
        click("MyImage5");
        click("MyImage65");
        photo().clickSlot(1);
        if (secondPhoto) {
            click("MyImage82");
            photo().clickSlot(2);
        }
        click("MyImage14");
        ASSERT_EQ(page(), PageIndex::Main);
        settleFits();
    }

    // The smart fit of a photo lands when its search ends; pictures are
    // compared after it has.
    void settleFits() { window->context().faceFit->settle(); }

    QString holes;
    std::unique_ptr<TForm1> window;
};

// The controls whose showing the walk follows: the Main page's steps, glows
// and output buttons, and the chrome below the canvas.
constexpr const char* kFollowed[] = {"Panel7",   "Panel8",    "Panel9",    "Panel10",    "Image18",  "Image19",
                                     "Image20",  "MyImage70", "MyImage68", "PrintButton", "MyImage32", "MyImage33",
                                     "Panel12",  "Panel4",    "MyImage43", "MyImage89",  "MyImage90"};

struct WalkStep {
    const char* what;
    std::function<void(PageFlowTest&)> act;
    PageIndex page;
    TextSlot warning;  // WarningCaption: no warning
    std::set<std::string> shown;
    // Set by the switch, cleared only when the Edit page is left.
    bool maskEditFromEditPage = false;
};

// The "Edit" button and the switch panel's two buttons are made when the page
// is built; hidden in the list means the user cannot reach them now.
const std::set<std::string> kHub{"Panel7", "MyImage90", "MyImage43"};
std::set<std::string> with(std::set<std::string> base, std::initializer_list<const char*> more,
                           std::initializer_list<const char*> less = {})
{
    for (const char* m : more)
        base.insert(m);
    for (const char* l : less)
        base.erase(l);
    return base;
}

TEST_F(PageFlowTest, EveryButtonOpensItsPageWithItsTitleAndShowsOnlyItsControls)
{
    const auto unlocked2 = with(kHub, {"Panel8", "Image18"});
    const auto unlockedAll =
        with(unlocked2, {"Panel9", "Panel10", "Image19", "Image20", "MyImage70", "MyImage68", "PrintButton"});
    const auto editChrome = with(unlockedAll, {"MyImage32", "MyImage33", "Panel12", "Panel4"});
    const auto maskFromEdit = with(unlockedAll, {"Panel12", "MyImage89"}, {"MyImage90", "MyImage43"});
    const auto maskFromTemplate = with(unlockedAll, {"MyImage32", "MyImage33"});
    using P = PageIndex;
    const TextSlot none = TextSlot::WarningCaption;
    const std::vector<WalkStep> walk{
        {"step 1", [](PageFlowTest& t) { t.click("MyImage64"); }, P::Temple, none, kHub},
        {"template OK, nothing chosen", [](PageFlowTest& t) { t.click("MyImage5"); }, P::Temple,
         TextSlot::EmptyHoleMessage, kHub},
        {"template OK, only hole 2",
         [](PageFlowTest& t) {
             t.temple().clickSlot(2);
             t.click("MyImage5");
         },
         P::Temple, TextSlot::EmptyHoleMessage, kHub},
        {"template OK",
         [](PageFlowTest& t) {
             t.temple().clickSlot(1);
             t.click("MyImage5");
         },
         P::Main, none, unlocked2},
        {"step 2", [](PageFlowTest& t) { t.click("MyImage65"); }, P::Photo, none, unlocked2},
        {"photo OK without a photo", [](PageFlowTest& t) { t.click("MyImage14"); }, P::Photo,
         TextSlot::NoPhotoMessage, unlocked2},
        {"photo OK",
         [](PageFlowTest& t) {
             t.photo().clickSlot(1);
             t.click("MyImage14");
         },
         P::Main, none, unlockedAll},
        {"step 3", [](PageFlowTest& t) { t.click("MyImage66"); }, P::Edit, none, editChrome},
        {"switch to the mask", [](PageFlowTest& t) { t.click("MyImage90"); }, P::Mask, none, maskFromEdit, true},
        {"switch back", [](PageFlowTest& t) { t.click("MyImage89"); }, P::Edit, none, editChrome, true},
        {"switch to the mask again", [](PageFlowTest& t) { t.click("MyImage90"); }, P::Mask, none, maskFromEdit, true},
        {"mask OK goes back to the Edit page", [](PageFlowTest& t) { t.click("MyImage42"); }, P::Edit, none,
         editChrome, true},
        {"edit Cancel", [](PageFlowTest& t) { t.click("MyImage58"); }, P::Main, none, unlockedAll},
        {"step 3 again", [](PageFlowTest& t) { t.click("MyImage66"); }, P::Edit, none, editChrome},
        {"edit OK", [](PageFlowTest& t) { t.click("MyImage57"); }, P::Main, none, unlockedAll},
        {"step 4", [](PageFlowTest& t) { t.click("MyImage67"); }, P::Text, none, unlockedAll},
        {"text OK", [](PageFlowTest& t) { t.click("MyImage62"); }, P::Main, none, unlockedAll},
        {"step 4 again", [](PageFlowTest& t) { t.click("MyImage67"); }, P::Text, none, unlockedAll},
        {"text Cancel", [](PageFlowTest& t) { t.click("MyImage63"); }, P::Main, none, unlockedAll},
        {"step 1 again", [](PageFlowTest& t) { t.click("MyImage64"); }, P::Temple, none, unlockedAll},
        {"template Edit",
         [](PageFlowTest& t) {
             t.temple().clickSlot(1);
             t.click("MyImage7");
         },
         P::Mask, none, maskFromTemplate},
        {"mask Cancel", [](PageFlowTest& t) { t.click("MyImage43"); }, P::Temple, none, unlockedAll},
        {"template Cancel", [](PageFlowTest& t) { t.click("MyImage6"); }, P::Main, none, unlockedAll},
        {"step 2 again", [](PageFlowTest& t) { t.click("MyImage65"); }, P::Photo, none, unlockedAll},
        {"photo Cancel", [](PageFlowTest& t) { t.click("MyImage16"); }, P::Main, none, unlockedAll},
    };

    EXPECT_EQ(page(), P::Main);
    for (const char* name : kFollowed)
        EXPECT_EQ(notHidden(name), kHub.count(name) == 1) << "at start: " << name;
    for (const WalkStep& step : walk) {
        SCOPED_TRACE(step.what);
        QStringList warnings;
        {
            test::MessageBoxCatcher boxes;
            step.act(*this);
            warnings = boxes.texts;
        }
        if (HasFatalFailure())
            return;
        EXPECT_EQ(page(), step.page);
        EXPECT_EQ(title(), window->texts().slot(pageTitleSlot(int(step.page))));
        if (step.warning == none)
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'|').toStdString();
        else
            EXPECT_EQ(warnings, QStringList{window->texts().slot(step.warning)});
        for (const char* name : kFollowed)
            EXPECT_EQ(notHidden(name), step.shown.count(name) == 1) << name;
        EXPECT_EQ(state().MaskEditFromEditPage, step.maskEditFromEditPage);
    }
}

// Template Cancel puts back the canvas of the moment step 1 was pressed,
// whatever the browser showed meanwhile.
TEST_F(PageFlowTest, TemplateCancelPutsBackTheCanvasOfStepOne)
{
    makeComposite(true);
    const QImage before = screen();
    click("MyImage64");
    temple().clickSlot(2);
    ASSERT_GT(differingShare(screen(), before), 0.5) << "the browser shows the other template";
    click("MyImage6");
    EXPECT_EQ(page(), PageIndex::Main);
    EXPECT_EQ(screen(), before);
}

// Photo Cancel puts back the canvas and every hole as they were when step 2
// was pressed: a photo chosen meanwhile, for a full hole or an empty one,
// shows neither in the next step nor in the saved picture.
TEST_F(PageFlowTest, PhotoCancelPutsBackTheCanvasAndEveryHolesPhoto)
{
    makeComposite(false);
    const QImage before = screen();
    const PhotoPlacement first = state().Placement[1];
    ASSERT_TRUE(HasPhoto(state(), 1));
    ASSERT_FALSE(HasPhoto(state(), 2));

    click("MyImage65");
    photo().clickSlot(2);  // another photo for hole 1
    click("MyImage82");
    photo().clickSlot(1);  // and one for the empty hole 2
    ASSERT_TRUE(HasPhoto(state(), 2));
    click("MyImage83");  // hole 1 current again, as when step 2 opened
    ASSERT_GT(differingShare(screen(), before), 0.02);
    click("MyImage16");

    EXPECT_EQ(page(), PageIndex::Main);
    EXPECT_EQ(screen(), before);
    const PhotoPlacement& now = state().Placement[1];
    EXPECT_EQ(now.SourcePhoto.image(), first.SourcePhoto.image());
    EXPECT_EQ(now.WorkingPhoto.image(), first.WorkingPhoto.image());
    EXPECT_EQ(double(now.DrawX), double(first.DrawX));
    EXPECT_EQ(now.FitWidth, first.FitWidth);
    EXPECT_EQ(now.ZoomSteps, first.ZoomSteps);
    EXPECT_FALSE(HasPhoto(state(), 2));
    EXPECT_EQ(state().Placement[2].FitWidth, 0.0f);

    // The Edit page draws the composition of before, not the cancelled one.
    click("MyImage66");
    EXPECT_LT(differingShare(screen(), before), 0.005);
}

// Edit Cancel leaves the page without undoing its changes; Edit OK after a
// zoom onto the hole keeps a composite of the whole template.
TEST_F(PageFlowTest, EditCancelKeepsTheChangesAndEditOkZoomsBackOut)
{
    makeComposite(true);
    click("MyImage66");
    const int hole = state().CurrentHole;
    const float zoomSteps = state().Placement[hole].ZoomSteps;
    TMyImage* enlarge = window->controls().button(QStringLiteral("MyImage49"));
    ASSERT_TRUE(enlarge && enlarge->isVisible());
    emit enlarge->mouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    emit enlarge->mouseUp(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const float enlarged = state().Placement[hole].ZoomSteps;
    ASSERT_NE(enlarged, zoomSteps);
    const QImage adjusted = screen();
    click("MyImage58");
    EXPECT_EQ(page(), PageIndex::Main);
    EXPECT_EQ(state().Placement[hole].ZoomSteps, enlarged);
    EXPECT_EQ(screen(), adjusted);
    EXPECT_EQ(window->canvases().PhotoStepResult.image(), adjusted)
        << "the captions go over the kept changes, as the save writes them";

    click("MyImage66");
    const QImage whole = screen();
    EXPECT_LT(differingShare(whole, adjusted), 0.005) << "step 3 again starts from the kept changes";
    const float viewX = state().ViewX, viewY = state().ViewY, viewWidth = state().ViewWidth;
    click("MyImage32");
    click("MyImage32");
    ASSERT_EQ(state().ZoomFit, 3);
    ASSERT_GT(differingShare(screen(), whole), 0.5) << "zoomed onto hole 1";
    click("MyImage57");
    EXPECT_EQ(page(), PageIndex::Main);
    EXPECT_EQ(state().ZoomFit, 1);
    EXPECT_FLOAT_EQ(state().ViewX, viewX);
    EXPECT_FLOAT_EQ(state().ViewY, viewY);
    EXPECT_FLOAT_EQ(state().ViewWidth, viewWidth);
    const QImage kept = window->canvases().PhotoStepResult.image();
    EXPECT_EQ(kept, screen());
    EXPECT_LT(differingShare(kept, whole), 0.2);
}

// Mask OK on the Mask page entered through the switch writes no template:
// the drawn change stays in the composition and the Edit page opens again.
TEST_F(PageFlowTest, MaskOkFromTheEditPageSavesNoTemplate)
{
    makeComposite(true);
    QFile container(MaskContainerPath(holes));
    ASSERT_TRUE(container.open(QIODevice::ReadOnly));
    const QByteArray saved = container.readAll();
    container.close();
    click("MyImage66");
    click("MyImage90");
    const int hole = state().CurrentHole;
    const QImage maskBefore = state().HoleMask[hole].image().copy();
    CanvasView& canvas = window->canvas();
    emit canvas.pointerPressed(QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
    emit canvas.pointerReleased(QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
    ASSERT_NE(state().HoleMask[hole].image(), maskBefore) << "the brush dab";
    click("MyImage42");
    EXPECT_EQ(page(), PageIndex::Edit);
    ASSERT_TRUE(container.open(QIODevice::ReadOnly));
    EXPECT_EQ(container.readAll(), saved);
    EXPECT_NE(state().HoleMask[hole].image(), maskBefore);
}

// Mask Cancel discards the drawing, and the canvas stops showing it, also
// when hole 1 is the hole being edited.
TEST_F(PageFlowTest, MaskCancelShowsTheSavedHolesAgain)
{
    click("MyImage64");
    temple().clickSlot(1);
    click("MyImage7");
    ASSERT_EQ(state().CurrentHole, 1);
    const QImage opened = screen();
    CanvasView& canvas = window->canvas();
    for (QPoint p : {QPoint(350, 200), QPoint(450, 200), QPoint(450, 250), QPoint(350, 250)}) {
        emit canvas.pointerMoved(p, Qt::NoButton, Qt::NoModifier);
        emit canvas.pointerPressed(p, Qt::LeftButton, Qt::NoModifier);
        emit canvas.pointerReleased(p, Qt::LeftButton, Qt::NoModifier);
    }
    emit canvas.pointerPressed(QPoint(351, 201), Qt::LeftButton, Qt::NoModifier);
    emit canvas.pointerReleased(QPoint(351, 201), Qt::LeftButton, Qt::NoModifier);
    ASSERT_GT(differingShare(screen(), opened), 0.01) << "the added area shows";
    click("MyImage43");
    EXPECT_EQ(page(), PageIndex::Temple);
    EXPECT_EQ(screen(), opened);
}

// Edit Cancel while zoomed onto a hole leaves the whole template on the
// canvas: the hub shows it, and step 2 takes it as the template around the
// holes (a magnified picture would show through the empty hole 2).
TEST_F(PageFlowTest, EditCancelWhileZoomedLeavesTheWholeTemplate)
{
    makeComposite(false);
    const QImage whole = screen();
    click("MyImage66");
    click("MyImage32");
    click("MyImage32");
    ASSERT_GT(differingShare(screen(), whole), 0.5);
    click("MyImage58");
    EXPECT_EQ(page(), PageIndex::Main);
    EXPECT_EQ(state().ZoomFit, 1);
    EXPECT_LT(differingShare(screen(), whole), 0.2);

    click("MyImage65");
    photo().clickSlot(1);
    settleFits();
    EXPECT_LT(differingShare(screen(), whole), 0.005);
}

}  // namespace
}  // namespace pj
