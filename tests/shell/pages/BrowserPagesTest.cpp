// The template and photo pages inside a hand-built shell: the page stack,
// the canvas, navigation and the workflow steps, with a program folder of
// templates and photos made for each test.

#include "composition/Geometry.h"
#include "composition/RepeatTimer.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "library/TemplateLibrary.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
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
#include "support/PageShellFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <memory>

#include <sys/stat.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& s : list)
        *os << " \"" << s.toStdString() << '"';
    *os << " }";
}
QT_END_NAMESPACE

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

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + data;
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(typed.constData(), typed.size()), crc.data());
    return out + crc;
}

// A PNG whose header claims 30000 x 30000 pixels over a few bytes of data.
QByteArray hugePng()
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(30000, header.data());
    qToBigEndian<quint32>(30000, header.data() + 4);
    header[8] = 8;  // bit depth
    header[9] = 2;  // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}

bool allBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0)
                return false;
    return true;
}

// What a tooltip shows, as plain text.
QString shownText(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument doc;
    doc.setHtml(toolTip);
    return doc.toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
}

// Closes every message box that opens while it lives and keeps its icon
// and text. Message boxes run their own loop, so they are read from a timer
// inside that loop.
class MessageBoxCatcher {
public:
    MessageBoxCatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            icons << box->icon();
            box->done(QMessageBox::Ok);
        });
        timer_.start();
    }
    int warnings() const { return int(icons.count(QMessageBox::Warning)); }
    int errors() const { return int(icons.count(QMessageBox::Critical)); }

    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    QTimer timer_;
};

// The files of a folder that are not plain good pictures: a JPEG with
// damaged bytes, an empty PNG, a PNG too large to decode, two good pictures
// beside damaged containers, a folder and a named pipe (reading it would
// wait forever) named like pictures, and a good
// picture whose name holds blanks, quotes, markup and non-ASCII letters.
struct OddFiles {
    QString corrupt, empty, huge, damaged, torn, named;
};

class BrowserPages : public test::PageShellFixture {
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
        buildShell({QStringLiteral("MyTemplate"), QStringLiteral("Fun")});
    }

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

    OddFiles addOddFiles(const QString& folder)
    {
        OddFiles odd;
        odd.corrupt = folder + QStringLiteral("/broken.jpg");
        {
            const QString good = folder + QStringLiteral("/scratch.jpg");
            EXPECT_TRUE(scene(QSize(400, 300), Qt::red).save(good));
            QByteArray bytes = readBytes(good);
            QFile::remove(good);
            for (qsizetype i = 20; i < bytes.size(); i += 7)
                bytes[i] = char(bytes[i] ^ 0x5A);
            writeBytes(odd.corrupt, bytes);
        }
        odd.empty = folder + QStringLiteral("/empty.png");
        writeBytes(odd.empty, QByteArray());
        odd.huge = folder + QStringLiteral("/huge.png");
        writeBytes(odd.huge, hugePng());

        // Holes 1 and 2 packed; then record 2 cut short with the count byte
        // kept, and a copy cut at half its length, count byte and all.
        odd.damaged = folder + QStringLiteral("/damaged.jpg");
        odd.torn = folder + QStringLiteral("/torn.jpg");
        const QString box = MaskContainerPath(odd.damaged);
        Bitmap second = Bitmap::createRgb24(kTemplateSize.width(), kTemplateSize.height());
        QPainter(&second.image()).fillRect(QRect(400, 50, 100, 100), Qt::black);
        EXPECT_TRUE(WriteMaskPng(boxMask(), MaskFilePath(box, 1)));
        EXPECT_TRUE(WriteMaskPng(second, MaskFilePath(box, 2)));
        EXPECT_EQ(PackMaskContainer(box, MaskFilePath(box, 1), MaskFilePath(box, 2), QString()),
                  MaskContainerStatus::Ok);
        QFile::remove(MaskFilePath(box, 1));
        QFile::remove(MaskFilePath(box, 2));
        const QByteArray packed = readBytes(box);
        const qint32 first = qFromLittleEndian<qint32>(packed.constData());
        writeBytes(box, packed.left(4 + first + 4 + 10) + packed.right(1));
        writeBytes(MaskContainerPath(odd.torn), packed.left(packed.size() / 2));
        for (const QString& picture : {odd.damaged, odd.torn})
            EXPECT_TRUE(scene(kTemplateSize, QColor(200, 60, 40)).save(picture, nullptr, 95));

        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/x.jpg")));
        EXPECT_EQ(mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);
        odd.named = folder + QString::fromUtf8("/a b \"c\" & <b>bold \u00e9t\u00e9 'q'.png");
        EXPECT_TRUE(scene(QSize(300, 200), QColor(40, 160, 60)).save(odd.named, "PNG"));
        return odd;
    }

    // Scrolls the list until the path shows and returns its slot (0 if never).
    int showInSlot(const QString& picture, const char* upArrow, const char* downArrow, ThumbnailBrowser& browser)
    {
        for (int i = 0; i < 10; ++i)
            clickButton(upArrow);
        for (int tries = 0; tries < 10; ++tries) {
            for (int s = 1; s <= 4; ++s) {
                if (browser.slotPath(s) == picture)
                    return s;
            }
            clickButton(downArrow);
        }
        return 0;
    }

    ThumbnailSlot* slot(const char* name) const { return qobject_cast<ThumbnailSlot*>(controls.widget(QLatin1String(name))); }
    QString hint(const char* name) const { return slot(name)->Hint(); }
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

TEST_F(BrowserPages, TemplatesThatDoNotDecodeAreRefusedAndBrokenContainersWarnAtOk)
{
    const QString folder = path("/PhotoTemplates/Fun");
    const OddFiles odd = addOddFiles(folder);
    // A picture that does not decode beside a good container: its masks
    // must not make up a template.
    const QString masked = folder + QStringLiteral("/masked.jpg");
    saveTemplate(masked, Qt::blue, true);
    writeBytes(masked, readBytes(odd.corrupt));
    const QStringList filesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    MessageBoxCatcher boxes;
    clickButton("MyImage64");
    chooseFolder(1);
    ASSERT_EQ(temple->browser().list(),
              QStringList({odd.corrupt, odd.damaged, masked, odd.torn, odd.named, odd.empty, odd.huge}));

    enum class Ok { Warns, GoesOn, Either };
    struct Case {
        const char* name;
        QString picture;
        bool decodes;
        Ok ok;
    };
    const Case cases[] = {
        {"corrupt JPEG", odd.corrupt, false, Ok::Warns},
        {"corrupt JPEG with a container", masked, false, Ok::Warns},
        {"empty PNG", odd.empty, false, Ok::Warns},
        {"PNG too large to decode", odd.huge, false, Ok::Warns},
        // Hole 1's record is whole, hole 2's was cut short.
        {"container with a record cut short", odd.damaged, true, Ok::GoesOn},
        // What is left depends on the byte the cut made the record count.
        {"container cut in half", odd.torn, true, Ok::Either},
        {"markup in the name, no container", odd.named, true, Ok::Warns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (navigation->current() != PageIndex::Temple) {
            clickButton("MyImage64");
            chooseFolder(1);
        }
        const int s = showInSlot(c.picture, "MyImage9", "MyImage12", temple->browser());
        ASSERT_GT(s, 0);
        ThumbnailSlot* widget = temple->browser().slotWidget(s);
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(allBlack(widget->picture().image()), !c.decodes);
        EXPECT_EQ(shownText(widget->toolTip()), c.picture);

        canvas->picture().fill(0xFFFF00FFu);
        if (!c.decodes) {
            // A listed picture that does not open is refused naming it, and
            // nothing changes: not the template, not the canvas.
            const int warningsBefore = boxes.warnings();
            const QString templateBefore = state.TemplatePath;
            QTest::mouseClick(widget, Qt::LeftButton);
            EXPECT_EQ(boxes.warnings(), warningsBefore + 1);
            EXPECT_TRUE(boxes.texts.value(boxes.texts.size() - 1).contains(QFileInfo(c.picture).fileName()));
            EXPECT_EQ(state.TemplatePath, templateBefore);
            EXPECT_EQ(canvas->picture().image().pixel(10, 10), 0xFFFF00FFu) << "the canvas is left alone";
            continue;
        }
        QTest::mouseClick(widget, Qt::LeftButton);
        EXPECT_TRUE(shown("Shape1"));
        EXPECT_TRUE(shown("MyImage7"));
        EXPECT_EQ(state.TemplatePicture.isNull(), !c.decodes);
        EXPECT_EQ(allBlack(canvas->picture().image()), !c.decodes);
        if (c.ok == Ok::GoesOn) {
            // The whole record tints its hole; the one cut short tints nothing.
            EXPECT_GT(qBlue(canvasAt(QPointF(175, 150))), 90);
            EXPECT_LT(qBlue(canvasAt(QPointF(450, 100))), 70);
        }

        const int warningsBefore = boxes.warnings();
        clickButton("MyImage5");
        const bool wentOn = navigation->current() == PageIndex::Main;
        if (c.ok != Ok::Either) {
            EXPECT_EQ(wentOn, c.ok == Ok::GoesOn);
        }
        EXPECT_EQ(boxes.warnings(), warningsBefore + (wentOn ? 0 : 1));
        EXPECT_EQ(ComputeHoleBounds(state.HoleMask[1]).found, wentOn);
        if (c.ok == Ok::GoesOn) {
            EXPECT_FALSE(ComputeHoleBounds(state.HoleMask[2]).found);
        }
    }
    EXPECT_EQ(boxes.errors(), 0);
    EXPECT_TRUE(boxes.texts.contains(texts.slot(TextSlot::EmptyHoleMessage)));

    // Scrolling over them by arrows, knob and track.
    if (navigation->current() != PageIndex::Temple)
        clickButton("MyImage64");
    chooseFolder(1);
    clickButton("MyImage9");
    clickButton("MyImage9");
    ASSERT_EQ(hint("Image1"), odd.corrupt);
    clickButton("MyImage12");
    clickButton("MyImage12");
    EXPECT_EQ(hint("Image3"), odd.named);
    EXPECT_EQ(hint("Image4"), odd.empty);
    TMyImage* knob = controls.button(QStringLiteral("MyImage15"));
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10 - 100), knob->mapToGlobal(QPointF(10, 10 - 100)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(hint("Image1"), odd.corrupt);  // knob at 132: 5 * 12 / 281 = 0
    QTest::mouseClick(controls.widget(QStringLiteral("Image37")), Qt::LeftButton, {}, QPoint(12, 260));
    EXPECT_EQ(hint("Image1"), odd.named);  // knob at 376: 5 * 256 / 281 = 4
    EXPECT_EQ(hint("Image3"), odd.huge);
    EXPECT_FALSE(slot("Image4")->isEnabled());
    QTest::mouseClick(controls.widget(QStringLiteral("Image37")), Qt::LeftButton, {}, QPoint(12, 3));
    EXPECT_EQ(hint("Image1"), odd.corrupt);

    // Nothing was written or left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), filesBefore);
}

// Open lists only a picture that opens: anything else is refused with a
// warning naming it, and the template on the canvas stays.
TEST_F(BrowserPages, OpenTakesAnyFileWithoutHarm)
{
    const OddFiles odd = addOddFiles(path("/elsewhere"));
    const QString lineBreak = path("/elsewhere/line\nbreak.png");
    ASSERT_TRUE(scene(QSize(300, 200), Qt::gray).save(lineBreak, "PNG"));
    MessageBoxCatcher boxes;
    clickButton("MyImage64");
    click("Image1");  // a good template is loaded before each Open
    ASSERT_EQ(state.TemplatePicture.size(), kTemplateSize);

    struct Case {
        const char* name;
        QString picture;
        bool listed;    // the settings take it
        bool shown;     // it shows in slot 1 and is clicked
        bool decodes;
        bool refused;   // a warning names it
    };
    const Case cases[] = {
        {"corrupt JPEG", odd.corrupt, false, false, false, true},
        {"empty PNG", odd.empty, false, false, false, true},
        {"PNG too large to decode", odd.huge, false, false, false, true},
        {"markup in the name", odd.named, true, true, true, false},
        // Not a file: refused, so the template of another entry is not
        // loaded in its place.
        {"a folder named like a picture", path("/elsewhere/x.jpg"), false, false, false, true},
        {"a named pipe", path("/elsewhere/pipe.jpg"), false, false, false, true},
        {"a name a settings line cannot hold", lineBreak, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap before = state.TemplatePicture;
        const int count = settings.ReadSettingNumber(u"TemplateFiles", u"Count").value;
        const int errors = boxes.errors();
        const int warnings = boxes.warnings();
        temple->setFileChooser([&](QWidget*) { return c.picture; });
        clickButton("MyImage10");

        EXPECT_EQ(settings.ReadSettingNumber(u"TemplateFiles", u"Count").value, count + (c.listed ? 1 : 0));
        EXPECT_EQ(boxes.warnings(), warnings + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_TRUE(boxes.texts.value(boxes.texts.size() - 1).contains(QFileInfo(c.picture).fileName()));
        }
        EXPECT_EQ(boxes.errors(), errors + (c.listed || c.refused ? 0 : 1));
        EXPECT_EQ(hint("Image1") == c.picture, c.shown);
        if (c.listed) {
            EXPECT_EQ(shown("Shape1"), c.shown);
        }
        if (c.shown) {
            EXPECT_EQ(state.TemplatePicture.isNull(), !c.decodes);
            EXPECT_TRUE(shown("MyImage8"));
            EXPECT_EQ(shownText(slot("Image1")->toolTip()), c.picture);
        } else {
            EXPECT_EQ(state.TemplatePicture.image().constBits(), before.image().constBits());
        }
    }
    // The listed entries come back exactly as they were opened.
    EXPECT_EQ(FindListedTemplate(settings, odd.named).value, 1);
}

// The user clicks a template and then OK before the template has loaded:
// OK must act on that template, after it.
TEST_F(BrowserPages, AClickQueuedDuringATemplateClickRunsAfterIt)
{
    MessageBoxCatcher boxes;
    clickButton("MyImage64");
    click("Image2");  // a template without holes
    QWidget* ok = controls.widget(QStringLiteral("MyImage5"));
    const QPointF at(33, 13);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(ok, new QMouseEvent(type, at, ok->mapToGlobal(at), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                         : Qt::NoButton,
                                                        Qt::NoModifier));
    }
    click("Image1");  // the template with a hole
    EXPECT_EQ(navigation->current(), PageIndex::Temple);
    QApplication::processEvents();
    EXPECT_EQ(boxes.warnings(), 0);
    EXPECT_EQ(navigation->current(), PageIndex::Main);
    EXPECT_EQ(state.CurrentMaskBase, withHole);
    EXPECT_TRUE(ComputeHoleBounds(state.HoleMask[1]).found);
}

// Without a window manager nobody gives activation back when a modal dialog
// closes, and keys would go nowhere until the next click.
TEST_F(BrowserPages, TheWindowIsActiveAgainAfterAModalDialog)
{
    QWidget dialog;
    dialog.resize(200, 100);
    auto takeActivation = [&] {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    clickButton("MyImage64");
    temple->setFileChooser([&](QWidget*) {
        takeActivation();
        return QString();
    });
    clickButton("MyImage10");
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "after the template Open dialog";

    click("Image2");
    // The warning box of OK: the catcher closes it; the dialog stands for
    // whatever else took activation meanwhile.
    {
        MessageBoxCatcher boxes;
        QTimer::singleShot(0, [&] { takeActivation(); });
        clickButton("MyImage5");
        ASSERT_EQ(boxes.warnings(), 1);
    }
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "after the warning of template OK";

    click("Image1");
    clickButton("MyImage5");
    clickButton("MyImage65");
    photo->setFileChooser([&](QWidget*) {
        takeActivation();
        return QString();
    });
    clickButton("MyImage11");
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "after the photo Open dialog";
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

// The template here has one hole: holes 2 and 3 are not offered, and the
// photo goes into hole 1 alone.
TEST_F(PhotoStep, APhotoGoesIntoTheOnlyHoleTheTemplateHas)
{
    EXPECT_FALSE(controls.click(QLatin1String("MyImage82")));
    EXPECT_FALSE(controls.click(QLatin1String("MyImage83")));
    ASSERT_EQ(state.CurrentHole, 1);
    click("Image6");
    EXPECT_TRUE(state.Placement[1].PhotoChosen);
    EXPECT_GT(state.Placement[1].FitWidth, 0.0f);
    EXPECT_FALSE(state.Placement[2].PhotoChosen);
    EXPECT_EQ(state.Placement[2].FitWidth, 0.0f);
    EXPECT_FALSE(state.Placement[3].PhotoChosen);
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

TEST_F(PhotoStep, PhotosThatDoNotDecodeLeaveTheHoleEmptyAndOkWarns)
{
    const QString folder = path("/PhotoTemplates/MyPhoto");
    const OddFiles odd = addOddFiles(folder);
    photo->RefreshPhotoBrowser();
    ASSERT_EQ(photo->browser().list(),
              QStringList({odd.corrupt, cat, odd.damaged, odd.torn, odd.named, dog, odd.empty, odd.huge}));
    MessageBoxCatcher boxes;

    struct Case {
        const char* name;
        QString picture;
        bool decodes;
    };
    // The ones that decode come last: Photo OK then leaves the page.
    const Case cases[] = {
        {"corrupt JPEG", odd.corrupt, false},
        {"empty PNG", odd.empty, false},
        {"PNG too large to decode", odd.huge, false},
        {"markup in the name", odd.named, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int s = showInSlot(c.picture, "MyImage23", "MyImage25", photo->browser());
        ASSERT_GT(s, 0);
        ThumbnailSlot* widget = photo->browser().slotWidget(s);
        EXPECT_EQ(allBlack(widget->picture().image()), !c.decodes);
        EXPECT_EQ(shownText(widget->toolTip()), c.picture);
        const QImage before = canvas->picture().image().copy();

        QTest::mouseClick(widget, Qt::LeftButton);
        EXPECT_TRUE(shown("Shape2"));
        EXPECT_EQ(HasPhoto(state, 1), c.decodes);
        EXPECT_EQ(canvas->picture().image() == before, !c.decodes);

        const int warnings = boxes.warnings();
        clickButton("MyImage14");
        EXPECT_EQ(navigation->current(), c.decodes ? PageIndex::Main : PageIndex::Photo);
        EXPECT_EQ(boxes.warnings(), warnings + (c.decodes ? 0 : 1));
    }
    // A listed photo that does not open says so first, naming it; OK then
    // warns that hole 1 holds no photo.
    EXPECT_TRUE(boxes.texts.contains(texts.slot(TextSlot::NoPhotoMessage)));
    EXPECT_EQ(boxes.errors(), 0);
}

// Open lists only a photo that opens: anything else is refused with a
// warning naming it, and the hole keeps its photo.
TEST_F(PhotoStep, OpenTakesAnyFileWithoutHarm)
{
    const OddFiles odd = addOddFiles(path("/elsewhere"));
    MessageBoxCatcher boxes;
    click("Image5");  // cat goes into hole 1 first
    ASSERT_TRUE(HasPhoto(state, 1));

    struct Case {
        const char* name;
        QString picture;
        bool shown;  // it shows in slot 1 and is clicked
        bool decodes;
    };
    const Case cases[] = {
        {"corrupt JPEG", odd.corrupt, false, false},
        {"empty PNG", odd.empty, false, false},
        {"PNG too large to decode", odd.huge, false, false},
        {"a folder named like a picture", path("/elsewhere/x.jpg"), false, false},
        {"a named pipe", path("/elsewhere/pipe.jpg"), false, false},
        {"markup in the name", odd.named, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap before = state.Placement[1].SourcePhoto;
        const int count = settings.ReadSettingNumber(u"PhotoFiles", u"Count").value;
        const int warnings = boxes.warnings();
        photo->setFileChooser([&](QWidget*) { return c.picture; });
        clickButton("MyImage11");

        EXPECT_EQ(settings.ReadSettingNumber(u"PhotoFiles", u"Count").value, count + (c.decodes ? 1 : 0));
        EXPECT_EQ(boxes.warnings(), warnings + (c.decodes ? 0 : 1));
        EXPECT_EQ(hint("Image5") == c.picture, c.shown);
        if (c.shown) {
            EXPECT_TRUE(shown("Shape2"));
            EXPECT_TRUE(shown("MyImage13"));
        }
        EXPECT_TRUE(HasPhoto(state, 1));
        // Only a photo that decodes replaces the one in the hole.
        EXPECT_EQ(state.Placement[1].SourcePhoto.image().constBits() == before.image().constBits(), !c.decodes);
    }
    EXPECT_EQ(boxes.errors(), 0);
    EXPECT_EQ(state.Placement[1].SourcePhoto.size(), QSize(300, 200));
}

}  // namespace
// A thumbnail clicked after the photo step, then Cancel: the composition
// must go on with the first template, its holes and its photos.
TEST_F(PhotoStep, TemplateCancelPutsThePreviousTemplateBack)
{
    click("Image5");
    ASSERT_TRUE(HasPhoto(state, 1));
    clickButton("MyImage14");
    ASSERT_EQ(navigation->current(), PageIndex::Main);
    const HoleBox firstBounds = state.HoleBounds[1];
    const float firstFit = state.Placement[1].FitWidth;
    const QImage firstMask = state.HoleMask[1].image().copy();
    ASSERT_TRUE(ComputeHoleBounds(state.HoleMask[1]).found);

    clickButton("MyImage64");
    const QImage canvasBefore = canvas->picture().image().copy();
    click("Image2");  // the template without masks: white ones replace the holes
    ASSERT_EQ(state.CurrentMaskBase, noHole);
    ASSERT_FALSE(ComputeHoleBounds(state.HoleMask[1]).found);
    clickButton("MyImage6");
    ASSERT_EQ(navigation->current(), PageIndex::Main);
    EXPECT_EQ(canvas->picture().image(), canvasBefore);
    EXPECT_EQ(state.CurrentMaskBase, withHole);
    EXPECT_EQ(state.TemplatePicture.size(), kTemplateSize);
    EXPECT_EQ(state.HoleMask[1].image(), firstMask);

    clickButton("MyImage65");
    ASSERT_EQ(navigation->current(), PageIndex::Photo);
    EXPECT_TRUE(ComputeHoleBounds(state.HoleMask[1]).found);
    EXPECT_EQ(state.HoleBounds[1].Left, firstBounds.Left);
    EXPECT_EQ(state.HoleBounds[1].Top, firstBounds.Top);
    EXPECT_EQ(state.HoleBounds[1].Right, firstBounds.Right);
    EXPECT_EQ(state.HoleBounds[1].Bottom, firstBounds.Bottom);
    EXPECT_TRUE(HasPhoto(state, 1));
    EXPECT_EQ(state.Placement[1].FitWidth, firstFit);
    // The photo still lies in its hole: the view mask built from the hole is
    // not empty where the hole is.
    EXPECT_FALSE(state.HoleViewMask[1].isNull());
}

TEST_F(BrowserPages, TemplateCancelWithoutAClickKeepsTheTemplate)
{
    clickButton("MyImage64");
    click("Image1");
    clickButton("MyImage5");
    const QImage mask = state.HoleMask[1].image().copy();
    clickButton("MyImage64");
    clickButton("MyImage6");
    EXPECT_EQ(state.CurrentMaskBase, withHole);
    EXPECT_EQ(state.HoleMask[1].image(), mask);
}

// OK reads the masks from the container in memory: in a folder that cannot
// be written nothing is created (root may write anyway, so what counts is
// that no file appears).
TEST_F(BrowserPages, TemplateOkCreatesNoFileBesideTheTemplate)
{
    const QString folder = path("/PhotoTemplates/MyTemplate");
    clickButton("MyImage64");
    click("Image1");
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QDateTime modified = QFileInfo(folder).lastModified();

    clickButton("MyImage5");

    const QDateTime after = QFileInfo(folder).lastModified();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(navigation->current(), PageIndex::Main) << "OK did not find hole 1";
    EXPECT_TRUE(ComputeHoleBounds(state.HoleMask[1]).found);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(after, modified) << "a file was created and removed again";
}

TEST_F(BrowserPages, TheFolderListDropsDownOneRowPerFolder)
{
    EXPECT_EQ(temple->folderSelector().maxVisibleItems(), 2);
    temple->setFolders({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                        QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H"),
                        QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K"), QStringLiteral("L")});
    EXPECT_EQ(temple->folderSelector().maxVisibleItems(), 12);
}

}  // namespace pj
