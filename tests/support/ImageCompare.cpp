/*
 * Gtest assertion helpers for images that compare per 8-bit channel and, on failure, report the
 * first mismatching pixel's coordinates with both values via describe. imagesNear converts both
 * images to ARGB32 and walks them row by row, while pixelNear reads one pixel after a bounds
 * check; both share near() for the tolerance test.
 */
#include "support/ImageCompare.h"

#include <cstdlib>

namespace pj::test {

QString describe(QRgb c)
{
    return QStringLiteral("(a=%1 r=%2 g=%3 b=%4)").arg(qAlpha(c)).arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

namespace {
// Every channel, alpha included, must lie within tol. With tol 2, a red of 100 matches 102 but not
// 103.
bool near(QRgb a, QRgb b, int tol)
{
    return std::abs(qAlpha(a) - qAlpha(b)) <= tol && std::abs(qRed(a) - qRed(b)) <= tol
        && std::abs(qGreen(a) - qGreen(b)) <= tol && std::abs(qBlue(a) - qBlue(b)) <= tol;
}
}  // namespace

::testing::AssertionResult imagesNear(const QImage& actualIn, const QImage& expectedIn, int tolerance)
{
    // Size is checked first because the scanline walk indexes both images with the same
    // coordinates.
    if (actualIn.size() != expectedIn.size())
        return ::testing::AssertionFailure() << "size differs: expected " << expectedIn.width() << "x"
                                             << expectedIn.height() << " but got " << actualIn.width() << "x"
                                             << actualIn.height();
    // ARGB32 lets differently formatted images compare by value and makes each scanline a QRgb
    // array. The first mismatch in row-major order is the one reported.
    const QImage a = actualIn.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expectedIn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (!near(ra[x], re[x], tolerance))
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << "): expected " << describe(re[x]).toStdString() << " but got "
                    << describe(ra[x]).toStdString() << " (tolerance " << tolerance << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pixelNear(const QImage& image, int x, int y, QRgb expected, int tolerance)
{
    // valid() comes first, so an out-of-range point fails with the image size instead of reading
    // outside it.
    if (!image.valid(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the "
                                             << image.width() << "x" << image.height() << " image";
    const QRgb got = image.pixelColor(x, y).rgba();
    if (near(got, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): expected "
                                         << describe(expected).toStdString() << " but got "
                                         << describe(got).toStdString() << " (tolerance " << tolerance << ")";
}

}  // namespace pj::test
