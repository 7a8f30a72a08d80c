#pragma once
// Where a picture lands when it is printed unscaled: at the top-left of the
// page, its printed size following from its pixels and the resolution stored
// in its file. What does not fit is cut off at the page's edges.

#include <QRect>
#include <QSize>
#include <QString>

namespace pj {

// A file without a stored resolution counts as this many dots per inch.
inline constexpr double kUnstatedDotsPerInch = 96.0;

double DotsPerInch(int dotsPerMeter);

// The picture's rectangle in printer device pixels, from (0, 0).
QRect UnscaledPrintRect(QSize pixels, int dotsPerMeterX, int dotsPerMeterY, int printerDpiX, int printerDpiY);

// The fixed temporary files below the program folder.
QString PrintTempPath(const QString& programFolder);
QString MailTempPath(const QString& programFolder);

}  // namespace pj
