#pragma once
// The warning for a picture refused for its size: it names the picture's
// sides and megapixels and the largest size that opens.

#include <QString>

namespace pj {

struct ShellContext;

// The message text for a picture of `width` x `height` pixels.
QString PictureTooLargeText(const ShellContext& context, int width, int height);

// Shows the warning when the picture at `path` claims more pixels than a
// picture may have; true when it did.
bool WarnIfPictureTooLarge(ShellContext& context, const QString& path);

}  // namespace pj
