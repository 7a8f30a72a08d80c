#pragma once
// Small templates and photos for the window tests: a plain-coloured template
// whose holes are boxes, packed into its mask container, and a photo in which
// every pixel differs from its neighbours, so any move or zoom shows.

#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include <vector>

namespace pj::test {

inline QImage PixelGradient(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5 + 3 * x) % 256, (x * y + 40) % 256));
    return img;
}

// The template `picture` of `size` in `colour`, hole i + 1 the box boxes[i]
// (a null box: that hole stays empty), its masks packed beside it.
inline void WriteBoxTemplate(const QString& picture, QSize size, const std::vector<QRect>& boxes, QColor colour)
{
    QImage scene(size, QImage::Format_RGB32);
    scene.fill(colour);
    ASSERT_TRUE(scene.save(picture));
    const QString box = MaskContainerPath(picture);
    QStringList files;
    for (size_t i = 0; i < boxes.size(); ++i) {
        imaging::Bitmap mask = imaging::Bitmap::createRgb24(size.width(), size.height());
        if (!boxes[i].isNull())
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

}  // namespace pj::test
