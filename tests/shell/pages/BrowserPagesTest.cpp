// The template and photo pages inside a hand-built shell: the page stack,
// the canvas, navigation and the workflow steps, with a program folder of
// templates and photos made for each test.

#include "composition/Geometry.h"
#include "composition/RepeatTimer.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/pages/CanvasView.h"
#include "shell/pages/ControlRegistry.h"
#include "shell/pages/MainPage.h"
#include "shell/pages/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/pages/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/pages/Workflow.h"
#include "shell/settings/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace pj {
namespace {

constexpr QSize kTemplateSize(600, 300);

QImage scene(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width() / 4, size.height() / 4), Qt::white);
    return image;
}

// Hole 1: the box (100, 75) .. (250, 225) of a 600 x 300 template.
Bitmap boxMask()
{
    Bitmap mask = Bitmap::createRgb24(kTemplateSize.width(), kTemplateSize.height());
    QPainter p(&mask.image());
    p.fillRect(QRect(100, 75, 150, 150), Qt::black);
    return mask;
}

class BrowserPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* sub : {"/PhotoTemplates/MyTemplate", "/PhotoTemplates/Fun", "/PhotoTemplates/MyPhoto", "/Mask",
                                "/elsewhere"})
            ASSERT_TRUE(QDir().mkpath(root.path() + QLatin1String(sub)));
        writeConfig(QByteArray());
        // MyTemplate: one template with a hole, one without a container.
        withHole = path("/PhotoTemplates/MyTemplate/a.jpg");
        saveTemplate(withHole, QColor(200, 60, 40), true);
        noHole = path("/PhotoTemplates/MyTemplate/b.png");
        saveTemplate(noHole, QColor(40, 160, 60), false);
        cat = path("/PhotoTemplates/MyPhoto/cat.jpg");
        dog = path("/PhotoTemplates/MyPhoto/dog.png");
        ASSERT_TRUE(scene(QSize(400, 300), QColor(90, 90, 200)).save(cat));
        ASSERT_TRUE(scene(QSize(300, 400), QColor(200, 200, 90)).save(dog));
        build();
    }

    void TearDown() override
    {
        workflow.reset();
        delete window;
    }

    QString path(const char* relative) const { return root.path() + QLatin1String(relative); }

    void writeConfig(const QByteArray& extra)
    {
        QFile f(path("/config.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Template]\nCount=2\nTemplate1=MyTemplate\nTemplate2=Fun\n[Photo]\nTemplate1=MyPhoto\n");
        f.write(extra);
    }

    void saveTemplate(const QString& file, QColor colour, bool withContainer, const QString& container = QString())
    {
        ASSERT_TRUE(scene(kTemplateSize, colour).save(file, nullptr, 95));
        if (!withContainer)
            return;
        const QString box = container.isEmpty() ? MaskContainerPath(file) : container;
        const QString maskFile = MaskFilePath(box, 1);
        ASSERT_TRUE(WriteMaskPng(boxMask(), maskFile));
        ASSERT_EQ(PackMaskContainer(box, maskFile, QString(), QString()), MaskContainerStatus::Ok);
        QFile::remove(maskFile);
    }

    void build()
    {
        window = new QWidget;
        window->resize(800, 600);
        stack = new QStackedWidget(window);
        stack->setGeometry(596, 74, 197, 501);
        title = new QLabel(window);
        canvas = new CanvasView(528, 327, window);
        state.Screen = &canvas->picture();
        AllocateCanvasBuffers(state);
        timer = std::make_unique<PlacementRepeatTimer>(state);
        navigation = std::make_unique<Navigation>(*stack, *title, texts);
        context = std::make_unique<ShellContext>(
            ShellContext{state, settings, texts, *canvas, controls, *navigation, canvases, *timer, window, nullptr});
        main = new MainPage(*context);
        temple = new TemplePage(*context);
        photo = new PhotoPage(*context);
        navigation->addPage(main);
        navigation->addPage(temple);
        navigation->addPage(photo);
        workflow = std::make_unique<Workflow>(*context, *main, *temple, *photo);
        context->workflow = workflow.get();
        temple->setFolders({QStringLiteral("MyTemplate"), QStringLiteral("Fun")});
        photo->setPhotoFolderItem(QStringLiteral("MyPhoto"));
        navigation->open(PageIndex::Main);
        window->show();
    }

    ThumbnailSlot* slot(const char* name) const { return qobject_cast<ThumbnailSlot*>(controls.widget(QLatin1String(name))); }
    QString hint(const char* name) const { return slot(name)->Hint(); }
    bool shown(const char* name) const { return controls.isShown(QLatin1String(name)); }
    void click(const char* name) { QTest::mouseClick(controls.widget(QLatin1String(name)), Qt::LeftButton); }
    void clickButton(const char* name) { ASSERT_TRUE(controls.click(QLatin1String(name))) << name; }
    // What picking an item of the folder list does.
    void chooseFolder(int index)
    {
        temple->folderSelector().setCurrentIndex(index);
        emit temple->folderSelector().activated(index);
    }

    // Canvas pixel where template pixel (x, y) shows right after loading.
    QRgb canvasAt(QPointF templatePoint) const
    {
        const QRectF fit = ComputeFitRect(state);
        const QPointF at = fit.topLeft() + templatePoint / double(state.TemplateScale);
        return canvas->picture().image().pixel(at.toPoint());
    }

    QTemporaryDir root;
    Settings settings{root.path()};
    LanguageTexts texts;
    CompositionState state;
    ControlRegistry controls;
    WorkflowCanvases canvases;
    QWidget* window = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* title = nullptr;
    CanvasView* canvas = nullptr;
    std::unique_ptr<PlacementRepeatTimer> timer;
    std::unique_ptr<Navigation> navigation;
    std::unique_ptr<ShellContext> context;
    MainPage* main = nullptr;
    TemplePage* temple = nullptr;
    PhotoPage* photo = nullptr;
    std::unique_ptr<Workflow> workflow;
    QString withHole, noHole, cat, dog;
};

TEST_F(BrowserPages, FromTemplateToPhotoAndBackToTheHub)
{
    clickButton("MyImage64");
    ASSERT_EQ(navigation->current(), PageIndex::Temple);
    EXPECT_EQ(hint("Image1"), withHole);
    EXPECT_EQ(hint("Image2"), noHole);
    EXPECT_TRUE(slot("Image2")->isEnabled());
    EXPECT_TRUE(hint("Image3").isEmpty());
    EXPECT_FALSE(slot("Image3")->isEnabled());
    // The thumbnail shows the hole tinted with hole 1's blue: the template is
    // red there, so blue wins only where the tint is.
    const QRgb thumbHole = slot("Image1")->picture().image().pixel(20, 33);
    EXPECT_GT(qBlue(thumbHole), 90) << std::hex << thumbHole;
    const QRgb thumbOutside = slot("Image1")->picture().image().pixel(60, 33);
    EXPECT_LT(qBlue(thumbOutside), 70) << std::hex << thumbOutside;

    click("Image1");
    ASSERT_EQ(state.TemplatePicture.size(), kTemplateSize);
    EXPECT_EQ(state.CurrentMaskBase, withHole);
    EXPECT_TRUE(shown("Shape1"));
    EXPECT_EQ(controls.widget(QStringLiteral("Shape1"))->geometry(), QRect(52, 97, 71, 69));
    EXPECT_TRUE(shown("MyImage7"));
    EXPECT_EQ(controls.widget(QStringLiteral("MyImage7"))->y(), 98 + 33 - 21 - 4);
    EXPECT_FALSE(shown("MyImage8"));  // a picture of MyTemplate
    EXPECT_GT(qBlue(canvasAt(QPointF(175, 150))), 90);
    EXPECT_LT(qBlue(canvasAt(QPointF(450, 150))), 70);

    clickButton("MyImage5");
    ASSERT_EQ(navigation->current(), PageIndex::Main);
    EXPECT_TRUE(main->isStepShown(2));

    clickButton("MyImage65");
    ASSERT_EQ(navigation->current(), PageIndex::Photo);
    EXPECT_EQ(hint("Image5"), cat);
    EXPECT_EQ(hint("Image6"), dog);
    EXPECT_FALSE(slot("Image7")->isEnabled());
    EXPECT_FALSE(shown("Shape2"));
    click("Image5");
    EXPECT_TRUE(HasPhoto(state, 1));
    EXPECT_TRUE(state.Placement[1].PhotoChosen);
    EXPECT_GT(state.Placement[1].FitWidth, 0.0f);
    EXPECT_TRUE(shown("Shape2"));
    EXPECT_FALSE(shown("MyImage13"));  // a photo of the photo folder

    clickButton("MyImage14");
    EXPECT_EQ(navigation->current(), PageIndex::Main);
    EXPECT_TRUE(main->isStepShown(3));
}

TEST_F(BrowserPages, AClickOnAnEmptySlotChangesNothing)
{
    clickButton("MyImage64");
    const QImage before = canvas->picture().image().copy();
    click("Image3");
    click("Image4");
    EXPECT_TRUE(state.TemplatePicture.isNull());
    EXPECT_FALSE(shown("Shape1"));
    EXPECT_FALSE(shown("MyImage7"));
    EXPECT_EQ(canvas->picture().image(), before);
}

TEST_F(BrowserPages, DelIsOfferedForAddedTemplatesAndRemovesEntryAndContainer)
{
    const QString mine = path("/elsewhere/mine.jpg");
    saveTemplate(mine, QColor(30, 30, 30), true, path("/Mask/1.pjt"));
    writeConfig(QStringLiteral("[TemplateFiles]\nCount=1\nFile1=%1\n[SmallIndex]\nFile1=1.pjt\n").arg(mine).toUtf8());

    clickButton("MyImage64");
    ASSERT_EQ(hint("Image1"), mine);
    click("Image1");
    EXPECT_EQ(state.CurrentMaskBase, path("/Mask/1.pjt"));
    EXPECT_TRUE(shown("MyImage8"));
    EXPECT_EQ(controls.widget(QStringLiteral("MyImage8"))->y(), 98 + 33 + 4);

    clickButton("MyImage8");
    EXPECT_EQ(settings.ReadSetting(u"TemplateFiles", u"Count"), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(path("/Mask/1.pjt")));
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_EQ(hint("Image1"), withHole);
    EXPECT_FALSE(shown("Shape1"));
    EXPECT_FALSE(shown("MyImage8"));
    EXPECT_FALSE(shown("MyImage7"));

    // Never for a picture of another folder item.
    const QString fun = path("/PhotoTemplates/Fun/c.jpg");
    saveTemplate(fun, QColor(10, 10, 200), false);
    chooseFolder(1);
    ASSERT_EQ(hint("Image1"), fun);
    click("Image1");
    EXPECT_TRUE(shown("MyImage7"));
    EXPECT_FALSE(shown("MyImage8"));
}

TEST_F(BrowserPages, OpenAddsTheTemplateAndLoadsIt)
{
    const QString mine = path("/elsewhere/new.png");
    saveTemplate(mine, QColor(250, 250, 0), false);
    temple->setFileChooser([&](QWidget*) { return mine; });
    clickButton("MyImage64");
    chooseFolder(1);

    clickButton("MyImage10");
    EXPECT_EQ(settings.ReadSetting(u"TemplateFiles", u"File1"), mine);
    EXPECT_EQ(temple->folderSelector().currentIndex(), 0);
    EXPECT_EQ(hint("Image1"), mine);
    EXPECT_EQ(state.CurrentMaskBase, path("/Mask/0"));
    EXPECT_EQ(state.TemplatePicture.size(), kTemplateSize);
    EXPECT_TRUE(shown("Shape1"));
    EXPECT_TRUE(shown("MyImage8"));

    // A dialog left without a choice changes nothing.
    temple->setFileChooser([](QWidget*) { return QString(); });
    clickButton("MyImage10");
    EXPECT_EQ(settings.ReadSetting(u"TemplateFiles", u"Count"), QStringLiteral("1"));
}

TEST_F(BrowserPages, ArrowsKnobAndTrackScrollTheTemplates)
{
    QStringList fun;
    for (int i = 1; i <= 5; ++i) {
        fun << path("/PhotoTemplates/Fun/") + QStringLiteral("t%1.jpg").arg(i);
        saveTemplate(fun.back(), QColor(20 * i, 40, 40), false);
    }
    clickButton("MyImage64");
    chooseFolder(1);
    ASSERT_EQ(hint("Image1"), fun[0]);
    QWidget* knob = controls.widget(QStringLiteral("MyImage15"));
    EXPECT_EQ(knob->pos(), QPoint(137, 120));

    click("Image2");
    ASSERT_TRUE(shown("Shape1"));
    clickButton("MyImage12");
    EXPECT_EQ(hint("Image1"), fun[1]);
    EXPECT_EQ(hint("Image4"), fun[4]);
    EXPECT_EQ(knob->y(), 120 + 281 / 3);
    EXPECT_FALSE(shown("Shape1"));  // hidden until a slot is clicked again
    EXPECT_FALSE(shown("MyImage7"));
    clickButton("MyImage12");
    EXPECT_EQ(hint("Image1"), fun[1]);
    clickButton("MyImage9");
    EXPECT_EQ(hint("Image1"), fun[0]);
    EXPECT_EQ(knob->y(), 120);

    // Picking the folder that is shown again keeps the list where it is.
    clickButton("MyImage12");
    chooseFolder(1);
    EXPECT_EQ(hint("Image1"), fun[1]);
    clickButton("MyImage9");

    // Drag the knob all the way down: offset 2, entries 3 to 5 and an empty slot.
    auto send = [&](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(10, y), knob->mapToGlobal(QPointF(10, y)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(knob, &e);
    };
    send(QEvent::MouseButtonPress, 10, Qt::LeftButton);
    send(QEvent::MouseMove, 10 + 400, Qt::LeftButton);  // too far: refused
    EXPECT_EQ(knob->y(), 120);
    send(QEvent::MouseMove, 10 + 259, Qt::LeftButton);
    EXPECT_EQ(knob->y(), 379);
    send(QEvent::MouseButtonRelease, 10, Qt::NoButton);
    EXPECT_EQ(hint("Image1"), fun[2]);
    EXPECT_EQ(hint("Image3"), fun[4]);
    EXPECT_FALSE(slot("Image4")->isEnabled());

    // A click at the top of the track brings the list back to its start.
    QTest::mouseClick(controls.widget(QStringLiteral("Image37")), Qt::LeftButton, {}, QPoint(12, 5));
    EXPECT_EQ(hint("Image1"), fun[0]);
    EXPECT_EQ(knob->y(), 126 + 5 - 10);
}

TEST_F(BrowserPages, DoubleClickingATemplateActsAsEdit)
{
    clickButton("MyImage64");
    QSignalSpy edit(controls.button(QStringLiteral("MyImage7")), &TMyImage::clicked);
    // What the window system sends for a double click: press, release,
    // double-click, release.
    QTest::mouseClick(slot("Image1"), Qt::LeftButton);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(20, 20), slot("Image1")->mapToGlobal(QPointF(20, 20)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slot("Image1"), &twice);
    QTest::mouseRelease(slot("Image1"), Qt::LeftButton);
    EXPECT_EQ(state.TemplatePicture.size(), kTemplateSize);  // the first click loaded it
    EXPECT_EQ(edit.count(), 1);
}

class PhotoStep : public BrowserPages {
protected:
    void SetUp() override
    {
        BrowserPages::SetUp();
        clickButton("MyImage64");
        click("Image1");
        clickButton("MyImage5");
        clickButton("MyImage65");
        ASSERT_EQ(navigation->current(), PageIndex::Photo);
    }
};

TEST_F(PhotoStep, APhotoGoesIntoTheCurrentHoleOnly)
{
    clickButton("MyImage82");
    ASSERT_EQ(state.CurrentHole, 2);
    click("Image6");
    EXPECT_TRUE(state.Placement[2].PhotoChosen);
    EXPECT_GT(state.Placement[2].FitWidth, 0.0f);
    EXPECT_FALSE(state.Placement[1].PhotoChosen);
    EXPECT_EQ(state.Placement[1].FitWidth, 0.0f);
    // Choosing another hole takes the frame and Del away.
    clickButton("MyImage83");
    EXPECT_FALSE(shown("Shape2"));
}

TEST_F(PhotoStep, OpenPutsTheNewPhotoInAndDelTakesOnlyItsEntryAway)
{
    const QString mine = path("/elsewhere/me.jpg");
    ASSERT_TRUE(scene(QSize(320, 240), QColor(10, 200, 200)).save(mine));
    photo->setFileChooser([&](QWidget*) { return mine; });
    clickButton("MyImage11");
    EXPECT_EQ(settings.ReadSetting(u"PhotoFiles", u"File1"), mine);
    EXPECT_EQ(hint("Image5"), mine);
    EXPECT_TRUE(HasPhoto(state, 1));
    EXPECT_TRUE(shown("MyImage13"));
    EXPECT_EQ(controls.widget(QStringLiteral("MyImage13"))->y(), 98 + 33 - 21 - 4);

    clickButton("MyImage13");
    EXPECT_EQ(settings.ReadSetting(u"PhotoFiles", u"Count"), QStringLiteral("0"));
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_EQ(hint("Image5"), cat);
    EXPECT_FALSE(shown("MyImage13"));
    EXPECT_FALSE(shown("Shape2"));
    EXPECT_TRUE(HasPhoto(state, 1));  // the photo stays in its hole
}

}  // namespace
}  // namespace pj
