// Picture loading through the imaging layer: size probe, full decode (EXIF
// orientation applied), scaled and reduced decodes, from a file as the browsers and the
// canvas open them, and from memory as the mask reader does. The first byte
// picks the file's extension, the rest are its bytes.

#include "FuzzSupport.h"

#include "imaging/Imaging.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::array kExtensions = {"jpg", "png", "bmp", "gif", "tif", "webp", "ico", "pbm", "pgm", "ppm",
                                    "xbm", "xpm", "tga", "wbmp", "icns", "svg", "jpeg", "dib", "heic",
                                    "avif", "jxl"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pj;
    using imaging::Bitmap;
    if (size < 1)
        return 0;
    const char* extension = kExtensions[data[0] % kExtensions.size()];
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    const QString path = fuzz::writeScratch(QStringLiteral("picture.") + QLatin1String(extension), bytes);

    const QSize probed = Bitmap::probeSize(path);
    const Bitmap full = Bitmap::decodeFile(path);
    if (!full.isNull() && qint64(full.width()) * full.height() > imaging::kMaxPicturePixels)
        std::abort();
    const Bitmap scaled = Bitmap::decodeFileScaled(path, 68, 66);
    if (!scaled.isNull() && probed.isValid() && (scaled.width() > std::max(68, probed.width())
                                                 || scaled.height() > std::max(66, probed.height())))
        std::abort();
    // A photo decoded at the size it is drawn keeps its proportions exactly.
    int used = 0;
    const Bitmap reduced = Bitmap::decodeFileReduced(path, 4, &used);
    if (!reduced.isNull() && used > 1 && probed.isValid() && reduced.size() * used != probed)
        std::abort();
    (void)Bitmap::probeBytes(bytes, "png");
    (void)Bitmap::decodeBytes(bytes, "png", QSize(34, 33));
    return 0;
}
