// What the canvas shows is what every output writes: after a template
// change, a mask edit, captions, undo and redo and each page's Cancel, the
// hub's canvas equals the saved picture scaled into the canvas's fit
// rectangle, and the composition file renders the same picture again and
// shows it again when opened in the window. Run
// for templates smaller than the canvas, of the canvas's size and of 24
// megapixels, with one, two and three holes.

#include "caption/CaptionRender.h"
#include "composition/Geometry.h"
#include "document/CompositionFile.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "output/SaveComposition.h"
#include "shell/controls/TMyImage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/files/CompositionFileController.h"
#include "shell/pages/EditPage.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/pages/MainPage.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/files/SaveDialog.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/TextPage.h"
#include "shell/undo/UndoController.h"
#include "support/ImageCompare.h"
#include "support/PageShellFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pj {
namespace {

// What a user does after the composition is made (template, a photo in each
// hole, a caption, back on the hub).
enum class Act {
    TemplateChange,     // step 1, the other template, OK
    TemplateCancel,     // step 1, the other template, Cancel
    MaskEdit,           // step 1, Edit on the own template, the lasso grows hole 1, Mask OK
    SecondCaption,      // step 4, caption 2 written, OK
    UndoRedoOnHub,      // Ctrl+Z then Ctrl+Y on the hub
    UndoOnHub,          // Ctrl+Z on the hub
    PhotoCancel,        // step 2, another photo into hole 1, Cancel
    EditCancel,         // step 3, hole 1 enlarged, Cancel
    TextCancel,         // step 4, caption 1 rewritten, Cancel
    UndoThenZoom,       // step 3: hole 1 moved, hole 2 chosen, Ctrl+Z, "Zoom +" on the chosen hole, OK
};

const char* actName(Act a)
{
    switch (a) {
    case Act::TemplateChange: return "template change";
    case Act::TemplateCancel: return "template cancel";
    case Act::MaskEdit: return "mask edit";
    case Act::SecondCaption: return "second caption";
    case Act::UndoRedoOnHub: return "undo and redo on the hub";
    case Act::UndoOnHub: return "undo on the hub";
    case Act::PhotoCancel: return "photo cancel";
    case Act::EditCancel: return "edit cancel";
    case Act::TextCancel: return "text cancel";
    case Act::UndoThenZoom: return "undo then zoom";
    }
    return "?";
}

struct Row {
    const char* name;
    QSize templateSize;
    int holes;
    std::vector<Act> acts;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// The holes of a template of `size`: boxes in thirds of its width, each a
// third of the height from a quarter down; template b has them lower and
// narrower, so that a photo left where template a had it shows.
std::vector<QRect> holeBoxes(QSize size, int holes, bool other)
{
    std::vector<QRect> boxes;
    const int w = size.width(), h = size.height();
    for (int i = 0; i < holes; ++i) {
        const int left = w * (6 * i + 1) / 18 + (other ? w / 24 : 0);
        const int top = other ? h / 2 : h / 6;
        boxes.push_back(QRect(left, top, w * (other ? 3 : 4) / 18, h * (other ? 2 : 3) / 8));
    }
    return boxes;
}

// A flat-ish template: a few coloured bands, cheap to encode and decode even
// at 24 megapixels, different enough that a misplaced piece shows.
QImage templatePicture(QSize size, QColor colour)
{
    QImage scene(size, QImage::Format_RGB32);
    scene.fill(colour);
    QPainter p(&scene);
    p.fillRect(QRect(0, size.height() * 3 / 4, size.width(), size.height() / 4), colour.darker(180));
    p.fillRect(QRect(size.width() * 2 / 3, 0, size.width() / 3, size.height() / 5), colour.lighter(150));
    return scene;
}

// A photo of big quarters, so that where it lies and how large shows in
// averages over a few pixels too.
QImage photoPicture(QSize size, QColor a, QColor b)
{
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(a);
    QPainter p(&photo);
    p.fillRect(QRect(0, 0, size.width() / 2, size.height() / 2), b);
    p.fillRect(QRect(size.width() / 2, size.height() / 2, size.width() / 2, size.height() / 2), b);
    return photo;
}

void writeTemplate(const QString& picture, QSize size, const std::vector<QRect>& boxes, QColor colour)
{
    // Large pictures as JPEG: PNG would take seconds to write at 24 megapixels.
    const bool big = qint64(size.width()) * size.height() > 4'000'000;
    ASSERT_TRUE(templatePicture(size, colour).save(picture, big ? "JPG" : "PNG", 95));
    const QString box = MaskContainerPath(picture);
    QStringList files;
    for (size_t i = 0; i < boxes.size(); ++i) {
        Bitmap mask = Bitmap::createRgb24(size.width(), size.height());
        QPainter(&mask.image()).fillRect(boxes[i], Qt::black);
        files << MaskFilePath(box, int(i) + 1);
        ASSERT_TRUE(WriteMaskPng(mask, files.back()));
    }
    while (files.size() < 3)
        files << QString();
    ASSERT_EQ(PackMaskContainer(box, files[0], files[1], files[2]), MaskContainerStatus::Ok);
    for (const QString& f : files)
        if (!f.isEmpty())
            QFile::remove(f);
}

// The canvas against a picture of the template's size: the picture is scaled
// into the fit rectangle as the canvas shows the template, and both are
// compared as averages over blocks of kBlock x kBlock canvas pixels inside
// it. The canvas resamples photos and captions at its own resolution, the
// full-size picture is made at the template's and scaled down here; the
// canvas puts photos at whole canvas pixels and the full-size picture puts
// captions at whole template pixels. So along every edge (holes, photo
// quarters, glyphs) the two differ by up to a pixel of placement, which an
// 8 x 8 average of these photos' colours turns into at most about 22
// levels. A photo put elsewhere, a caption of another size or place, or one
// missing changes whole blocks by 80 levels and more.
constexpr int kBlock = 8;
constexpr int kTolerance = 28;

::testing::AssertionResult canvasShows(const QImage& canvas, const QImage& picture, const QRectF& fit)
{
    if (picture.isNull())
        return ::testing::AssertionFailure() << "no picture";
    const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                              .scaled(QSize(int(std::lround(fit.width())), int(std::lround(fit.height()))),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage expected(canvas.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(fit, scaled);
    }
    const QImage actual = canvas.convertToFormat(QImage::Format_RGB32);
    // The fit rectangle's edge pixels are part template, part black.
    const QRect area = fit.toAlignedRect().adjusted(2, 2, -2, -2).intersected(actual.rect());
    int worst = -1;
    QPoint worstAt;
    QRgb worstActual = 0, worstExpected = 0;
    for (int by = area.top(); by + kBlock <= area.bottom() + 1; by += kBlock) {
        for (int bx = area.left(); bx + kBlock <= area.right() + 1; bx += kBlock) {
            int sa[3] = {0, 0, 0}, se[3] = {0, 0, 0};
            for (int y = by; y < by + kBlock; ++y) {
                for (int x = bx; x < bx + kBlock; ++x) {
                    const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
                    sa[0] += qRed(a), sa[1] += qGreen(a), sa[2] += qBlue(a);
                    se[0] += qRed(e), se[1] += qGreen(e), se[2] += qBlue(e);
                }
            }
            const int n = kBlock * kBlock;
            const int d = std::max({std::abs(sa[0] - se[0]), std::abs(sa[1] - se[1]), std::abs(sa[2] - se[2])}) / n;
            if (d > worst) {
                worst = d;
                worstAt = QPoint(bx, by);
                worstActual = qRgb(sa[0] / n, sa[1] / n, sa[2] / n);
                worstExpected = qRgb(se[0] / n, se[1] / n, se[2] / n);
            }
        }
    }
    if (worst <= kTolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the block at canvas (" << worstAt.x() << ", " << worstAt.y()
                                         << ") averages " << test::describe(worstActual).toStdString()
                                         << " on the canvas but " << test::describe(worstExpected).toStdString()
                                         << " in the output (" << worst << " levels apart, " << kTolerance
                                         << " allowed)";
}

class OutputAgreement : public test::PageShellFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        const Row& row = GetParam();
        for (const char* sub : {"/PhotoTemplates/MyTemplate", "/PhotoTemplates/MyPhoto", "/Mask", "/out"})
            ASSERT_TRUE(QDir().mkpath(path(sub)));
        QFile config(path("/config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[Template]\nCount=1\nTemplate1=MyTemplate\n[Photo]\nTemplate1=MyPhoto\n");
        config.close();
        // Template b is a little taller, so that its fit differs from a's;
        // beside a 24-megapixel a, a small one keeps the row quick.
        const QSize otherSize = big() ? QSize(1500, 1125)
                                      : QSize(row.templateSize.width(), row.templateSize.height() * 9 / 8);
        writeTemplate(path("/PhotoTemplates/MyTemplate/a.png"), row.templateSize,
                      holeBoxes(row.templateSize, row.holes, false), QColor(200, 120, 60));
        writeTemplate(path("/PhotoTemplates/MyTemplate/b.png"), otherSize, holeBoxes(otherSize, row.holes, true),
                      QColor(60, 130, 190));
        const QColor colours[] = {QColor(70, 70, 160), QColor(170, 170, 90), QColor(200, 80, 80), QColor(80, 170, 110)};
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(photoPicture(i % 2 ? QSize(300, 400) : QSize(400, 300), colours[i], colours[(i + 1) % 4])
                            .save(path("/PhotoTemplates/MyPhoto/") + QChar(u'a' + i) + QStringLiteral(".png")));
        buildShell();
        // BMP is lossless; at 24 megapixels its 96 MB take long to reach the
        // disk, and JPEG at quality 100 is within a level or two.
        saveDialog->setTypeIndex(big() ? 1 : 2);
        saveDialog->setQuality(100);
        compose();
    }

    bool big() const { return qint64(GetParam().templateSize.width()) * GetParam().templateSize.height() > 4'000'000; }

    // Steps 1, 2 and 4: template a, photos a, b, c in holes 1, 2, 3, a
    // caption sized for the template, back on the hub.
    void compose()
    {
        clickControl("MyImage64");
        temple->clickSlot(1);
        clickControl("MyImage5");
        ASSERT_TRUE(main->isStepShown(2));
        clickControl("MyImage65");
        const char* photoSelectors[] = {"MyImage83", "MyImage82", "MyImage81"};
        for (int hole = 1; hole <= GetParam().holes; ++hole) {
            // The current hole's selector is the hidden one.
            if (shown(photoSelectors[hole - 1]))
                clickControl(photoSelectors[hole - 1]);
            photo->clickSlot(hole);
        }
        clickControl("MyImage14");
        ASSERT_TRUE(main->isStepShown(4));
        writeCaption(1, QStringLiteral("Space Create"), true, QPoint(-60, -40));
    }

    // Step 4 with caption n's text set, a size that shows on the canvas
    // whatever the template's size, then OK (or Cancel).
    void writeCaption(int n, const QString& words, bool ok = true, QPoint drag = QPoint())
    {
        clickControl("MyImage67");
        ASSERT_EQ(navigation->current(), PageIndex::Text);
        const char* selectors[] = {"MyImage75", "MyImage76", "MyImage77"};
        if (n != 1)
            clickControl(selectors[n - 1]);
        auto* size = qobject_cast<QLineEdit*>(controls.widget(QStringLiteral("Edit1")));
        auto* memo = qobject_cast<QPlainTextEdit*>(controls.widget(QStringLiteral("Memo1")));
        ASSERT_TRUE(size && memo);
        // A tenth of the template's height, in points at 96 pixels per inch.
        size->setText(QString::number(std::max(8, state.TemplatePicture.height() * 72 / 96 / 10)));
        emit size->editingFinished();
        memo->setPlainText(words);
        if (!drag.isNull()) {
            // The caption dragged on the canvas, away from its default place.
            const QPoint from(200, 150);
            emit canvas->pointerPressed(from, Qt::LeftButton, Qt::NoModifier);
            emit canvas->pointerMoved(from + drag / 2, Qt::LeftButton, Qt::NoModifier);
            emit canvas->pointerMoved(from + drag, Qt::LeftButton, Qt::NoModifier);
            emit canvas->pointerReleased(from + drag, Qt::LeftButton, Qt::NoModifier);
        }
        clickControl(ok ? "MyImage62" : "MyImage63");
        ASSERT_EQ(navigation->current(), PageIndex::Main);
    }

    void act(Act a)
    {
        switch (a) {
        case Act::TemplateChange:
            clickControl("MyImage64");
            temple->clickSlot(2);
            clickControl("MyImage5");
            break;
        case Act::TemplateCancel:
            clickControl("MyImage64");
            temple->clickSlot(2);
            clickControl("MyImage6");
            break;
        case Act::MaskEdit: {
            clickControl("MyImage64");
            temple->clickSlot(1);
            clickControl("MyImage7");
            ASSERT_EQ(navigation->current(), PageIndex::Mask);
            // A lasso that widens hole 1 to the left and down.
            const QRect hole = holeBoxes(state.TemplatePicture.size(), 1, false)[0];
            const QRectF fit = ComputeFitRect(state);
            const auto at = [&](double x, double y) {
                return (fit.topLeft() + QPointF(x, y) / double(state.TemplateScale)).toPoint();
            };
            const double l = hole.left() - hole.width() / 2.0, t = hole.top() + hole.height() / 4.0;
            const double r = hole.left() + hole.width() / 2.0, b = hole.bottom() + hole.height() / 3.0;
            const std::vector<QPoint> corners{at(l, t), at(r, t), at(r, b), at(l, b)};
            for (QPoint p : corners) {
                emit canvas->pointerMoved(p, Qt::NoButton, Qt::NoModifier);
                emit canvas->pointerPressed(p, Qt::LeftButton, Qt::NoModifier);
                emit canvas->pointerReleased(p, Qt::LeftButton, Qt::NoModifier);
            }
            const QPoint close = corners.front() + QPoint(1, 1);
            emit canvas->pointerPressed(close, Qt::LeftButton, Qt::NoModifier);
            emit canvas->pointerReleased(close, Qt::LeftButton, Qt::NoModifier);
            clickControl("MyImage42");
            break;
        }
        case Act::SecondCaption:
            writeCaption(2, QStringLiteral("Moon"));
            break;
        case Act::UndoRedoOnHub:
            undo->undo();
            undo->redo();
            break;
        case Act::UndoOnHub:
            undo->undo();
            break;
        case Act::PhotoCancel:
            clickControl("MyImage65");
            photo->clickSlot(4);
            clickControl("MyImage16");
            break;
        case Act::EditCancel:
            clickControl("MyImage66");
            pressButton("MyImage49");
            clickControl("MyImage58");
            break;
        case Act::TextCancel:
            writeCaption(1, QStringLiteral("Not kept"), false);
            break;
        case Act::UndoThenZoom: {
            clickControl("MyImage66");
            ASSERT_EQ(navigation->current(), PageIndex::Edit);
            if (shown("MyImage80"))
                clickControl("MyImage80");  // hole 1
            pressButton("MyImage54");   // down
            clickControl("MyImage79");  // hole 2
            undo->undo();
            const int chosen = selectedEditHole();
            clickControl("MyImage32");  // "Zoom +"
            EXPECT_EQ(state.CurrentHole, chosen) << "\"Zoom +\" went to another hole than the one shown chosen";
            // The chosen hole's middle is where the zoom put the middle of the canvas.
            const HoleBox box = state.HoleBounds[chosen];
            const QPointF middle = TemplateToCanvas(state, QPointF((box.Left + box.Right) / 2.0,
                                                                   (box.Top + box.Bottom) / 2.0));
            EXPECT_LT(std::abs(middle.x() - state.CanvasWidth() / 2.0), state.CanvasWidth() / 4.0);
            clickControl("MyImage57");
            break;
        }
        }
        ASSERT_EQ(navigation->current(), PageIndex::Main) << actName(a);
    }

    // A placement button pressed and released, as one click of the user.
    void pressButton(const char* name)
    {
        auto* button = qobject_cast<TMyImage*>(controls.widget(QLatin1String(name)));
        ASSERT_TRUE(button) << name;
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    int selectedEditHole() const
    {
        for (int n = 1; n <= 3; ++n)
            if (edit->selectors().selector(n)->isHidden())
                return n;
        return 0;
    }
};

TEST_P(OutputAgreement, TheCanvasIsThePictureEveryOutputWrites)
{
    const Row& row = GetParam();
    for (Act a : row.acts) {
        act(a);
        if (HasFailure())
            return;
    }
    ASSERT_TRUE(main->isStepShown(4)) << "the outputs were locked";
    const QImage shown = screen();
    const QRectF fit = ComputeFitRect(state);

    // "Save as", with the name the dialog gives.
    const QString saved = path(big() ? "/out/saved.jpg" : "/out/saved.bmp");
    saveDialog->setRunner([&](SaveDialog&) { return saved; });
    clickControl("MyImage68");
    const QImage written(saved);
    ASSERT_EQ(written.size(), state.TemplatePicture.size());
    EXPECT_TRUE(canvasShows(shown, written, fit)) << "Save as";
    EXPECT_EQ(screen(), shown) << "saving changed the canvas";

    // Print and E-mail render the same composition into their temporary
    // files; the render itself must not move anything either.
    const Bitmap again = RenderFullSize(state, captions);
    EXPECT_TRUE(canvasShows(shown, again.image(), fit)) << "the render for print and e-mail";

    // The composition file, read back and rendered without the window (not
    // at 24 megapixels: reading the template and its masks again would take
    // the row several more seconds, and the smaller rows cover the file).
    if (big())
        return;
    const QString file = path("/out/saved.pjc");
    ASSERT_TRUE(compositionFiles->saveCompositionFile(file));
    CompositionReadResult read = ReadCompositionFile(file, canvas->picture().size(), CanvasDrawing::Skip);
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    const Bitmap reopened = RenderFullSize(*read.composition.state, read.composition.captions);
    EXPECT_TRUE(canvasShows(shown, reopened.image(), fit)) << "the composition file";

    // Opened again in the window: the canvas is rebuilt from the placement
    // the file keeps, the one the save writes.
    ASSERT_TRUE(compositionFiles->openCompositionFile(file));
    ASSERT_EQ(navigation->current(), PageIndex::Main);
    EXPECT_TRUE(canvasShows(screen(), written, ComputeFitRect(state))) << "the composition opened again";
}

constexpr QSize kSmall(451, 300);
constexpr QSize kCanvasSized(528, 327);
constexpr QSize kBig(6000, 4000);

INSTANTIATE_TEST_SUITE_P(
    Paths, OutputAgreement,
    ::testing::Values(
        Row{"SmallOneHoleRedoOfACaption", kSmall, 1, {Act::SecondCaption, Act::UndoRedoOnHub}},
        Row{"SmallTwoHolesTemplateChange", kSmall, 2, {Act::TemplateChange}},
        Row{"SmallThreeHolesTemplateCancel", kSmall, 3, {Act::TemplateCancel}},
        Row{"CanvasSizedOneHoleTemplateChangeThenPhotoCancel", kCanvasSized, 1,
            {Act::TemplateChange, Act::PhotoCancel}},
        Row{"CanvasSizedTwoHolesMaskEdit", kCanvasSized, 2, {Act::MaskEdit}},
        Row{"CanvasSizedTwoHolesTextCancelThenTemplateCancel", kCanvasSized, 2,
            {Act::TextCancel, Act::TemplateCancel}},
        Row{"CanvasSizedThreeHolesRedoOfACaption", kCanvasSized, 3, {Act::SecondCaption, Act::UndoRedoOnHub}},
        Row{"CanvasSizedTwoHolesUndoThenZoomThenEditCancel", kCanvasSized, 2,
            {Act::UndoThenZoom, Act::EditCancel, Act::UndoOnHub, Act::UndoRedoOnHub}},
        Row{"BigThreeHolesTemplateCancelThenRedoOfACaption", kBig, 3,
            {Act::TemplateCancel, Act::SecondCaption, Act::UndoRedoOnHub}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pj
