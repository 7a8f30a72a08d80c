/*
 * Builds the messages for pictures that cannot be opened and decodes a picture file only after
 * checking it. A refusal reason is turned into a language text that names the file. Oversized
 * pictures get the text with their sides and megapixels. DecodePictureOrSay first checks that the
 * path is a regular file. It then decodes, whole or reduced to a box, under a wait cursor, and
 * shows the reason in a warning when the result is null.
 */
#include "shell/common/BigPictureMessage.h"

#include "imaging/Imaging.h"
#include "shell/language/LanguageTexts.h"
#include "shell/common/Messages.h"
#include "shell/common/ShellContext.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace pj {

namespace {

QString megapixels(qint64 pixels)
{
    // Rounds to whole megapixels, for example 4000 x 3000 = 12,000,000 gives "12" and 2,500,000
    // gives "3".
    return QString::number(qRound64(double(pixels) / 1e6));
}

}  // namespace

QString PictureTooLargeText(const ShellContext& context, int width, int height)
{
    // The width is multiplied as qint64, so a size such as 50000 x 50000 does not overflow int.
    // The four values fill the text's placeholders in order.
    return context.texts.slot(TextSlot::PictureTooLargeMessage)
        .arg(QString::number(width), QString::number(height), megapixels(qint64(width) * height),
             megapixels(imaging::kMaxPicturePixels));
}

bool WarnIfPictureTooLarge(ShellContext& context, const QString& path)
{
    const QSize size = imaging::oversizedPictureSize(path);
    // An invalid size means the header does not claim too many pixels, so nothing is shown.
    if (!size.isValid())
        return false;
    showWarning(context.window, context.texts.slot(TextSlot::WarningCaption),
                PictureTooLargeText(context, size.width(), size.height()));
    return true;
}

QString PictureRefusalText(const ShellContext& context, const QString& path, imaging::Status status)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (status) {
    case imaging::Status::Ok:
        return QString();
    case imaging::Status::TooLarge: {
        const QSize size = imaging::oversizedPictureSize(path);
        // When the header itself claims too many pixels, the file name goes above the message,
        // with a blank line between them.
        if (size.isValid())
            return name + QStringLiteral("\n\n") + PictureTooLargeText(context, size.width(), size.height());
        // Within the pixels, beyond the memory its decode would take.
        return context.texts.slot(TextSlot::PictureTooCostlyMessage).arg(name);
    }
    case imaging::Status::TooSlow:
        return context.texts.slot(TextSlot::PictureTooCostlyMessage).arg(name);
    case imaging::Status::FileNotFound:
        return context.texts.slot(TextSlot::PictureMissingMessage).arg(name);
    case imaging::Status::UnknownImageFormat:
        return context.texts.slot(TextSlot::NotAPictureMessage).arg(name);
    // Any other status, including DecodeFailed, gets the damaged-picture text.
    default:
        return context.texts.slot(TextSlot::PictureDamagedMessage).arg(name);
    }
}

imaging::Bitmap DecodePictureOrSay(ShellContext& context, const QString& path, QSize box)
{
    // A folder, a pipe or a device is no picture; a pipe would not even
    // answer a read.
    const QFileInfo file(path);
    if (!file.isFile()) {
        // An existing path that is not a regular file is reported as not a picture, and a missing
        // one as not found.
        showWarning(context.window, context.texts.slot(TextSlot::WarningCaption),
                    PictureRefusalText(context, path,
                                       file.exists() ? imaging::Status::UnknownImageFormat
                                                     : imaging::Status::FileNotFound));
        return imaging::Bitmap();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty box decodes at full size; otherwise the decode is reduced to the box's width and
    // height.
    imaging::Bitmap picture = box.isEmpty() ? imaging::Bitmap::decodeFile(path)
                                            : imaging::Bitmap::decodeFileScaled(path, box.width(), box.height());
    QApplication::restoreOverrideCursor();
    if (picture.isNull()) {
        const imaging::Status status =
            picture.status() == imaging::Status::Ok ? imaging::Status::DecodeFailed : picture.status();
        showWarning(context.window, context.texts.slot(TextSlot::WarningCaption),
                    PictureRefusalText(context, path, status));
    }
    return picture;
}

}  // namespace pj
