// Writes the fuzz targets' seed corpora from our own content: the bundled
// settings and language files, small copies of a bundled template, photo and
// mask container, and those pictures in every format the decoders take.
//
//   picjester-fuzz-seeds <program folder> <output folder>

#include "document/CompositionFile.h"
#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "support/BudgetPictures.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QColorSpace>
#include <QtEndian>

#include <jxl/encode.h>
#include <libheif/heif.h>

#include <cstdio>
#include <cstring>

namespace {

using pj::imaging::Bitmap;

// Root of the output tree, set once in main before the first seed is written; every seed lands at
// outRoot/target/name.
QString outRoot;
// Number of seeds written so far, printed in the closing summary.
int written = 0;

// Creates the target's subfolder on each call, which costs nothing once it exists. A failed open
// or a short write stops the whole program with exit code 1, so no run reports success with a
// missing seed.
void writeSeed(const QString& target, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(outRoot + QLatin1Char('/') + target);
    QFile file(outRoot + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write seed %s/%s\n", qPrintable(target), qPrintable(name));
        std::exit(1);
    }
    ++written;
}

// Gives an empty array when the file cannot be opened, so a missing config.ini still becomes an
// empty seed rather than an error.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Searches every subfolder and sorts the full paths, so the same file is chosen on every run
// whatever order the folders list in. Gives an empty string when nothing matches, which main
// checks for.
QString firstFile(const QString& folder, const QStringList& patterns)
{
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found.value(0);
}

// A negative quality leaves the writer's default. An empty result means Qt has no writer for the
// format or writing failed, and callers use that to skip the format.
QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// A JPEG whose EXIF block says "rotate a quarter turn" (orientation 6).
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                             // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);            // Orientation, SHORT, 1 value
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\0\0\0\0\0\0", 6);                       // padding, no next directory
    // Sizes for the segment length: the TIFF part is 8 + 2 + 8 + 2 + 6 = 26 bytes, so the payload
    // is 32 bytes and the stored length is 34.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The stored length counts its own two bytes, high byte first.
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xff);
    segment += payload;
    // Placed right after the first two bytes, the start marker, so the EXIF segment comes before
    // all the encoder's own segments.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Each record is preceded by its size as a 4-byte little-endian integer, and one final byte holds
// the record count. For records of 10 and 20 bytes that gives 4+10+4+20+1 = 39 bytes ending in the
// byte 2. An empty record becomes four zero bytes.
QByteArray containerOf(const QList<QByteArray>& records)
{
    QByteArray bytes;
    for (const QByteArray& record : records) {
        char length[4];
        qToLittleEndian<qint32>(qint32(record.size()), length);
        bytes += QByteArray(length, 4) + record;
    }
    bytes += char(records.size());
    return bytes;
}

// A HEIF (HEVC) or AVIF (AV1) file of the picture through libheif's own
// encoders, carrying the ICC profile `icc` when one is given; empty when
// the encoder is missing.
QByteArray encodedHeif(const QImage& image, heif_compression_format compression, const QByteArray& icc = {})
{
    // Converted to packed 8-bit RGB, so the first width*3 bytes of each scanline are exactly the
    // pixels the interleaved plane expects.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* picture = nullptr;
    QByteArray out;
    // The chain stops at the first call that fails. In that case `out` stays empty, which is how a
    // missing encoder reaches the caller.
    if (heif_context_get_encoder_for_format(context, compression, &encoder).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture)
               .code == heif_error_Ok
        && heif_image_add_plane(picture, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
        // Copied row by row because the heif plane's stride and the QImage's row length may each
        // include padding; only width*3 bytes of a row are pixels.
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        if (!icc.isEmpty())
            heif_image_set_raw_color_profile(picture, "prof", icc.constData(), size_t(icc.size()));
        heif_encoder_set_lossy_quality(encoder, 50);
        // libheif calls this writer for each piece of the file, with `&out` as the last argument,
        // so every piece is appended in order. A lambda with no capture converts to the plain
        // function pointer the C struct holds.
        heif_writer writer{};
        writer.writer_api_version = 1;
        writer.write = [](heif_context*, const void* data, size_t size, void* into) {
            static_cast<QByteArray*>(into)->append(static_cast<const char*>(data), qsizetype(size));
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
        };
        // The file is written only when encoding succeeded, so a failed encode also leaves `out`
        // empty.
        if (heif_context_encode_image(context, picture, encoder, nullptr, nullptr).code == heif_error_Ok)
            heif_context_write(context, &writer, &out);
    }
    // Whatever was allocated is released on every path, and the context is freed last.
    if (picture)
        heif_image_release(picture);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

// A lossy JPEG XL file of the picture through libjxl's encoder.
QByteArray encodedJxl(const QImage& image)
{
    // The rows are packed with no padding, which matches the zero row alignment given in the pixel
    // format below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(rgb.width());
    info.ysize = uint32_t(rgb.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // The picture is declared sRGB and not kept in its original colour profile.
    info.uses_original_profile = JXL_FALSE;
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    QByteArray out;
    if (JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS
        && JxlEncoderSetColorEncoding(encoder, &colour) == JXL_ENC_SUCCESS) {
        JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
        if (JxlEncoderAddImageFrame(settings, &format, pixels.constData(), size_t(pixels.size())) == JXL_ENC_SUCCESS) {
            // Closing the input tells the encoder that no more frames follow, so the output loop
            // below can run to the end of the stream.
            JxlEncoderCloseInput(encoder);
            // The buffer starts at 4096 bytes. While the encoder reports that it needs more room,
            // the buffer doubles and the next pass resumes at `used`. For a 6000-byte result, the
            // first pass stops at 4096 used, the buffer grows to 8192, and the second pass ends
            // with success at 6000, which is the size kept. Any error ends the loop with an empty
            // result.
            out.resize(4096);
            size_t used = 0;
            for (;;) {
                auto* next = reinterpret_cast<uint8_t*>(out.data()) + used;
                size_t left = size_t(out.size()) - used;
                const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &left);
                used = size_t(out.size()) - left;
                if (status != JXL_ENC_NEED_MORE_OUTPUT) {
                    out.resize(status == JXL_ENC_SUCCESS ? qsizetype(used) : 0);
                    break;
                }
                out.resize(out.size() * 2);
            }
        }
    }
    // The encoder is destroyed on every path, including when a set-up call failed.
    JxlEncoderDestroy(encoder);
    return out;
}

// A JPEG with an APP2 ICC_PROFILE segment holding `icc` right after SOI.
QByteArray withProfileSegment(const QByteArray& jpeg, const QByteArray& icc)
{
    QByteArray segment("\xFF\xE2", 2);
    // Two length bytes, a fixed 14-byte header and the profile. The total must fit in 16 bits, so
    // the profile must stay under 65520 bytes.
    const int length = 2 + 14 + int(icc.size());
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += QByteArray("ICC_PROFILE\0\x01\x01", 14) + icc;
    // Inserted right after the start marker, like the EXIF segment above.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Builds the input layout the template preview target splits: a 4-byte little-endian picture size,
// the picture, then the container. Because the target reduces the size modulo the remaining length
// plus one, an exact size puts the split right at the end of the picture, and an empty container
// leaves only the picture.
QByteArray splitPrefixed(const QByteArray& picture, const QByteArray& container)
{
    char length[4];
    qToLittleEndian<quint32>(quint32(picture.size()), length);
    return QByteArray(length, 4) + picture + container;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the QGuiApplication below is built, since the platform is chosen then;
    // offscreen lets the seeds be made with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: picjester-fuzz-seeds <program folder> <output folder>\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    outRoot = QString::fromLocal8Bit(argv[2]);
    // The whole output tree is cleared first, so seeds left by an earlier run under other names do
    // not stay in the corpora.
    QDir(outRoot).removeRecursively();

    // Settings and language files as shipped.
    writeSeed(QStringLiteral("settings_file"), QStringLiteral("config.ini"), readAll(program + QStringLiteral("/config.ini")));
    // A hand-made lists.ini with CRLF line ends, a quoted value with spaces, an absolute and a
    // relative path, a section with no Count, and a comment line.
    writeSeed(QStringLiteral("settings_file"), QStringLiteral("lists.ini"),
              "[Options]\r\nLanguage=2\r\nIsFirst=1\r\n[Template]\r\nCount=2\r\nTemplate1=Fun\r\nTemplate2=\" My \"\r\n"
              "[TemplateFiles]\r\nCount=2\r\nFile1=/tmp/a.jpg\r\nFile2=b.jpg\r\n[SmallIndex]\r\nFile1=1.pjt\r\n"
              "[PhotoFiles]\r\nCount=1\r\nFile1=c.png\r\n; comment\r\n");
    // Each shipped .txt language file becomes one seed under its own name.
    for (const QString& name : QDir(program + QStringLiteral("/Language")).entryList({QStringLiteral("*.txt")}, QDir::Files))
        writeSeed(QStringLiteral("language_file"), name, readAll(program + QStringLiteral("/Language/") + name));

    // A bundled template and its container, reduced so that the fuzzer works on small inputs.
    const QString templatePath = firstFile(program + QStringLiteral("/PhotoTemplates"), {QStringLiteral("*.jpg")});
    const QString containerPath = firstFile(program, {QStringLiteral("*.pjt")});
    QImage picture = QImage(templatePath);
    // Settings and language seeds are already on disk when this check fails.
    if (picture.isNull() || containerPath.isEmpty()) {
        std::fprintf(stderr, "no bundled template or container under %s\n", argv[1]);
        return 1;
    }
    // The picture is squeezed to 48 x 36 whatever its proportions, to keep the picture and
    // template seeds small.
    const QImage small = picture.scaled(48, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const pj::MaskContainerLayout layout = pj::ReadMaskContainerLayout(containerPath);
    QFile containerFile(containerPath);
    containerFile.open(QIODevice::ReadOnly);
    QList<QByteArray> smallMasks, previewMasks;
    // Each record is copied out of the container into memory and decoded as PNG; records that do
    // not decode are skipped.
    for (const pj::MaskRecord& record : layout.records) {
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        pj::CopyMaskRecord(containerFile, record, target);
        const QImage mask = QImage::fromData(target.data(), "png");
        if (mask.isNull())
            continue;
        // One size without a preview chunk, one just large enough to carry it.
        for (const QSize size : {QSize(40, 30), QSize(160, 130)}) {
            // FastTransformation samples without blending, so the scaled masks gain no in-between
            // colours.
            const Bitmap reduced = Bitmap::fromRgb24(
                mask.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_BGR888));
            const QByteArray png = pj::EncodeMaskPng(reduced);
            (size.width() < 128 ? smallMasks : previewMasks) << png;
        }
    }
    // Every later use reads smallMasks[0] or smallMasks.last(), so an empty list must stop the
    // program here.
    if (smallMasks.isEmpty()) {
        std::fprintf(stderr, "the bundled container holds no mask\n");
        return 1;
    }
    for (int i = 0; i < previewMasks.size(); ++i)
        writeSeed(QStringLiteral("mask_preview"), QStringLiteral("mask%1.png").arg(i + 1), previewMasks[i]);
    // The plain seed is a small mask, which carries no preview chunk.
    writeSeed(QStringLiteral("mask_preview"), QStringLiteral("plain.png"), smallMasks[0]);

    // Kept in a variable because the template preview seed reuses it.
    const QByteArray smallContainer = containerOf(smallMasks);
    writeSeed(QStringLiteral("mask_container"), QStringLiteral("small.pjt"), smallContainer);
    // mid(0, 1) takes at most one mask. With none, the container is just a zero count byte.
    writeSeed(QStringLiteral("mask_container"), QStringLiteral("previews.pjt"), containerOf(previewMasks.mid(0, 1)));
    // Three records with an empty middle one. With a single small mask, the first and last records
    // are the same mask.
    writeSeed(QStringLiteral("mask_container"), QStringLiteral("hole3-only.pjt"),
              containerOf({smallMasks[0], QByteArray(), smallMasks.last()}));

    // The reduced template in every format a user may open.
    const QList<QPair<const char*, QByteArray>> formats = {
        {"jpg", encoded(small, "jpg", 80)},  {"png", encoded(small, "png")},
        {"bmp", encoded(small, "bmp")},      {"gif", encoded(small, "gif")},
        {"tif", encoded(small, "tiff")},     {"webp", encoded(small, "webp", 50)},
        {"ico", encoded(small.scaled(16, 16), "ico")},
        {"pbm", encoded(small, "pbm")},      {"pgm", encoded(small, "pgm")},
        {"ppm", encoded(small, "ppm")},      {"xbm", encoded(small.scaled(16, 12), "xbm")},
        {"xpm", encoded(small.scaled(8, 6).convertToFormat(QImage::Format_Indexed8), "xpm")},
        {"tga", encoded(small, "tga")},      {"wbmp", encoded(small.scaled(16, 12), "wbmp")},
        {"icns", encoded(small.scaled(16, 16), "icns")},
        {"svg", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                           "<rect width='30' height='15' fill='#c84'/><circle cx='10' cy='10' r='6'/></svg>")},
        {"jpeg", withExifOrientation(encoded(small, "jpg", 60), 6)},
        {"dib", encoded(small.convertToFormat(QImage::Format_Indexed8), "bmp")},
    };
    // The extension table of the picture target, in its order.
    const QStringList extensions = {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("gif"),
                                    QStringLiteral("tif"), QStringLiteral("webp"), QStringLiteral("ico"), QStringLiteral("pbm"),
                                    QStringLiteral("pgm"), QStringLiteral("ppm"), QStringLiteral("xbm"), QStringLiteral("xpm"),
                                    QStringLiteral("tga"), QStringLiteral("wbmp"), QStringLiteral("icns"), QStringLiteral("svg"),
                                    QStringLiteral("jpeg"), QStringLiteral("dib"), QStringLiteral("heic"),
                                    QStringLiteral("avif"), QStringLiteral("jxl")};
    // The index of each format in the extension table becomes the seed's first byte, which the
    // picture target reduces modulo its own table of 21 extensions. For example, "tif" is at index
    // 4, so its seed starts with byte 4 and is opened as picture.tif. The two tables must
    // therefore keep the same order.
    for (const auto& [format, bytes] : formats) {
        if (bytes.isEmpty())
            continue;  // no writer for it here: the fuzzer still meets it by the selector byte
        // Every format named in the list above is in the table, so the index is never -1.
        const int index = int(extensions.indexOf(QLatin1String(format)));
        writeSeed(QStringLiteral("picture"), QStringLiteral("small.") + QLatin1String(format), char(index) + bytes);
    }
    // Selector 0 opens it as .jpg, with a mirroring orientation instead of the rotation in
    // small.jpeg.
    writeSeed(QStringLiteral("picture"), QStringLiteral("exif-mirror.jpg"),
              char(0) + withExifOrientation(encoded(small, "jpg", 60), 2));
    // Selector 1 gives a mask PNG to the picture decoder as an ordinary .png.
    writeSeed(QStringLiteral("picture"), QStringLiteral("mask.png"), char(1) + smallMasks[0]);
    // Phone formats, and pictures with colour profiles: Adobe RGB in a JPEG
    // and an AVIF, and a damaged profile that must be ignored.
    const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const QByteArray heic = encodedHeif(small, heif_compression_HEVC);
    const QByteArray avif = encodedHeif(small, heif_compression_AV1, adobe);
    const QByteArray jxl = encodedJxl(small);
    // AVIF and JPEG XL use heicIndex + 1 and + 2, which relies on the table ending with heic,
    // avif, jxl in that order.
    const char heicIndex = char(extensions.indexOf(QStringLiteral("heic")));
    // Each phone format gets a seed only when its encoder produced bytes.
    if (!heic.isEmpty())
        writeSeed(QStringLiteral("picture"), QStringLiteral("small.heic"), heicIndex + heic);
    if (!avif.isEmpty())
        writeSeed(QStringLiteral("picture"), QStringLiteral("adobe-rgb.avif"), char(heicIndex + 1) + avif);
    if (!jxl.isEmpty())
        writeSeed(QStringLiteral("picture"), QStringLiteral("small.jxl"), char(heicIndex + 2) + jxl);
    // The same pixels as the jpg seed; only the colour space set on the copy differs.
    QImage tagged = small;
    tagged.setColorSpace(QColorSpace::AdobeRgb);
    writeSeed(QStringLiteral("picture"), QStringLiteral("adobe-rgb.jpg"), char(0) + encoded(tagged, "jpg", 80));
    // Integer division keeps the first two thirds of the profile.
    QByteArray damaged = adobe.left(adobe.size() * 2 / 3);
    damaged[131] = '\x7F';  // a tag table far longer than the profile
    // Selector 0 again: a plain JPEG from Qt with the damaged profile in its own segment after the
    // start marker.
    writeSeed(QStringLiteral("picture"), QStringLiteral("damaged-profile.jpg"),
              char(0) + withProfileSegment(encoded(small, "jpg", 80), damaged));

    // The template path: a small template with its small container.
    const QByteArray jpeg = encoded(small, "jpg", 80);
    writeSeed(QStringLiteral("template_preview"), QStringLiteral("template.bin"), splitPrefixed(jpeg, smallContainer));
    // A rotated template with up to two masks that carry previews.
    writeSeed(QStringLiteral("template_preview"), QStringLiteral("previews.bin"),
              splitPrefixed(withExifOrientation(jpeg, 6), containerOf(previewMasks.mid(0, 2))));
    // Only the size prefix and the picture, so the target's container file is empty.
    writeSeed(QStringLiteral("template_preview"), QStringLiteral("no-container.bin"), splitPrefixed(jpeg, QByteArray()));

    // Composition files as the writer makes them, naming "template.png"
    // beside them (the fuzz target draws the same 64 x 48 picture there): one
    // with its masks embedded and no caption, one with a caption and a photo
    // that is not there.
    {
        pj::CompositionState state;
        QImage templatePicture(64, 48, QImage::Format_RGB32);
        templatePicture.fill(qRgb(90, 140, 200));
        // 64 x 48, the size the header comment says the fuzz target draws, so the masks below
        // match the template in size.
        state.TemplatePicture = Bitmap(templatePicture);
        const QString folder = outRoot + QStringLiteral("/composition_file");
        state.TemplatePath = folder + QStringLiteral("/template.png");
        // Holes are numbered from 1. Each mask is white with a black 10 x 14 ellipse at x = 20 *
        // hole: (20, 24) for hole 1 and (40, 24) for hole 2.
        for (int hole = 1; hole <= 2; ++hole) {
            Bitmap mask = Bitmap::createRgb24(64, 48, 0xFFFFFFFFu);
            QPainter painter(&mask.image());
            painter.setBrush(Qt::black);
            painter.drawEllipse(QPoint(20 * hole, 24), 10, 14);
            // The painter is ended before the mask is stored, so every ellipse pixel is in the
            // stored copy.
            painter.end();
            state.HoleMask[hole] = mask;
        }
        pj::CaptionSet captions;
        // Each file is given a path inside the same folder as TemplatePath, where the seed is
        // written.
        writeSeed(QStringLiteral("composition_file"), QStringLiteral("masks.pjc"),
                  pj::CompositionToJson(state, captions, folder + QStringLiteral("/masks.pjc")));
        // The second seed reuses the same state and adds caption 1 and a photo for hole 1, whose
        // file is never written.
        captions.CaptionItems[1].Text = QStringLiteral("Summer");
        state.Placement[1].SourcePath = folder + QStringLiteral("/photo.png");
        writeSeed(QStringLiteral("composition_file"), QStringLiteral("caption.pjc"),
                  pj::CompositionToJson(state, captions, folder + QStringLiteral("/caption.pjc")));
    }

    // The classes of file the decode budget bounds: each costs a decoder far
    // more than its size.
    {
        using namespace pj::testing;
        // Writes a picture seed whose selector byte is the index of the given extension in the
        // table.
        const auto picture = [&](const char* name, const char* extension, const QByteArray& bytes) {
            writeSeed(QStringLiteral("picture"), QLatin1String(name),
                      char(extensions.indexOf(QLatin1String(extension))) + bytes);
        };
        picture("text-chunks.png", "png", PngWithText(QSize(16, 12), 4, 40 * 1024));
        picture("itxt-chunks.png", "png", PngWithText(QSize(16, 12), 3, 40 * 1024, "iTXt"));
        // 13000 x 13000 is 169 megapixels, beyond the 100-megapixel limit.
        picture("ico-holding-png.ico", "ico", IcoHolding(PngClaiming(QSize(13000, 13000))));
        picture("ico-holding-png-named.png", "png", IcoHolding(encoded(small.scaled(16, 16), "png")));
        picture("claims.mng", "png", MngClaiming(QSize(13000, 13000)));
        picture("hundreds-of-scans.jpg", "jpg", JpegWithScans(small.scaled(16, 16), JpegScans::Hundreds));
        picture("progressive.jpg", "jpg", JpegWithScans(small, JpegScans::Progressive));
        picture("deep.png", "png", Png16(QSize(24, 18)));
        // 10000 x 10000 is exactly 100 megapixels, at the limit but not beyond it.
        picture("large-screen.gif", "gif", GifWithScreen(QSize(10000, 10000)));
        QImage frame(64, 48, QImage::Format_ARGB32);
        frame.fill(qRgba(200, 120, 40, 255));
        // Inside x 6..57 and y 6..41, pixels become transparent black except the band x 28..36,
        // which keeps the opaque fill. The top row and left column of that area get alpha 160:
        // (10, 20) has alpha 0, (6, 20) has alpha 160, and (30, 20) stays orange.
        for (int y = 6; y < 42; ++y)
            for (int x = 6; x < 58; ++x)
                if (x < 28 || x > 36)
                    frame.setPixel(x, y, qRgba(0, 0, 0, (x == 6 || y == 6) ? 160 : 0));
        const QByteArray framePng = encoded(frame, "png");
        picture("alpha-frame.png", "png", framePng);
        // The same frame as a template with no container.
        writeSeed(QStringLiteral("template_preview"), QStringLiteral("alpha-frame.bin"), splitPrefixed(framePng, QByteArray()));
        writeSeed(QStringLiteral("template_preview"), QStringLiteral("deep-masks.bin"),
                  splitPrefixed(encoded(small, "jpg", 80), containerOf({Png16(QSize(48, 36))})));
        writeSeed(QStringLiteral("template_preview"), QStringLiteral("mask-larger.bin"),
                  splitPrefixed(encoded(small, "jpg", 80), containerOf({PngClaiming(QSize(13000, 13000))})));
        writeSeed(QStringLiteral("mask_container"), QStringLiteral("deep.pjt"), containerOf({Png16(QSize(48, 36))}));
        // One record claims 169 megapixels and the other is a small PNG with 4 text chunks.
        writeSeed(QStringLiteral("mask_container"), QStringLiteral("claims-huge.pjt"),
                  containerOf({PngClaiming(QSize(13000, 13000)), PngWithText(QSize(48, 36), 4, 40 * 1024)}));
        writeSeed(QStringLiteral("mask_preview"), QStringLiteral("text-chunks.png"), PngWithText(QSize(48, 36), 4, 40 * 1024));
    }

    // The count covers every seed written, across all targets.
    std::printf("wrote %d seeds into %s\n", written, argv[2]);
    return 0;
}
