// Files dropped from a file manager, as synthetic drag and drop events: photos
// into the hole under the pointer or the current one, several filling the
// holes in order, templates added the way Open adds them, composition files
// handed on, and every refused drop leaving everything as it was.

#include "UndoFixture.h"

#include "composition/Geometry.h"
#include "library/TemplateLibrary.h"
#include "shell/language/LanguageTexts.h"
#include "shell/canvas/CanvasDrop.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/pages/ThumbnailBrowser.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace pj {
namespace {

// Adds, outside the program's folders, three pictures of different sizes (120x90, 90x160,
// 200x100), so a hole's SourcePhoto size tells which file went into it, plus the files the
// refused-drop cases need.
class CanvasDropTest : public test::UndoFixture {
public:
    void SetUp() override
    {
        // The base SetUp runs first: every file below is placed with its path().
        UndoFixture::SetUp();
        // Pictures outside the program's folders, as a file manager offers them.
        ASSERT_TRUE(QDir().mkpath(path(u"/outside")));
        small = path(u"/outside/small.png");
        tall = path(u"/outside/tall.jpg");
        wide = path(u"/outside/wide.bmp");
        ASSERT_TRUE(test::undoGradient(QSize(120, 90)).save(small));
        ASSERT_TRUE(test::undoGradient(QSize(90, 160)).save(tall));
        ASSERT_TRUE(test::undoGradient(QSize(200, 100)).save(wide));
        // Only the path is set and no file is created, so the drops that use it carry a name
        // ending in .pjc with nothing behind it.
        composition = path(u"/outside/a.pjc");
        notes = path(u"/outside/notes.txt");
        broken = path(u"/outside/broken.jpg");
        // Both get the same non-image bytes; broken still has a .jpg name, so refusing it has to
        // come from its content and not from its extension.
        for (const QString& f : {notes, broken}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture at all");
        }
        // A PNG whose header is sound and whose pixels are not: only
        // decoding finds out.
        damagedPixels = path(u"/outside/damaged.png");
        QFile source(small);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        // indexOf returns -1 when the tag is absent, which the next assertion catches.
        const qsizetype data = bytes.indexOf("IDAT");
        ASSERT_GT(data, 0);
        // Bytes from 8 past the tag up to 20 before the end are overwritten, so the signature, the
        // header chunk and the file's tail stay as they were and only the compressed pixel data is
        // spoiled.
        for (qsizetype i = data + 8; i < bytes.size() - 20; ++i)
            bytes[i] = char(0xA5);
        QFile damaged(damagedPixels);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(bytes);
        fifo = path(u"/outside/fifo.png");
        // A named pipe that carries a picture's name; mkfifo returns 0 on success, and mode 0600
        // gives only the owner read and write.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }

    // Local-file URLs, the form in which a file manager puts dropped files into the mime data.
    static QList<QUrl> urls(const QStringList& files)
    {
        QList<QUrl> list;
        for (const QString& f : files)
            list << QUrl::fromLocalFile(f);
        return list;
    }
    // The drop as the toolkit delivers it to a widget; whether it was accepted.
    bool drop(QWidget& target, const QStringList& files, QPoint at)
    {
        // The events keep only a pointer to this mime data, so it has to live until both sendEvent
        // calls have returned.
        QMimeData mime;
        mime.setUrls(urls(files));
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        // A widget that ignores the enter event never gets the drop, as in a real drag, so no drop
        // event is sent and false comes back.
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
        // True only when the target accepted the drop; every refused case below expects false.
        return event.isAccepted();
    }
    bool dropOnCanvas(const QStringList& files, QPoint at) { return drop(window->canvas(), files, at); }
    // Template pixels to canvas pixels, rounded to whole pixels by toPoint.
    QPoint canvasPointOf(QPointF templatePoint) { return TemplateToCanvas(state(), templatePoint).toPoint(); }
    QSize photoSize(int hole) { return state().Placement[hole].SourcePhoto.size(); }
    QString text(TextSlot slot) { return window->texts().slot(slot); }
    // The raw bytes of config.ini, or empty when it cannot be opened; refused drops compare it
    // before and after, byte for byte.
    QByteArray config()
    {
        QFile f(path(u"/config.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString small, tall, wide, notes, broken, composition, damagedPixels, fifo;
};

TEST_F(CanvasDropTest, HoleHitTestFollowsTheMasksAndPutsTheCurrentHoleOnTop)
{
    makeComposite();
    click("MyImage65");
    // Points are in template pixels; 0 is the result both for a spot in no mask and for a point
    // left of the canvas.
    EXPECT_EQ(HoleAtCanvasPoint(state(), canvasPointOf({175, 150})), 1);
    EXPECT_EQ(HoleAtCanvasPoint(state(), canvasPointOf({450, 100})), 2);
    EXPECT_EQ(HoleAtCanvasPoint(state(), canvasPointOf({50, 250})), 0);
    EXPECT_EQ(HoleAtCanvasPoint(state(), QPoint(-5, 3)), 0);
}

TEST(HolesToFill, StartAtTheTargetAndGoRoundTheHolesThatExist)
{
    // HolesToFill(target, holes) starts at the target and wraps round the given holes: 2 with {1,
    // 2, 3} gives 2, 3, 1.
    EXPECT_EQ(HolesToFill(2, {1, 2, 3}), (std::vector<int>{2, 3, 1}));
    // Without hole 2, starting at 1 simply goes on to 3.
    EXPECT_EQ(HolesToFill(1, {1, 3}), (std::vector<int>{1, 3}));
    EXPECT_EQ(HolesToFill(3, {1, 2, 3}), (std::vector<int>{3, 1, 2}));
    // A target that is not among the holes gives nothing to fill.
    EXPECT_TRUE(HolesToFill(2, {1, 3}).empty());
}

// One drop: the page it lands on, the point in template pixels, and the hole expected to receive
// the photo.
struct PhotoDropCase {
    const char* name;
    bool editPage;
    QPointF where;  // template pixels
    int filledHole;
};

class PhotoDrop : public CanvasDropTest, public ::testing::WithParamInterface<PhotoDropCase> {};

TEST_P(PhotoDrop, GoesIntoTheHoleUnderThePointerElseTheCurrentOne)
{
    makeComposite();
    click(GetParam().editPage ? "MyImage66" : "MyImage65");
    // Key 1 makes hole 1 current when the page opened on another hole, so the fall-back case knows
    // which hole it should land in.
    if (state().CurrentHole != 1)
        window->handleKey(Qt::Key_1, Qt::NoModifier);
    ASSERT_EQ(state().CurrentHole, 1);
    // With two holes the other one is 3 minus the filled one: 1 gives 2, and 2 gives 1.
    const int other = 3 - GetParam().filledHole;
    const QSize untouched = photoSize(other);
    // The undo count is taken before the drop so the drop can be shown to add exactly one step.
    const int steps = undo().stack().count();
    ASSERT_TRUE(dropOnCanvas({tall}, canvasPointOf(GetParam().where)));
    EXPECT_EQ(photoSize(GetParam().filledHole), QSize(90, 160));
    EXPECT_EQ(photoSize(other), untouched);
    EXPECT_EQ(state().CurrentHole, GetParam().filledHole);
    EXPECT_EQ(undo().stack().count(), steps + 1);
}

// On the photo page a point in no hole falls back to the current hole 1; the name lambda turns
// each case's name into the gtest name.
INSTANTIATE_TEST_SUITE_P(Pages, PhotoDrop,
                         ::testing::Values(PhotoDropCase{"PhotoPageHole2", false, {450, 100}, 2},
                                           PhotoDropCase{"PhotoPageNoHole", false, {50, 250}, 1},
                                           PhotoDropCase{"EditPageHole2", true, {450, 100}, 2},
                                           PhotoDropCase{"EditPageHole1", true, {175, 150}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A phone's HEIC goes into its hole as a JPEG does (made here by libheif's
// own heif-enc from the tall JPEG).
TEST_F(CanvasDropTest, HeicPhotoGoesIntoTheHoleLikeAJpeg)
{
    const QString heic = path(u"/outside/phone.heic");
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    // -q sets the quality and -o the output file; the tall JPEG is the input.
    encoder.start(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-o"), heic, tall});
    ASSERT_TRUE(encoder.waitForFinished(60000) && encoder.exitCode() == 0)
        << "heif-enc (libheif-examples, scripts/deps.sh test): " << encoder.readAll().toStdString();
    makeComposite();
    click("MyImage65");
    const int steps = undo().stack().count();
    ASSERT_TRUE(dropOnCanvas({heic}, canvasPointOf({450, 100})));
    // 90x160 is the tall JPEG's size, so the decoded HEIC keeps its dimensions.
    EXPECT_EQ(photoSize(2), QSize(90, 160));
    EXPECT_EQ(state().CurrentHole, 2);
    EXPECT_EQ(undo().stack().count(), steps + 1);
}

// The first photo goes into hole 2, which is under the pointer, and the next wraps round to hole
// 1, as HolesToFill(2, {1, 2}) orders them.
TEST_F(CanvasDropTest, SeveralPhotosFillTheHolesInOrderAsOneStep)
{
    makeComposite();
    click("MyImage65");
    // The page shows the hub's picture until something draws it afresh.
    emit photo().selectors().selected(state().CurrentHole);
    const test::CompositionShot before = shot();
    ASSERT_TRUE(dropOnCanvas({tall, wide}, canvasPointOf({450, 100})));
    EXPECT_EQ(photoSize(2), QSize(90, 160));
    EXPECT_EQ(photoSize(1), QSize(200, 100));
    EXPECT_EQ(state().CurrentHole, 2);
    // A single undo brings back the picture from before the drop, so both fills were recorded as
    // one step.
    undo().undo();
    EXPECT_TRUE(sameShot(shot(), before));
}

// files is a function of the fixture because the paths exist only after SetUp; each captureless
// lambda below converts to this pointer.
struct RefusedCase {
    const char* name;
    QStringList (*files)(const CanvasDropTest&);
    TextSlot message;
};

class RefusedPhotoDrop : public CanvasDropTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each refused drop returns false, shows exactly one message box starting with the case's text,
// and leaves the picture and the undo stack as they were.
TEST_P(RefusedPhotoDrop, SaysWhyAndChangesNothing)
{
    makeComposite();
    click("MyImage65");
    const test::CompositionShot before = shot();
    const int steps = undo().stack().count();
    test::MessageBoxCatcher boxes;
    // The drop point lies in hole 1.
    EXPECT_FALSE(dropOnCanvas(GetParam().files(*this), canvasPointOf({175, 150})));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(text(GetParam().message))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(sameShot(shot(), before));
    EXPECT_EQ(undo().stack().count(), steps);
}

// One bad file refuses the whole drop, even when a good picture comes with it; three pictures are
// more than the template's two holes.
INSTANTIATE_TEST_SUITE_P(
    Drops, RefusedPhotoDrop,
    ::testing::Values(
        RefusedCase{"TextFileAmongPictures", [](const CanvasDropTest& t) { return QStringList{t.tall, t.notes}; },
                    TextSlot::DropNotPictures},
        RefusedCase{"PictureNameButNoPicture", [](const CanvasDropTest& t) { return QStringList{t.broken}; },
                    TextSlot::DropNotPictures},
        RefusedCase{"MorePicturesThanHoles",
                    [](const CanvasDropTest& t) { return QStringList{t.tall, t.wide, t.small}; },
                    TextSlot::DropTooManyPictures},
        // Counted from the headers before anything is decoded: a drop of too
        // many is refused as such even when one would not decode.
        RefusedCase{"MorePicturesThanHolesCountedBeforeDecoding",
                    [](const CanvasDropTest& t) { return QStringList{t.tall, t.wide, t.small, t.damagedPixels}; },
                    TextSlot::DropTooManyPictures},
        RefusedCase{"SoundHeaderDamagedPixels", [](const CanvasDropTest& t) { return QStringList{t.damagedPixels}; },
                    TextSlot::DropNotPictures},
        // A pipe would block the window for good in open().
        RefusedCase{"APipe", [](const CanvasDropTest& t) { return QStringList{t.tall, t.fifo}; },
                    TextSlot::DropNotPictures},
        RefusedCase{"CompositionWithPictures",
                    [](const CanvasDropTest& t) { return QStringList{t.tall, t.composition}; },
                    TextSlot::DropCompositionAlone}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused files are named with native separators, while a picture that was acceptable is left out
// of the message.
TEST_F(CanvasDropTest, RefusedFileNamesAreListedInTheMessage)
{
    makeComposite();
    click("MyImage65");
    test::MessageBoxCatcher boxes;
    // The result is not checked here; only the wording of the message is.
    dropOnCanvas({notes, tall, broken}, canvasPointOf({175, 150}));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QDir::toNativeSeparators(notes)));
    EXPECT_TRUE(boxes.texts[0].contains(QDir::toNativeSeparators(broken)));
    EXPECT_FALSE(boxes.texts[0].contains(QDir::toNativeSeparators(tall)));
}

// No makeComposite is called, so the window is still where it starts.
TEST_F(CanvasDropTest, PicturesAreNotTakenWhereNoHolesAreShown)
{
    // The Main page before the photo step: the canvas does not take pictures.
    const test::CompositionShot before = shot();
    EXPECT_FALSE(dropOnCanvas({tall}, QPoint(100, 100)));
    EXPECT_TRUE(sameShot(shot(), before));
}

// The .PJC extension is in capitals and still counts as a composition; no such file exists, so
// each attempt to open it ends in a message.
TEST_F(CanvasDropTest, ACompositionFileIsHandedOnFromAnyPage)
{
    QSignalSpy opened(&window->drops(), &CanvasDrop::compositionDropped);
    test::MessageBoxCatcher boxes;
    const QString file = path(u"/outside/party.PJC");
    EXPECT_TRUE(dropOnCanvas({file}, QPoint(100, 100)));
    click("MyImage64");
    // The second drop goes to the template page, as the composition check does not depend on the
    // page.
    EXPECT_TRUE(drop(temple(), {file}, QPoint(60, 200)));
    ASSERT_EQ(opened.count(), 2);
    // Only the first signal's path is compared.
    EXPECT_EQ(opened[0][0].toString(), file);
    // The window tried to open it: on the hub the file is not there, on the
    // template page the step under way has to be finished first.
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[0].startsWith(text(TextSlot::CompositionOpenFailed))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QLatin1String("party.PJC")));
    EXPECT_TRUE(boxes.texts[1].startsWith(text(TextSlot::CompositionFinishStep))) << boxes.texts[1].toStdString();
}

// A larger FindListedTemplate value means a later addition: small, then tall, then wide, each one
// above the one before.
TEST_F(CanvasDropTest, PicturesOnTheTemplatePageAreAddedAsOpenAddsThem)
{
    click("MyImage64");
    // Open first, then a drop of two: each is listed, the last one loaded.
    temple().setFileChooser([this](QWidget*) { return small; });
    temple().openTemplate();
    ASSERT_GT(FindListedTemplate(settings, small).value, 0);
    ASSERT_TRUE(drop(temple(), {tall, wide}, QPoint(60, 200)));
    EXPECT_GT(FindListedTemplate(settings, tall).value, FindListedTemplate(settings, small).value);
    EXPECT_GT(FindListedTemplate(settings, wide).value, FindListedTemplate(settings, tall).value);
    // The last dropped picture is shown in slot 1 and marked in the browser.
    EXPECT_EQ(temple().browser().slotPath(1), wide);
    EXPECT_EQ(temple().browser().markedPath(), wide);
    // 200x100 is wide's size, so the last dropped picture is the template that was loaded.
    EXPECT_EQ(state().TemplatePicture.size(), QSize(200, 100));
}

// A drop with one bad file is refused as a whole: the good one is not listed either, which
// FindListedTemplate reports as 0, and config.ini keeps its bytes.
TEST_F(CanvasDropTest, ARefusedTemplateDropAddsNothing)
{
    click("MyImage64");
    const QByteArray listed = config();
    test::MessageBoxCatcher boxes;
    EXPECT_FALSE(drop(temple(), {tall, broken}, QPoint(60, 200)));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(text(TextSlot::DropNotPictures)));
    EXPECT_EQ(config(), listed);
    EXPECT_EQ(FindListedTemplate(settings, tall).value, 0);
}

}  // namespace
}  // namespace pj
