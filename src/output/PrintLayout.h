#pragma once
// Where a picture lands when it is printed: at the top-left of the printable
// area, its printed size following from its pixels and the resolution stored
// in its file, or, when that does not fit, scaled down to fit with its
// aspect kept, so that nothing is cut off at the page's edges.

#include <QRect>
#include <QSize>
#include <QString>

namespace pj {

// A file without a stored resolution counts as this many dots per inch.
inline constexpr double kUnstatedDotsPerInch = 96.0;

double DotsPerInch(int dotsPerMeter);

// The picture's rectangle in printer device pixels, from (0, 0).
QRect UnscaledPrintRect(QSize pixels, int dotsPerMeterX, int dotsPerMeterY, int printerDpiX, int printerDpiY);

// The picture's rectangle on a printable area of `printable` device pixels:
// the unscaled one when it fits, otherwise the largest of the picture's
// aspect that does.
QRect FittedPrintRect(QSize pixels, int dotsPerMeterX, int dotsPerMeterY, int printerDpiX, int printerDpiY,
                      QSize printable);

// True when the unscaled picture fits the printable area.
bool FitsUnscaled(QSize pixels, int dotsPerMeterX, int dotsPerMeterY, int printerDpiX, int printerDpiY,
                  QSize printable);

// The fixed temporary files below the program folder.
QString PrintTempPath(const QString& programFolder);
QString MailTempPath(const QString& programFolder);

}  // namespace pj
