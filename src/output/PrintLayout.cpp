/*
 * Works out where a picture lands when printed. The file's dots per meter become dots per inch,
 * which scale the pixel size to printer device pixels. That size is shrunk with its aspect kept
 * when it exceeds the printable area. Fixed temporary paths for printing and mail are also given
 * here.
 */
#include "output/PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace pj {

double DotsPerInch(int dotsPerMeter)
{
    // Example: 3780 dots per meter gives 96.012 dpi. Zero or a negative value, meaning nothing was
    // stored, gives 96.
    return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : kUnstatedDotsPerInch;
}

QRect UnscaledPrintRect(QSize pixels, int dotsPerMeterX, int dotsPerMeterY, int printerDpiX, int printerDpiY)
{
    if (pixels.isEmpty() || printerDpiX <= 0 || printerDpiY <= 0)
        return QRect();
    // Example: 1000 pixels stored at 96 dpi, printed at 600 dpi, give 6250 device pixels.
    const double w = pixels.width() * printerDpiX / DotsPerInch(dotsPerMeterX);
    const double h = pixels.height() * printerDpiY / DotsPerInch(dotsPerMeterY);
    return QRect(0, 0, int(std::lround(w)), int(std::lround(h)));
}

bool FitsUnscaled(QSize pixels, int dotsPerMeterX, int dotsPerMeterY, int printerDpiX, int printerDpiY,
                  QSize printable)
{
    const QRect unscaled = UnscaledPrintRect(pixels, dotsPerMeterX, dotsPerMeterY, printerDpiX, printerDpiY);
    return !unscaled.isEmpty() && unscaled.width() <= printable.width() && unscaled.height() <= printable.height();
}

QRect FittedPrintRect(QSize pixels, int dotsPerMeterX, int dotsPerMeterY, int printerDpiX, int printerDpiY,
                      QSize printable)
{
    const QRect unscaled = UnscaledPrintRect(pixels, dotsPerMeterX, dotsPerMeterY, printerDpiX, printerDpiY);
    if (unscaled.isEmpty() || printable.isEmpty())
        return QRect();
    if (unscaled.width() <= printable.width() && unscaled.height() <= printable.height())
        return unscaled;
    // The smaller ratio keeps both sides within bounds. Example: 6250x4000 on a 4800x6000 area
    // gives k = min(0.768, 1.5) = 0.768, so the result is 4800x3072.
    const double k = std::min(double(printable.width()) / unscaled.width(),
                              double(printable.height()) / unscaled.height());
    // The clamp keeps a very thin picture at least one pixel wide and stops rounding from going
    // past the printable edge.
    const int w = std::clamp(int(std::lround(unscaled.width() * k)), 1, printable.width());
    const int h = std::clamp(int(std::lround(unscaled.height() * k)), 1, printable.height());
    return QRect(0, 0, w, h);
}

QString PrintTempPath(const QString& programFolder)
{
    // The same folder always yields the same path, so each print overwrites one file.
    return programFolder + QStringLiteral("/Temp/Print.bmp");
}

QString MailTempPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("/Temp/MyPhoto.jpg");
}

}  // namespace pj
