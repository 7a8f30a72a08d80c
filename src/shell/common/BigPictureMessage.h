#pragma once
// The warning for a picture refused for its size: it names the picture's
// sides and megapixels and the largest size that opens. And the check every
// file opened as a photo or a template passes first: a file that does not
// decode whole is refused with a message naming it and why.

#include "imaging/Imaging.h"

#include <QString>

namespace pj {

struct ShellContext;

// The message text for a picture of `width` x `height` pixels.
QString PictureTooLargeText(const ShellContext& context, int width, int height);

// Shows the warning when the picture at `path` claims more pixels than a
// picture may have; true when it did.
bool WarnIfPictureTooLarge(ShellContext& context, const QString& path);

// Why the file at `path` does not open as a picture, naming it; empty when
// `status` (of its decode) is Ok.
QString PictureRefusalText(const ShellContext& context, const QString& path, imaging::Status status);

// Decodes the whole file (a truncated one shows only then), reduced to fit
// `box` when one is given: every byte is still read, at the memory of the
// reduced picture. When it does not open, the user is told which file and
// why, and the result is null.
imaging::Bitmap DecodePictureOrSay(ShellContext& context, const QString& path, QSize box = QSize());

}  // namespace pj
