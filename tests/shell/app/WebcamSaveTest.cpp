// "Take pictures!" in the real window leaves the camera's last frame as the
// hole's photo, and the full-size save writes that photo, not the live
// preview's scaled copy or an older frame.

#include "ProgramFolderFixture.h"

#include "caption/CaptionItem.h"
#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "library/SyntheticFrameSource.h"
#include "output/SaveComposition.h"
#include "shell/app/TForm1.h"
#include "shell/pages/WebcamPanel.h"

#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>

namespace pj {
namespace {

class WebcamSaveTest : public test::ProgramFolderFixture {
protected:
    static constexpr QRgb kTemplate = 0xFF406080u;
    static constexpr QRgb kBluePhoto = 0xFF0000FFu;

    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        panel = &window->webcam();
        panel->setSourceFactory([this] {
            auto s = std::make_unique<SyntheticFrameSource>(QList<FrameFormat>{{QSize(160, 120), 30, 30, "RGB"}});
            camera = s.get();
            return s;
        });
    }

    // A template twice the canvas's size, so the save renders at a scale the
    // canvas does not. The masks are template-sized: hole 1 (40,40 .. 239,239)
    // holds a blue photo, hole 2 (600,80 .. 799,279) is empty and current.
    void composeTwoHoles()
    {
        CompositionState& s = window->state();
        QImage templ(2 * 528, 2 * 327, QImage::Format_ARGB32);
        templ.fill(kTemplate);
        s.TemplatePicture = Bitmap(templ);
        s.TemplateScale = ComputeFitScale(templ.width(), templ.height(), s.CanvasWidth(), s.CanvasHeight());
        RecreateHoleMasks(s);
        ResetTemplateColorMatrix(s);
        for (auto [hole, area] : {std::pair{1, QRect(40, 40, 200, 200)}, std::pair{2, QRect(600, 80, 200, 200)}}) {
            QPainter p(&s.HoleMask[hole].image());
            p.fillRect(area, Qt::black);
        }
        for (int hole = 1; hole <= kHoleCount; ++hole)
            s.HoleBounds[hole] = ComputeHoleBounds(s.HoleMask[hole]).box;
        ResetView(s);
        PreparePhotoStepLayers(s);
        s.CurrentHole = 1;
        QImage photo(80, 60, QImage::Format_ARGB32);
        photo.fill(kBluePhoto);
        ASSERT_TRUE(FitBitmapIntoHole(s, Bitmap(photo)));
        s.CurrentHole = 2;
        SelectPhotoPageHole(s, 2);
    }

    QImage frame(QRgb colour) const
    {
        QImage f(160, 120, QImage::Format_ARGB32);
        f.fill(colour);
        return f;
    }

    std::unique_ptr<TForm1> window;
    WebcamPanel* panel = nullptr;
    SyntheticFrameSource* camera = nullptr;
};

TEST_F(WebcamSaveTest, TakePicturesLeavesTheLastFrameAsThePhotoTheSaveWrites)
{
    composeTwoHoles();
    window->show();
    panel->show();
    ASSERT_TRUE(window->controls().click(QStringLiteral("MyImage39")));
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->isActive());

    QSignalSpy shown(panel, &WebcamPanel::frameShown);
    camera->pushFrame(frame(0xFF00FF00u));
    ASSERT_TRUE(shown.wait(2000));
    // The last frame is not shown before the button freezes it.
    camera->pushFrame(frame(0xFF123456u));
    ASSERT_TRUE(window->controls().click(QStringLiteral("MyImage41")));
    ASSERT_FALSE(camera->isActive());

    const QString file = path(u"/shot.png");
    CaptionSet noCaptions;
    const SaveResult result = SaveComposition(window->state(), noCaptions, file, 3, 100);
    ASSERT_TRUE(result.ok()) << imaging::statusText(result.status).toStdString();
    EXPECT_EQ(result.size, QSize(2 * 528, 2 * 327));

    QImageReader reader(file);
    const QImage saved = reader.read();
    ASSERT_FALSE(saved.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(saved.size(), QSize(2 * 528, 2 * 327));
    struct Probe {
        const char* what;
        QPoint at;
        QRgb colour;
    };
    for (const Probe& p : {Probe{"hole 2 shows the last frame", {700, 180}, 0xFF123456u},
                           Probe{"hole 2's corner too", {610, 90}, 0xFF123456u},
                           Probe{"hole 1 keeps its photo", {140, 140}, kBluePhoto},
                           Probe{"the template around the holes", {400, 500}, kTemplate}})
        EXPECT_EQ(saved.pixel(p.at) | 0xFF000000u, p.colour) << p.what;

    // The save leaves the taken photo in place: a second save writes it again.
    const QString again = path(u"/again.png");
    ASSERT_TRUE(SaveComposition(window->state(), noCaptions, again, 3, 100).ok());
    EXPECT_EQ(QImage(again).pixel(700, 180) | 0xFF000000u, 0xFF123456u);
}

}  // namespace
}  // namespace pj
