#pragma once
// Pixel assertions that say which pixel differed and both values.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace pj::test {

// Compares two images channel by channel (as non-premultiplied ARGB) within a
// tolerance; on failure names the first differing pixel and both values.
::testing::AssertionResult imagesNear(const QImage& actual, const QImage& expected, int tolerance = 0);

// Checks one pixel (non-premultiplied ARGB) within a tolerance per channel.
::testing::AssertionResult pixelNear(const QImage& image, int x, int y, QRgb expected, int tolerance = 0);

QString describe(QRgb argb);

}  // namespace pj::test
