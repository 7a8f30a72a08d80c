// The "Smart fit" option in the window: the face search in a worker, its
// result applied as one placement change only while the placement is still
// the design's fit of the same photo, and the switch kept in config.ini.

#include "composition/CompositeFixture.h"
#include "composition/Placement.h"
#include "faces/FaceFit.h"
#include "faces/SamplePhotos.h"
#include "shell/language/LanguageTexts.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/flow/FaceFitController.h"
#include "shell/flow/Navigation.h"
#include "shell/common/ShellContext.h"
#include "placement/PlacementPolicy.h"
#include "faces/FaceDetect.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <memory>

namespace pj {
namespace {

using test::CompositeFixture;

class FaceFitControllerTest : public ::testing::Test {
public:  // the table of changes below reaches in
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        canvas = std::make_unique<CanvasView>(528, 327);
        state.Screen = &canvas->picture();
        AllocateCanvasBuffers(state);
        state.TemplatePicture = Bitmap(test::solidImage(1056, 654, 0xFF406080u));
        state.TemplateScale = 2;
        RecreateHoleMasks(state);
        ResetTemplateColorMatrix(state);
        QPainter(&state.HoleMask[1].image()).fillRect(QRect(460, 40, 160, 560), Qt::black);  // a tall hole
        ResetView(state);
        PreparePhotoStepLayers(state);
        state.CanvasMode = 2;
        navigation = std::make_unique<Navigation>(stack, title, texts);
        context = std::make_unique<ShellContext>(
            ShellContext{state, settings, texts, *canvas, controls, *navigation, canvases, timer, nullptr, nullptr});
        controller = std::make_unique<FaceFitController>(*context);
    }

    // The design's fit of the photo into hole 1, then the search, as the photo page does.
    void place(const Bitmap& photo)
    {
        ASSERT_TRUE(FitBitmapIntoHole(state, photo));
        controller->photoPlaced(1);
    }

    // Waits for that many searches to end; how many of them were applied.
    static int waitForSearches(QSignalSpy& applied, QSignalSpy& dropped, int searches)
    {
        (void)QTest::qWaitFor([&] { return applied.count() + dropped.count() >= searches; }, 20000);
        return int(applied.count());
    }

    QTemporaryDir root;
    Settings settings{root.path()};
    LanguageTexts texts;
    CompositionState state;
    ControlRegistry controls;
    WorkflowCanvases canvases;
    QStackedWidget stack;
    QLabel title;
    test::FakeRepeatTimer timer;
    std::unique_ptr<CanvasView> canvas;
    std::unique_ptr<Navigation> navigation;
    std::unique_ptr<ShellContext> context;
    std::unique_ptr<FaceFitController> controller;
};

// The switch: on while config.ini says nothing, off only as "NoFaceFit=1".
TEST_F(FaceFitControllerTest, SwitchIsOnByDefaultAndKeptUnderOptions)
{
    EXPECT_TRUE(FaceFitController::enabled(settings));
    ASSERT_TRUE(FaceFitController::setEnabled(settings, false).ok());
    EXPECT_EQ(settings.ReadSetting(u"Options", u"NoFaceFit"), "1");
    EXPECT_FALSE(FaceFitController::enabled(settings));
    ASSERT_TRUE(FaceFitController::setEnabled(settings, true).ok());
    EXPECT_TRUE(FaceFitController::enabled(settings));

    // Switched off, a photo starts no search at all.
    ASSERT_TRUE(FaceFitController::setEnabled(settings, false).ok());
    place(Bitmap(test::gradientImage(300, 200)));
    EXPECT_EQ(controller->pendingSearches(), 0);
}

// The design's fit shows at once; the smart fit follows from the worker and
// ends where the synchronous entry point puts the same photo: the face fit
// for a portrait, the cover fit for a cup.
TEST_F(FaceFitControllerTest, SmartFitArrivesAsTheSynchronousFitWouldPlaceIt)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");
    for (const QString& path : {astronaut, coffee}) {
        SCOPED_TRACE(path.toStdString());
        const Bitmap photo = Bitmap::decodeFile(path);
        QSignalSpy applied(controller.get(), &FaceFitController::faceFitApplied);
        QSignalSpy dropped(controller.get(), &FaceFitController::searchDropped);
        place(photo);
        const PhotoPlacement designFit = state.Placement[1];
        EXPECT_EQ(controller->pendingSearches(), 1);
        ASSERT_EQ(waitForSearches(applied, dropped, 1), 1);
        EXPECT_EQ(applied.takeFirst().at(0).toInt(), 1);
        EXPECT_EQ(controller->pendingSearches(), 0);

        CompositeFixture reference(528, 327, state.TemplatePicture.image());
        reference.state.HoleMask[1] = state.HoleMask[1];
        reference.beginPhotoStep();
        ASSERT_TRUE(FitBitmapIntoHole(reference.state, photo, FaceFitMode::On));
        const PhotoPlacement& want = reference.state.Placement[1];
        const PhotoPlacement& got = state.Placement[1];
        EXPECT_TRUE(got.FitWidth != designFit.FitWidth || got.DrawY != designFit.DrawY) << "the fit changed";
        EXPECT_EQ(got.DrawX, want.DrawX);
        EXPECT_EQ(got.DrawY, want.DrawY);
        EXPECT_EQ(got.FitWidth, want.FitWidth);
        EXPECT_EQ(got.FaceRect, want.FaceRect);
        EXPECT_EQ(canvas->picture().image(), reference.canvas());
    }
}

// The user's own step, or another photo, before the result arrives: the old
// result is dropped and nothing the user did is undone.
TEST_F(FaceFitControllerTest, LateResultForAChangedPlacementIsDropped)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");
    const Bitmap face = Bitmap::decodeFile(astronaut);
    const struct {
        const char* name;
        std::function<void(FaceFitControllerTest&)> change;
        int applied;
    } cases[] = {
        {"moved", [](FaceFitControllerTest& t) { MovePhotoDown(t.state); }, 0},
        {"zoomed", [](FaceFitControllerTest& t) { EnlargePhoto(t.state); }, 0},
        // The first search is dropped; the cup's own search gives it the cover fit.
        {"another photo without a face",
         [&coffee](FaceFitControllerTest& t) { t.place(Bitmap::decodeFile(coffee)); }, 1},
        {"the same photo again", [&face](FaceFitControllerTest& t) { t.place(face); }, 1},
        {"photo step left", [](FaceFitControllerTest& t) { t.state.CanvasMode = 3; }, 0},
        {"switched off meanwhile",
         [](FaceFitControllerTest& t) { ASSERT_TRUE(FaceFitController::setEnabled(t.settings, false).ok()); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FaceFitController::setEnabled(settings, true).ok());
        state.CanvasMode = 2;
        QSignalSpy applied(controller.get(), &FaceFitController::faceFitApplied);
        QSignalSpy dropped(controller.get(), &FaceFitController::searchDropped);
        place(face);
        c.change(*this);
        const PhotoPlacement before = state.Placement[1];
        const int searches = controller->pendingSearches();
        EXPECT_EQ(waitForSearches(applied, dropped, searches), c.applied);
        if (c.applied == 0) {
            EXPECT_EQ(state.Placement[1].DrawX, before.DrawX);
            EXPECT_EQ(state.Placement[1].DrawY, before.DrawY);
            EXPECT_EQ(state.Placement[1].FitWidth, before.FitWidth);
        }
    }
}

// A slow search: the hole shows what it showed, under a busy pointer, until
// the search lands; then the photo comes in once, in its smart fit. The
// design's fit never shows on the canvas. A photo chosen later for the hole
// comes in instead; Cancel drops a photo still waiting.
TEST_F(FaceFitControllerTest, ASlowSearchShowsThePhotoOnceWhereItStays)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");
    const Bitmap face = Bitmap::decodeFile(astronaut);
    const Bitmap cup = Bitmap::decodeFile(coffee);
    controller->setSearch([](const QImage& image) {
        QThread::msleep(FaceFitController::kQuickSearchMs + 500);
        return DetectFaces(image);
    });
    // What the smart fit of a photo shows.
    auto shown = [this](const Bitmap& photo, FaceFitMode mode) {
        CompositeFixture f(528, 327, state.TemplatePicture.image());
        f.state.HoleMask[1] = state.HoleMask[1];
        f.beginPhotoStep();
        EXPECT_TRUE(FitBitmapIntoHole(f.state, photo, mode));
        return f.canvas().copy();
    };
    const struct {
        const char* name;
        std::function<void(FaceFitControllerTest&)> meanwhile;
        const Bitmap* lands;  // nullptr: nothing comes in
    } cases[] = {
        {"left to land", [](FaceFitControllerTest&) {}, &face},
        {"another photo chosen meanwhile",
         [&cup](FaceFitControllerTest& t) { EXPECT_TRUE(t.controller->place(1, cup, QStringLiteral("/cup.png"))); },
         &cup},
        {"the step cancelled", [](FaceFitControllerTest& t) { t.controller->dropWaitingPhotos(); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.Placement[1] = PhotoPlacement();
        PreparePhotoStepLayers(state);
        RenderComposite(state);
        const QImage before = canvas->picture().image().copy();
        QSignalSpy applied(controller.get(), &FaceFitController::faceFitApplied);
        QSignalSpy dropped(controller.get(), &FaceFitController::searchDropped);

        ASSERT_TRUE(controller->place(1, face, QStringLiteral("/face.png")));
        EXPECT_EQ(controller->waitingPhotos(), 1);
        EXPECT_EQ(canvas->picture().image(), before) << "the hole shows what it showed";
        EXPECT_TRUE(state.Placement[1].SourcePhoto.isNull());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        c.meanwhile(*this);
        // Every picture the canvas shows until the searches end: what it
        // showed before, then only the final one.
        QList<QImage> views;
        while (controller->pendingSearches() > 0) {
            QTest::qWait(20);
            if (canvas->picture().image() != before)
                views << canvas->picture().image().copy();
        }
        const QImage final = canvas->picture().image().copy();
        for (const QImage& view : views)
            EXPECT_EQ(view, final) << "an intermediate placement showed";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer goes";
        EXPECT_EQ(controller->waitingPhotos(), 0);
        if (c.lands) {
            EXPECT_EQ(applied.count(), 1);
            EXPECT_EQ(canvas->picture().image(), shown(*c.lands, FaceFitMode::On));
            EXPECT_EQ(state.Placement[1].SourcePath,
                      c.lands == &face ? QStringLiteral("/face.png") : QStringLiteral("/cup.png"));
            EXPECT_FALSE(PlacementTouched(state, 1));
        } else {
            EXPECT_EQ(applied.count(), 0);
            EXPECT_EQ(canvas->picture().image(), before);
            EXPECT_TRUE(state.Placement[1].SourcePhoto.isNull());
        }
    }
}

// The photo step's OK does not leave a search behind: settle applies it at once.
TEST_F(FaceFitControllerTest, SettleAppliesWhatIsStillRunning)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    QSignalSpy applied(controller.get(), &FaceFitController::faceFitApplied);
    place(Bitmap::decodeFile(astronaut));
    const long double designY = state.Placement[1].DrawY;
    controller->settle();
    EXPECT_EQ(controller->pendingSearches(), 0);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_NE(state.Placement[1].DrawY, designY);
    EXPECT_FALSE(state.Placement[1].FaceRect.isEmpty());
}

}  // namespace
}  // namespace pj
