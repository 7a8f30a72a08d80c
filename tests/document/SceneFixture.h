#pragma once
// A template with three holes, its mask container and two photo files in a
// temporary folder, and a composition built from them the way the window
// builds one: photos fitted into the holes, then zoomed, turned, mirrored,
// moved and colour-adjusted, a third photo that came from no file, captions.

#include "caption/CaptionItem.h"
#include "composition/Placement.h"
#include "document/BatchRender.h"
#include "editing/ColorAdjustment.h"
#include "library/MaskContainer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace pj::test {

// Opaque picture whose pixels all differ from their neighbours.
inline QImage patternImage(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 7 + y + seed) % 256, (y * 5 + 3 * x + seed * 3) % 256, (x * y + 40 + seed) % 256);
    }
    return img;
}

// A 24-bit mask, white with black rectangles and a grey band.
inline QImage maskImage(QSize size, QRect hole, int greyBand = 0)
{
    QImage m(size, QImage::Format_RGB888);
    m.fill(Qt::white);
    hole = hole.intersected(m.rect());
    for (int y = hole.top(); y <= hole.bottom(); ++y) {
        for (int x = hole.left(); x <= hole.right(); ++x) {
            const int g = x > hole.right() - greyBand ? 128 : 0;
            m.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return m;
}

class SceneFixture {
public:
    static constexpr QSize kTemplateSize{720, 480};

    SceneFixture()
    {
        EXPECT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("templates"));
        QDir(dir.path()).mkpath(QStringLiteral("photos"));
        templatePath = path("templates/scene.png");
        EXPECT_TRUE(patternImage(kTemplateSize.width(), kTemplateSize.height(), 11).save(templatePath));
        packMasks(kTemplateSize);
        photoA = path("photos/a.jpg");
        photoB = path("photos/b.png");
        EXPECT_TRUE(patternImage(800, 600, 50).save(photoA, "JPEG", 95));
        EXPECT_TRUE(patternImage(400, 500, 90).save(photoB));
    }

    QString path(const char* relative) const { return dir.filePath(QLatin1String(relative)); }

    // The container beside the template, with masks of `size`.
    void packMasks(QSize size)
    {
        const QString m1 = path("m1.png"), m2 = path("m2.png"), m3 = path("m3.png");
        maskImage(size, QRect(60, 60, 240, 340), 20).save(m1);
        maskImage(size, QRect(400, 80, 250, 240)).save(m2);
        maskImage(size, QRect(420, 360, 200, 90)).save(m3);
        ASSERT_EQ(PackMaskContainer(path("templates/scene.pjt"), m1, m2, m3), MaskContainerStatus::Ok);
        QFile::remove(m1);
        QFile::remove(m2);
        QFile::remove(m3);
    }

    // Photos a and b in holes 1 and 2 by the ordinary fit, then the work of
    // the Edit and Text pages.
    void compose(CompositionState& s, Bitmap& canvas)
    {
        const BatchTemplate tmpl = LoadBatchTemplate(templatePath);
        ASSERT_TRUE(tmpl.usable()) << tmpl.problem.toStdString();
        ASSERT_EQ(tmpl.holes, 3);
        QString problem;
        ASSERT_TRUE(BuildBatchComposition(tmpl, {photoA, photoB}, s, canvas, &problem)) << problem.toStdString();

        SelectPhotoPageHole(s, 1);
        for (int i = 0; i < 3; ++i)
            EnlargePhoto(s);
        RotatePhotoClockwise(s);
        RotatePhotoClockwise(s);
        MirrorPhoto(s);
        MovePhotoLeft(s);
        MovePhotoDown(s);
        ReleasePlacementButton(s, nullptr);

        SelectPhotoPageHole(s, 2);
        ShrinkPhoto(s);
        RotatePhotoCounterclockwise(s);
        ReleasePlacementButton(s, nullptr);
        s.HoleAdjustment[2] = ColorAdjustment{1.2f, 0.1f, 0.5f};
        s.HoleColorMatrix[2] = BuildAdjustmentMatrix(s.HoleAdjustment[2]);

        // A webcam frame: a photo that no file holds.
        SelectPhotoPageHole(s, 3);
        s.Placement[3].PhotoChosen = true;
        ASSERT_TRUE(FitBitmapIntoHole(s, Bitmap(patternImage(320, 240, 130).convertToFormat(QImage::Format_ARGB32))));
        SelectPhotoPageHole(s, 1);

        captions = BatchCaptions(QStringLiteral("Hello, beach!"));
        CaptionItem& second = captions.CaptionItems[2];
        second.Text = QStringLiteral("Zweite Zeile \"quoted\"");
        second.FontSize = 36;
        second.FontStyle = 3;
        second.Bold = second.Italic = true;
        second.TextColor = qRgb(250, 20, 20);
        second.TextAlpha = 180;
        second.ShadowDX = -3.5f;
        second.CaptionX = 120.25f;
        second.CaptionY = 200.5f;
    }

    QTemporaryDir dir;
    QString templatePath, photoA, photoB;
    CaptionSet captions;
};

}  // namespace pj::test
