#include "output/PrintLayout.h"

#include <cmath>

namespace pj {

double DotsPerInch(int dotsPerMeter)
{
    return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : kUnstatedDotsPerInch;
}

QRect UnscaledPrintRect(QSize pixels, int dotsPerMeterX, int dotsPerMeterY, int printerDpiX, int printerDpiY)
{
    if (pixels.isEmpty() || printerDpiX <= 0 || printerDpiY <= 0)
        return QRect();
    const double w = pixels.width() * printerDpiX / DotsPerInch(dotsPerMeterX);
    const double h = pixels.height() * printerDpiY / DotsPerInch(dotsPerMeterY);
    return QRect(0, 0, int(std::lround(w)), int(std::lround(h)));
}

QString PrintTempPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("/Temp/Print.bmp");
}

QString MailTempPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("/Temp/MyPhoto.jpg");
}

}  // namespace pj
