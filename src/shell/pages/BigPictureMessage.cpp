/*
 * Formats the size warning from the language texts: the two sides, the picture's megapixels and
 * the megapixel limit. It also shows that warning for a file whose claimed size is too large.
 */
#include "shell/pages/BigPictureMessage.h"

#include "imaging/Imaging.h"
#include "shell/language/LanguageTexts.h"
#include "shell/pages/Messages.h"
#include "shell/pages/ShellContext.h"

#include <QtGlobal>

namespace pj {

namespace {

QString megapixels(qint64 pixels)
{
    // Rounds to the nearest whole megapixel: 1,600,000 pixels gives "2".
    return QString::number(qRound64(double(pixels) / 1e6));
}

}  // namespace

QString PictureTooLargeText(const ShellContext& context, int width, int height)
{
    // The product is taken in 64 bits because two large int sides can overflow int.
    return context.texts.slot(TextSlot::PictureTooLargeMessage)
        .arg(QString::number(width), QString::number(height), megapixels(qint64(width) * height),
             megapixels(imaging::kMaxPicturePixels));
}

bool WarnIfPictureTooLarge(ShellContext& context, const QString& path)
{
    const QSize size = imaging::oversizedPictureSize(path);
    // An invalid size means no warning, and false.
    if (!size.isValid())
        return false;
    showWarning(context.window, context.texts.slot(TextSlot::WarningCaption),
                PictureTooLargeText(context, size.width(), size.height()));
    return true;
}

}  // namespace pj
