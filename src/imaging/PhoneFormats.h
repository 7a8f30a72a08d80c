#pragma once
// HEIF (HEIC, what phones save), AVIF and JPEG XL pictures, read through
// Debian's libheif (HEVC through libde265, AV1 through dav1d or libaom) and
// libjxl. They are offered to Qt's picture reader as a plug-in built into
// the program, so every place that reads a picture (decoding, sizes,
// thumbnails, recognising a picture by its content) knows them as it knows
// the formats Qt brings. The pixels come out oriented as the file says and
// already converted to sRGB.

#include <QByteArray>
#include <QImageIOPlugin>

namespace pj::imaging {

// The format names the plug-in answers to, as QImageReader names formats.
inline constexpr const char* kPhoneFormats[] = {"heic", "heif", "avif", "jxl"};

// Encoded files larger than this are not read: a phone photo is a few
// megabytes and a 100-megapixel one well under this.
inline constexpr qint64 kMaxPhoneFormatBytes = 256LL * 1024 * 1024;

// "heic", "avif" or "jxl" when the bytes begin a file of that kind (HEIF
// files that are neither HEVC nor AV1 say "heif"); empty otherwise.
QByteArray PhoneFormatOf(const QByteArray& head);

class PhoneFormatsPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "PhoneFormats.json")
public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

}  // namespace pj::imaging
