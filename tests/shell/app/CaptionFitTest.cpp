// Every captioned skin button of the window, in every shipped language: the
// caption is drawn whole on the button's face, never over its outline or past
// its edge, and never smaller than the readable least.

#include "ProgramFolderFixture.h"

#include "shell/app/TForm1.h"
#include "shell/controls/TMyImage.h"

#include <QSet>

#include <memory>
#include <vector>

namespace pj {
namespace {

int brightness(QRgb p)
{
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
}

// The face of a skin button: the pixels reachable from the picture's centre
// without crossing the dark outline or reaching the bright outside.
std::vector<bool> buttonFace(const QImage& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    std::vector<bool> face(size_t(w * h), false);
    const auto onFace = [&](int x, int y) {
        const int b = brightness(picture.pixel(x, y));
        return b > 40 && b < 200;
    };
    std::vector<QPoint> todo{QPoint(w / 2, h / 2)};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h || face[size_t(p.y() * w + p.x())] ||
            !onFace(p.x(), p.y()))
            continue;
        face[size_t(p.y() * w + p.x())] = true;
        todo.insert(todo.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    return face;
}

struct Ink {
    int pixels = 0;
    int offFace = 0;  // caption pixels on the outline or outside
    QPoint firstOff;
};

Ink captionInk(const TMyImage& button)
{
    const QImage bare = button.NormalPicture().convertToFormat(QImage::Format_RGB32);
    const QImage shown = button.Picture().convertToFormat(QImage::Format_RGB32);
    const std::vector<bool> face = buttonFace(bare);
    Ink ink;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x) {
            if (bare.pixel(x, y) == shown.pixel(x, y))
                continue;
            ++ink.pixels;
            if (!face[size_t(y * bare.width() + x)] && ink.offFace++ == 0)
                ink.firstOff = QPoint(x, y);
        }
    return ink;
}

class CaptionFit : public test::ProgramFolderFixture {};

TEST_F(CaptionFit, EveryCaptionFitsItsButtonInEveryLanguage)
{
    const char* const languages[] = {"English", "French", "German", "Italian", "Spanish"};
    int shrunk = 0;
    for (int language = 1; language <= 5; ++language) {
        SCOPED_TRACE(languages[language - 1]);
        set("Options", "Language", QString::number(language));
        auto window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        int captioned = 0;
        QSet<QString> texts;
        for (TMyImage* button : window->findChildren<TMyImage*>()) {
            if (!button->ShowText() || button->Text().trimmed().isEmpty() || button->NormalPicture().isNull())
                continue;
            ++captioned;
            texts.insert(button->Text());
            const QString name = button->objectName().isEmpty() ? button->Text() : button->objectName();
            SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(name, button->Text()).toStdString());
            const Ink ink = captionInk(*button);
            EXPECT_GT(ink.pixels, 5) << "the caption is drawn";
            EXPECT_EQ(ink.offFace, 0) << "caption pixels off the face, the first at " << ink.firstOff.x() << ","
                                      << ink.firstOff.y();
            EXPECT_GE(button->CaptionPixelSize(), 9);
            if (button->CaptionPixelSize() < button->TextFonts().font.pixelSize())
                ++shrunk;
        }
        // OK, Cancel, E-mail, Save as, Print, Edit, Del and Open at least.
        EXPECT_GE(captioned, 10);
        EXPECT_GE(texts.size(), 7);
    }
    // Some translations are longer than their buttons were drawn for.
    EXPECT_GT(shrunk, 0);
}

}  // namespace
}  // namespace pj
