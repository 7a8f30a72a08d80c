// The browsers on big folders, with the shared thumbnail cache: the slots
// show their paths at once and their pictures when the worker has made
// them, visible ones first and then ahead in the scroll direction; a folder
// seen once comes back from the cache; a picture above the size limit is
// refused with a message that names its size.

#include "composition/RepeatTimer.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "library/ThumbnailCache.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/common/BigPictureMessage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/pages/MainPage.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/flow/Workflow.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <array>
#include <memory>
#include <set>

namespace pj {
namespace {

constexpr int kPhotos = 2000;
constexpr std::array<QRgb, 8> kColours = {0xFFFF0000u, 0xFF00C800u, 0xFF0000FFu, 0xFFFFFF00u,
                                          0xFFFF00FFu, 0xFF00FFFFu, 0xFFFF8000u, 0xFFFFFFFFu};

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class BigFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(cacheDir.isValid());
        for (const char* sub : {"/PhotoTemplates/MyTemplate", "/PhotoTemplates/MyPhoto", "/Mask"})
            ASSERT_TRUE(QDir().mkpath(root.path() + QLatin1String(sub)));
        QFile config(root.path() + QStringLiteral("/config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[Template]\nCount=1\nTemplate1=MyTemplate\n[Photo]\nTemplate1=MyPhoto\n");
        config.close();
        // 2 000 small photos in eight colours by turn; one encode per colour.
        std::array<QByteArray, 8> encoded;
        for (size_t c = 0; c < kColours.size(); ++c) {
            QImage image(96, 72, QImage::Format_RGB32);
            image.fill(kColours[c]);
            QBuffer buffer(&encoded[c]);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(image.save(&buffer, "JPEG", 95));
        }
        for (int i = 0; i < kPhotos; ++i) {
            QFile f(photoPath(i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(encoded[size_t(i) % kColours.size()]);
        }
        build();
    }

    void TearDown() override
    {
        workflow.reset();
        delete window;
    }

    QString photoPath(int i) const
    {
        return root.path() + QStringLiteral("/PhotoTemplates/MyPhoto/p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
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
        context->thumbnailCache = &cache;
        main = new MainPage(*context);
        temple = new TemplePage(*context);
        photo = new PhotoPage(*context);
        navigation->addPage(main);
        navigation->addPage(temple);
        navigation->addPage(photo);
        workflow = std::make_unique<Workflow>(*context, *main, *temple, *photo);
        context->workflow = workflow.get();
        temple->setFolders({QStringLiteral("MyTemplate")});
        photo->setPhotoFolderItem(QStringLiteral("MyPhoto"));
        navigation->open(PageIndex::Photo);
        window->show();
    }

    ThumbnailBrowser& browser() { return photo->browser(); }

    // Lets the worker finish what it was asked for and delivers its pictures.
    bool settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QApplication::processEvents();
            if (!browser().thumbnailsPending()) {
                QApplication::processEvents();
                return !browser().thumbnailsPending();
            }
            QTest::qWait(2);
        }
        return false;
    }

    QRgb slotMiddle(int slot) { return browser().slotWidget(slot)->picture().image().pixel(34, 33); }

    // Whether the four slots show entries offset .. offset + 3 with their colours.
    void expectPageShows(int offset)
    {
        for (int s = 1; s <= 4; ++s) {
            const int entry = offset + s - 1;
            SCOPED_TRACE(entry);
            EXPECT_EQ(browser().slotPath(s), photoPath(entry));
            EXPECT_TRUE(near(slotMiddle(s), kColours[size_t(entry) % kColours.size()]))
                << std::hex << slotMiddle(s);
        }
    }

    QTemporaryDir root;
    QTemporaryDir cacheDir;
    ThumbnailCache cache{cacheDir.path() + QStringLiteral("/thumbnails")};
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
};

// The slots take their paths (and clicks) at once; the pictures follow.
TEST_F(BigFolder, SlotsShowTheirPathsAtOnceAndTheirPicturesWhenMade)
{
    photo->RefreshPhotoBrowser();
    ASSERT_EQ(browser().list().size(), kPhotos);
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(browser().slotPath(s), photoPath(s - 1));
        EXPECT_TRUE(browser().slotWidget(s)->isEnabled());
    }
    ASSERT_TRUE(settle());
    expectPageShows(0);
    // The shown ones and those ahead were made, and no more.
    const QStringList cached = QDir(cacheDir.path() + QStringLiteral("/thumbnails/normal")).entryList(QDir::Files);
    EXPECT_EQ(cached.size(), 4 + ThumbnailBrowser::kAhead);
    EXPECT_TRUE(cached.contains(ThumbnailCache::entryName(photoPath(0))));
    EXPECT_TRUE(cached.contains(ThumbnailCache::entryName(photoPath(4 + ThumbnailBrowser::kAhead - 1))));
    EXPECT_FALSE(cached.contains(ThumbnailCache::entryName(photoPath(4 + ThumbnailBrowser::kAhead))));
}

// After a jump the shown entries are made first, then those ahead in the
// direction of the scroll, then those behind; an up-arrow click turns it.
TEST_F(BigFolder, TheShownEntriesComeFirstThenAheadInTheScrollDirection)
{
    photo->RefreshPhotoBrowser();
    ASSERT_TRUE(settle());
    std::vector<int> made;
    QObject::connect(browser().thumbnailLoader(), &ThumbnailLoader::ready,
                     [&made](quint64, int entry, const QString&, const QImage&) { made.push_back(entry); });

    // The track's middle: the knob jumps there and the list follows it.
    QTest::mouseClick(controls.widget(QStringLiteral("Image38")), Qt::LeftButton, {}, QPoint(12, 134));
    const int offset = browser().scroll().offset();
    ASSERT_GT(offset, 100);
    ASSERT_TRUE(settle());
    std::vector<int> expected = ThumbnailOrder(offset, 4, kPhotos, 1, ThumbnailBrowser::kAhead, ThumbnailBrowser::kBehind);
    EXPECT_EQ(made, expected);
    expectPageShows(offset);

    // One up: the entries above come first now. Those made already (the
    // shown ones and the few behind the jump) are not made again.
    std::set<int> done(made.begin(), made.end());
    made.clear();
    ASSERT_TRUE(controls.click(QStringLiteral("MyImage23")));
    ASSERT_EQ(browser().scroll().offset(), offset - 1);
    ASSERT_TRUE(settle());
    std::vector<int> wanted;
    for (int entry : ThumbnailOrder(offset - 1, 4, kPhotos, -1, ThumbnailBrowser::kAhead, ThumbnailBrowser::kBehind)) {
        if (!done.count(entry))
            wanted.push_back(entry);
    }
    EXPECT_EQ(made, wanted);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front(), offset - 1 - ThumbnailBrowser::kBehind) << "the nearest one above not yet made";
    expectPageShows(offset - 1);
}

// Arrow clicks as fast as they come: every step redraws at once, nothing
// piles up, and wherever the list stops its pictures show.
TEST_F(BigFolder, ScrollingThroughTheWholeFolderEndsOnTheRightPictures)
{
    photo->RefreshPhotoBrowser();
    int steps = 0;
    while (browser().scroll().offset() < kPhotos - 4 && steps < kPhotos) {
        ASSERT_TRUE(controls.click(QStringLiteral("MyImage25")));
        QApplication::processEvents();
        ++steps;
    }
    EXPECT_EQ(browser().scroll().offset(), kPhotos - 4);
    EXPECT_LE(browser().thumbnailLoader()->waitingEntries().size(), size_t(4 + ThumbnailBrowser::kAhead + ThumbnailBrowser::kBehind));
    ASSERT_TRUE(settle());
    expectPageShows(kPhotos - 4);
}

// A folder seen once comes back from the cache, also from entries another
// program wrote: here one whose picture differs from the file's.
TEST_F(BigFolder, ASecondVisitTakesThePicturesFromTheCache)
{
    photo->RefreshPhotoBrowser();
    ASSERT_TRUE(settle());
    const QString first = photoPath(0);
    QImage foreign(128, 96, QImage::Format_ARGB32);
    foreign.fill(qRgb(10, 10, 10));
    foreign.setText(QStringLiteral("Thumb::URI"), ThumbnailCache::uriOf(first));
    foreign.setText(QStringLiteral("Thumb::MTime"),
                    QString::number(QFileInfo(first).lastModified().toSecsSinceEpoch()));
    ASSERT_TRUE(foreign.save(cache.entryPath(first, ThumbnailSize::Normal), "PNG"));

    photo->RefreshPhotoBrowser();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(near(slotMiddle(1), qRgb(10, 10, 10), 2)) << std::hex << slotMiddle(1);
    EXPECT_TRUE(near(slotMiddle(2), kColours[1]));
}

// 300 templates with masks: the tinted thumbnails arrive in the background,
// the holes tinted over the cached plain picture, to the end of the list.
TEST_F(BigFolder, ATemplateFolderOfThreeHundredShowsTintedThumbnails)
{
    constexpr int kTemplates = 300;
    const QString folder = root.path() + QStringLiteral("/PhotoTemplates/MyTemplate");
    QByteArray picture, container;
    {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(qRgb(30, 160, 60));
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        // Hole 1 covers the left half.
        Bitmap mask = Bitmap::createRgb24(120, 60);
        QPainter(&mask.image()).fillRect(QRect(0, 0, 60, 60), Qt::black);
        const QString maskFile = root.path() + QStringLiteral("/hole.png");
        const QString box = root.path() + QStringLiteral("/hole.pjt");
        ASSERT_TRUE(WriteMaskPng(mask, maskFile));
        ASSERT_EQ(PackMaskContainer(box, maskFile, QString(), QString()), MaskContainerStatus::Ok);
        QFile f(box);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        container = f.readAll();
    }
    auto templatePath = [&](int i) { return folder + QStringLiteral("/t%1.png").arg(i, 3, 10, QLatin1Char('0')); };
    for (int i = 0; i < kTemplates; ++i) {
        QFile p(templatePath(i)), c(MaskContainerPath(templatePath(i)));
        ASSERT_TRUE(p.open(QIODevice::WriteOnly) && c.open(QIODevice::WriteOnly));
        p.write(picture);
        c.write(container);
    }
    navigation->open(PageIndex::Temple);
    temple->RefreshTemplateBrowser();
    ThumbnailBrowser& b = temple->browser();
    ASSERT_EQ(b.list().size(), kTemplates);
    auto settleTemplates = [&b] {
        QElapsedTimer clock;
        clock.start();
        while (b.thumbnailsPending() && clock.elapsed() < 20000)
            QTest::qWait(2);
        QApplication::processEvents();
        return !b.thumbnailsPending();
    };
    ASSERT_TRUE(settleTemplates());
    const QRgb green = qRgb(30, 160, 60);
    auto expectTinted = [&](int slot) {
        const QImage& shown = b.slotWidget(slot)->picture().image();
        EXPECT_TRUE(near(shown.pixel(50, 33), green, 3)) << "outside the hole: " << std::hex << shown.pixel(50, 33);
        EXPECT_FALSE(near(shown.pixel(17, 33), green, 20)) << "inside the hole: tinted";
    };
    for (int s = 1; s <= 4; ++s)
        expectTinted(s);
    const QImage entry(cache.entryPath(templatePath(0), ThumbnailSize::Normal), "PNG");
    ASSERT_FALSE(entry.isNull());
    EXPECT_TRUE(near(entry.pixel(20, 32), green, 3)) << "the cache holds the plain picture";

    while (b.scroll().offset() < kTemplates - 4)
        ASSERT_TRUE(controls.click(QStringLiteral("MyImage12")));
    ASSERT_TRUE(settleTemplates());
    EXPECT_EQ(b.slotPath(4), templatePath(kTemplates - 1));
    expectTinted(4);
}

// Clicking a photo above 100 megapixels leaves the hole as it was and says
// why, with the photo's size.
TEST_F(BigFolder, APhotoAboveTheLimitIsRefusedWithItsSize)
{
    // Only the header: 12 000 x 9 000 is 108 megapixels.
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(small.save(&buffer, "JPEG"));
    }
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        if (uchar(jpeg[at + 1]) == 0xC0) {
            qToBigEndian<quint16>(9000, jpeg.data() + at + 5);
            qToBigEndian<quint16>(12000, jpeg.data() + at + 7);
            break;
        }
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    const QString huge = root.path() + QStringLiteral("/PhotoTemplates/MyPhoto/a-huge.jpg");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    photo->RefreshPhotoBrowser();
    ASSERT_EQ(browser().slotPath(1), huge);

    QStringList shown;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + QStringLiteral(" | ") + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start();
    QTest::mouseClick(browser().slotWidget(1), Qt::LeftButton);
    closer.stop();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("12000 x 9000 pixels (108 megapixels)"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("up to 100 megapixels"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].startsWith(texts.slot(TextSlot::WarningCaption)));
    EXPECT_EQ(state.Placement[1].FitWidth, 0);

    // A photo that cannot go in for another reason (there is no template
    // here) gets no such message.
    shown.clear();
    closer.start();
    QTest::mouseClick(browser().slotWidget(2), Qt::LeftButton);  // p0000, fine
    closer.stop();
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
}  // namespace pj
