// Another template for a composition with a photo and a caption: the photo
// is placed as if chosen again by the fit rule in force, the caption keeps
// its place on the picture and stays inside it, the change is one undo step
// that brings back the previous template, placement, caption and canvas
// exactly, and nothing asks about unsaved work on the way.

#include "composition/Geometry.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "placement/PlacementPolicy.h"
#include "shell/canvas/CanvasView.h"
#include "shell/flow/FaceFitController.h"
#include "shell/pages/MainPage.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/undo/PackedPicture.h"
#include "shell/undo/UndoController.h"
#include "support/PageShellFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

namespace pj {
namespace {

void writeTemplate(const QString& picture, QSize size, QRect hole, QColor colour)
{
    QImage scene(size, QImage::Format_RGB32);
    scene.fill(colour);
    ASSERT_TRUE(scene.save(picture));
    Bitmap mask = Bitmap::createRgb24(size.width(), size.height());
    QPainter(&mask.image()).fillRect(hole, Qt::black);
    const QString box = MaskContainerPath(picture);
    const QString file = MaskFilePath(box, 1);
    ASSERT_TRUE(WriteMaskPng(mask, file));
    ASSERT_EQ(PackMaskContainer(box, file, QString(), QString()), MaskContainerStatus::Ok);
    QFile::remove(file);
}

// The caption's box on the canvas: the caption layer's opaque pixels.
QRect captionBox(const Bitmap& layer)
{
    const QImage image = layer.image().convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

QPointF shareOf(QPointF point, QRectF fit)
{
    return QPointF((point.x() - fit.x()) / fit.width(), (point.y() - fit.y()) / fit.height());
}

// The program folder's one template folder and photo folder, listed.
void makeProgramFolder(const QString& root)
{
    for (const char* sub : {"/PhotoTemplates/MyTemplate", "/PhotoTemplates/MyPhoto", "/Mask"})
        ASSERT_TRUE(QDir().mkpath(root + QLatin1String(sub)));
    QFile config(root + QStringLiteral("/config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Template]\nCount=1\nTemplate1=MyTemplate\n[Photo]\nTemplate1=MyPhoto\n");
    config.close();
}

class TemplateChange : public test::PageShellFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeProgramFolder(path("")));
        // A wide template with a compact hole, a tall one with a low hole.
        writeTemplate(path("/PhotoTemplates/MyTemplate/a.png"), QSize(600, 400), QRect(220, 80, 160, 200),
                      QColor(200, 120, 60));
        writeTemplate(path("/PhotoTemplates/MyTemplate/b.png"), QSize(400, 600), QRect(60, 300, 280, 200),
                      QColor(60, 130, 190));
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(70, 70, 160));
        QPainter(&photo).fillRect(QRect(0, 0, 200, 150), QColor(170, 170, 90));
        ASSERT_TRUE(photo.save(path("/PhotoTemplates/MyPhoto/p.png")));
        buildShell();
        ASSERT_TRUE(FaceFitController::setEnabled(settings, GetParam()).ok());
    }

    void chooseTemplate(int slot)
    {
        clickControl("MyImage64");
        temple->clickSlot(slot);
        clickControl("MyImage5");
        ASSERT_EQ(navigation->current(), PageIndex::Main);
    }
};

TEST_P(TemplateChange, RefitsByTheRuleKeepsTheCaptionAndIsOneUndoStep)
{
    chooseTemplate(1);
    clickControl("MyImage65");
    // One hole: the photo page offers no selector for holes 2 and 3.
    EXPECT_FALSE(shown("MyImage82"));
    EXPECT_FALSE(shown("MyImage81"));
    photo->clickSlot(1);
    clickControl("MyImage14");
    // A caption low on the picture, as on a greeting card.
    clickControl("MyImage67");
    auto* size = qobject_cast<QLineEdit*>(controls.widget(QStringLiteral("Edit1")));
    auto* memo = qobject_cast<QPlainTextEdit*>(controls.widget(QStringLiteral("Memo1")));
    ASSERT_TRUE(size && memo);
    size->setText(QStringLiteral("40"));
    emit size->editingFinished();
    memo->setPlainText(QStringLiteral("Hello Space"));
    const QPoint from(200, 150);
    emit canvas->pointerPressed(from, Qt::LeftButton, Qt::NoModifier);
    emit canvas->pointerMoved(from + QPoint(20, 60), Qt::LeftButton, Qt::NoModifier);
    emit canvas->pointerReleased(from + QPoint(20, 60), Qt::LeftButton, Qt::NoModifier);
    clickControl("MyImage62");
    ASSERT_EQ(navigation->current(), PageIndex::Main);

    const QImage before = screen();
    const PhotoPlacement placedBefore = state.Placement[1];
    const QString templateBefore = state.TemplatePath;
    const QRect captionBefore = captionBox(canvases.CaptionLayer);
    ASSERT_FALSE(captionBefore.isEmpty());
    const QPointF shareBefore = shareOf(QRectF(captionBefore).center(), ComputeFitRect(state));
    const int questions = questionsAsked;

    chooseTemplate(2);
    EXPECT_EQ(questionsAsked, questions) << "a template change loses nothing and asks nothing";
    ASSERT_EQ(state.TemplatePath, path("/PhotoTemplates/MyTemplate/b.png"));

    // The photo where choosing it now would put it, by the rule in force.
    CompositionState fresh = state;
    Bitmap scratch(canvas->picture().image().copy());
    fresh.Screen = &scratch;
    ASSERT_TRUE(PlacePhotoFile(fresh, 1, path("/PhotoTemplates/MyPhoto/p.png"), RuleForSmartFit(GetParam())));
    EXPECT_EQ(state.Placement[1].DrawX, fresh.Placement[1].DrawX);
    EXPECT_EQ(state.Placement[1].DrawY, fresh.Placement[1].DrawY);
    EXPECT_EQ(state.Placement[1].FitWidth, fresh.Placement[1].FitWidth);

    // The caption at the same place of the picture, and inside it.
    const QRectF fit = ComputeFitRect(state);
    const QRect captionAfter = captionBox(canvases.CaptionLayer);
    ASSERT_FALSE(captionAfter.isEmpty());
    const QPointF shareAfter = shareOf(QRectF(captionAfter).center(), fit);
    EXPECT_NEAR(shareAfter.x(), shareBefore.x(), 0.03);
    EXPECT_NEAR(shareAfter.y(), shareBefore.y(), 0.03);
    EXPECT_TRUE(fit.adjusted(-1, -1, 1, 1).contains(QRectF(captionAfter)))
        << "the caption lies outside the picture";
    const QImage after = screen();

    // One undo step brings it all back, canvas identical; redo goes again.
    ASSERT_TRUE(undo->stack().canUndo());
    undo->undo();
    EXPECT_EQ(state.TemplatePath, templateBefore);
    EXPECT_EQ(state.Placement[1].DrawX, placedBefore.DrawX);
    EXPECT_EQ(state.Placement[1].DrawY, placedBefore.DrawY);
    EXPECT_EQ(state.Placement[1].FitWidth, placedBefore.FitWidth);
    EXPECT_EQ(captionBox(canvases.CaptionLayer), captionBefore);
    EXPECT_TRUE(screen() == before) << "the canvas is not the one before the change";
    undo->redo();
    EXPECT_EQ(state.TemplatePath, path("/PhotoTemplates/MyTemplate/b.png"));
    EXPECT_TRUE(screen() == after);
    // And back to the first template by hand: the caption has not wandered.
    chooseTemplate(1);
    EXPECT_LE((QRectF(captionBox(canvases.CaptionLayer)).center() - QRectF(captionBefore).center()).manhattanLength(),
              3.0);
}

// A transparent frame chosen after scrolling the browser, the browser
// scrolled back, then OK: the frame's holes go into the frame's own
// container, and the template the marked slot now shows keeps its own.
class FrameAfterScrolling : public test::PageShellFixture {};

TEST_F(FrameAfterScrolling, TemplateOkSavesTheHolesOfTheTemplateLoaded)
{
    for (const char* sub : {"/PhotoTemplates/MyTemplate", "/PhotoTemplates/MyPhoto", "/Mask"})
        ASSERT_TRUE(QDir().mkpath(path(sub)));
    QFile config(path("/config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Template]\nCount=1\nTemplate1=MyTemplate\n[Photo]\nTemplate1=MyPhoto\n");
    config.close();
    for (const char* name : {"a", "b", "c", "d"})
        writeTemplate(path("/PhotoTemplates/MyTemplate/") + QLatin1String(name) + QStringLiteral(".png"),
                      QSize(300, 200), QRect(100, 50, 100, 100), QColor(200, 120, 60));
    // The frame: opaque but for one transparent window.
    QImage frame(300, 200, QImage::Format_ARGB32);
    frame.fill(QColor(240, 230, 200));
    {
        QPainter p(&frame);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(40, 40, 120, 110), Qt::transparent);
    }
    const QString framePath = path("/PhotoTemplates/MyTemplate/e-frame.png");
    ASSERT_TRUE(frame.save(framePath));
    const QString fourth = path("/PhotoTemplates/MyTemplate/d.png");
    QFile fourthBox(MaskContainerPath(fourth));
    ASSERT_TRUE(fourthBox.open(QIODevice::ReadOnly));
    const QByteArray fourthBytes = fourthBox.readAll();
    fourthBox.close();
    buildShell();

    clickControl("MyImage64");
    temple->browser().scrollDown();
    const int frameSlot = 4;
    ASSERT_EQ(temple->browser().slotPath(frameSlot), framePath);
    temple->clickSlot(frameSlot);
    ASSERT_EQ(state.TemplatePath, framePath);
    temple->browser().scrollUp();
    ASSERT_EQ(temple->browser().markedPath(), fourth) << "the case needs the marked slot to show another template";
    clickControl("MyImage5");
    ASSERT_EQ(navigation->current(), PageIndex::Main);

    const QString frameBox = MaskContainerPath(state.CurrentMaskBase);
    EXPECT_TRUE(QFile::exists(frameBox)) << "the frame got no container";
    EXPECT_NE(frameBox, MaskContainerPath(fourth));
    ASSERT_TRUE(fourthBox.open(QIODevice::ReadOnly));
    EXPECT_EQ(fourthBox.readAll(), fourthBytes) << "another template's container was replaced";
    // The fourth template still brings its own hole.
    clickControl("MyImage64");
    temple->clickSlot(4);
    ASSERT_EQ(state.TemplatePath, fourth);
    clickControl("MyImage5");
    const HoleBoundsResult hole = ComputeHoleBounds(state.HoleMask[1]);
    ASSERT_TRUE(hole.found);
    EXPECT_EQ(QRect(QPoint(hole.box.Left, hole.box.Top), QPoint(hole.box.Right, hole.box.Bottom)),
              QRect(100, 50, 100, 100));
}

// A template change between two 24-megapixel templates: with their masks
// each is more than the whole undo memory, so the step is kept without the
// pixels and reads the template again when it is undone. A template file
// changed since is said, and the step goes instead of showing another picture.
class LargeTemplateChange : public test::PageShellFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeProgramFolder(path("")));
        writeTemplate(path("/PhotoTemplates/MyTemplate/a.png"), kSize, QRect(2200, 800, 1600, 2000),
                      QColor(200, 120, 60));
        writeTemplate(path("/PhotoTemplates/MyTemplate/b.png"), kSize, QRect(600, 1500, 2800, 2000),
                      QColor(60, 130, 190));
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(70, 70, 160));
        QPainter(&photo).fillRect(QRect(0, 0, 200, 150), QColor(170, 170, 90));
        ASSERT_TRUE(photo.save(path("/PhotoTemplates/MyPhoto/p.png")));
        buildShell();
        ASSERT_TRUE(FaceFitController::setEnabled(settings, false).ok());
    }

    void chooseTemplate(int slot)
    {
        clickControl("MyImage64");
        temple->clickSlot(slot);
        clickControl("MyImage5");
        ASSERT_EQ(navigation->current(), PageIndex::Main);
    }

    // Answers the message boxes that open meanwhile, keeping their texts.
    QStringList answerMessages(const std::function<void()>& action)
    {
        QStringList said;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&said] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                said << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        timer.start();
        action();
        return said;
    }

    static constexpr QSize kSize{6000, 4000};
};

TEST_F(LargeTemplateChange, IsUndoneFromTheTemplateFileAndAChangedFileIsSaid)
{
    chooseTemplate(1);
    clickControl("MyImage65");
    photo->clickSlot(1);
    clickControl("MyImage14");
    const QImage before = screen();
    const QString first = state.TemplatePath;
    const quint64 pictureBefore = PictureChecksum(state.TemplatePicture.image());
    const quint64 maskBefore = PictureChecksum(state.HoleMask[1].image());
    const PhotoPlacement placedBefore = state.Placement[1];

    chooseTemplate(2);
    ASSERT_EQ(state.TemplatePath, path("/PhotoTemplates/MyTemplate/b.png"));
    const QImage after = screen();
    ASSERT_FALSE(after == before);
    ASSERT_TRUE(undo->stack().canUndo()) << "the template change was dropped from undo";
    EXPECT_LT(undo->bytes(), UndoController::kByteLimit / 16) << "the step keeps the templates' pixels";

    undo->undo();
    EXPECT_EQ(state.TemplatePath, first);
    EXPECT_EQ(PictureChecksum(state.TemplatePicture.image()), pictureBefore);
    EXPECT_EQ(PictureChecksum(state.HoleMask[1].image()), maskBefore);
    EXPECT_EQ(state.Placement[1].DrawX, placedBefore.DrawX);
    EXPECT_EQ(state.Placement[1].DrawY, placedBefore.DrawY);
    EXPECT_EQ(state.Placement[1].FitWidth, placedBefore.FitWidth);
    EXPECT_TRUE(screen() == before) << "the canvas is not the one before the change";
    // The hub's next steps stay open on the template brought back.
    EXPECT_TRUE(main->isStepShown(3));
    undo->redo();
    EXPECT_EQ(state.TemplatePath, path("/PhotoTemplates/MyTemplate/b.png"));
    EXPECT_TRUE(screen() == after);

    // The first template's file is replaced meanwhile: the undo says so and
    // changes nothing; the step is gone.
    QImage other(kSize, QImage::Format_RGB32);
    other.fill(QColor(10, 200, 10));
    ASSERT_TRUE(other.save(first));
    const QStringList said = answerMessages([this] { undo->undo(); });
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("a.png"))) << said[0].toStdString();
    EXPECT_EQ(said[0], texts.slot(TextSlot::TemplateNotBackMessage).arg(QDir::toNativeSeparators(first)));
    EXPECT_EQ(state.TemplatePath, path("/PhotoTemplates/MyTemplate/b.png"));
    EXPECT_TRUE(screen() == after);
    EXPECT_FALSE(undo->stack().canUndo());
}

INSTANTIATE_TEST_SUITE_P(FitRule, TemplateChange, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SmartFit" : "DesignedFit");
                         });

}  // namespace
}  // namespace pj
