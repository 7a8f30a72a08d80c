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
#include <QtEndian>

#include <cstdio>

namespace {

using pj::imaging::Bitmap;

QString outRoot;
int written = 0;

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

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString firstFile(const QString& folder, const QStringList& patterns)
{
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found.value(0);
}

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
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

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

QByteArray splitPrefixed(const QByteArray& picture, const QByteArray& container)
{
    char length[4];
    qToLittleEndian<quint32>(quint32(picture.size()), length);
    return QByteArray(length, 4) + picture + container;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: picjester-fuzz-seeds <program folder> <output folder>\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    outRoot = QString::fromLocal8Bit(argv[2]);
    QDir(outRoot).removeRecursively();

    // Settings and language files as shipped.
    writeSeed(QStringLiteral("settings_file"), QStringLiteral("config.ini"), readAll(program + QStringLiteral("/config.ini")));
    writeSeed(QStringLiteral("settings_file"), QStringLiteral("lists.ini"),
              "[Options]\r\nLanguage=2\r\nIsFirst=1\r\n[Template]\r\nCount=2\r\nTemplate1=Fun\r\nTemplate2=\" My \"\r\n"
              "[TemplateFiles]\r\nCount=2\r\nFile1=/tmp/a.jpg\r\nFile2=b.jpg\r\n[SmallIndex]\r\nFile1=1.pjt\r\n"
              "[PhotoFiles]\r\nCount=1\r\nFile1=c.png\r\n; comment\r\n");
    for (const QString& name : QDir(program + QStringLiteral("/Language")).entryList({QStringLiteral("*.txt")}, QDir::Files))
        writeSeed(QStringLiteral("language_file"), name, readAll(program + QStringLiteral("/Language/") + name));

    // A bundled template and its container, reduced so that the fuzzer works on small inputs.
    const QString templatePath = firstFile(program + QStringLiteral("/PhotoTemplates"), {QStringLiteral("*.jpg")});
    const QString containerPath = firstFile(program, {QStringLiteral("*.pjt")});
    QImage picture = QImage(templatePath);
    if (picture.isNull() || containerPath.isEmpty()) {
        std::fprintf(stderr, "no bundled template or container under %s\n", argv[1]);
        return 1;
    }
    const QImage small = picture.scaled(48, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const pj::MaskContainerLayout layout = pj::ReadMaskContainerLayout(containerPath);
    QFile containerFile(containerPath);
    containerFile.open(QIODevice::ReadOnly);
    QList<QByteArray> smallMasks, previewMasks;
    for (const pj::MaskRecord& record : layout.records) {
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        pj::CopyMaskRecord(containerFile, record, target);
        const QImage mask = QImage::fromData(target.data(), "png");
        if (mask.isNull())
            continue;
        // One size without a preview chunk, one just large enough to carry it.
        for (const QSize size : {QSize(40, 30), QSize(160, 130)}) {
            const Bitmap reduced = Bitmap::fromRgb24(
                mask.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_BGR888));
            const QByteArray png = pj::EncodeMaskPng(reduced);
            (size.width() < 128 ? smallMasks : previewMasks) << png;
        }
    }
    if (smallMasks.isEmpty()) {
        std::fprintf(stderr, "the bundled container holds no mask\n");
        return 1;
    }
    for (int i = 0; i < previewMasks.size(); ++i)
        writeSeed(QStringLiteral("mask_preview"), QStringLiteral("mask%1.png").arg(i + 1), previewMasks[i]);
    writeSeed(QStringLiteral("mask_preview"), QStringLiteral("plain.png"), smallMasks[0]);

    const QByteArray smallContainer = containerOf(smallMasks);
    writeSeed(QStringLiteral("mask_container"), QStringLiteral("small.pjt"), smallContainer);
    writeSeed(QStringLiteral("mask_container"), QStringLiteral("previews.pjt"), containerOf(previewMasks.mid(0, 1)));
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
                                    QStringLiteral("jpeg"), QStringLiteral("dib")};
    for (const auto& [format, bytes] : formats) {
        if (bytes.isEmpty())
            continue;  // no writer for it here: the fuzzer still meets it by the selector byte
        const int index = int(extensions.indexOf(QLatin1String(format)));
        writeSeed(QStringLiteral("picture"), QStringLiteral("small.") + QLatin1String(format), char(index) + bytes);
    }
    writeSeed(QStringLiteral("picture"), QStringLiteral("exif-mirror.jpg"),
              char(0) + withExifOrientation(encoded(small, "jpg", 60), 2));
    writeSeed(QStringLiteral("picture"), QStringLiteral("mask.png"), char(1) + smallMasks[0]);

    // The template path: a small template with its small container.
    const QByteArray jpeg = encoded(small, "jpg", 80);
    writeSeed(QStringLiteral("template_preview"), QStringLiteral("template.bin"), splitPrefixed(jpeg, smallContainer));
    writeSeed(QStringLiteral("template_preview"), QStringLiteral("previews.bin"),
              splitPrefixed(withExifOrientation(jpeg, 6), containerOf(previewMasks.mid(0, 2))));
    writeSeed(QStringLiteral("template_preview"), QStringLiteral("no-container.bin"), splitPrefixed(jpeg, QByteArray()));

    // Composition files as the writer makes them, naming "template.png"
    // beside them (the fuzz target draws the same 64 x 48 picture there): one
    // with its masks embedded and no caption, one with a caption and a photo
    // that is not there.
    {
        pj::CompositionState state;
        QImage templatePicture(64, 48, QImage::Format_RGB32);
        templatePicture.fill(qRgb(90, 140, 200));
        state.TemplatePicture = Bitmap(templatePicture);
        const QString folder = outRoot + QStringLiteral("/composition_file");
        state.TemplatePath = folder + QStringLiteral("/template.png");
        for (int hole = 1; hole <= 2; ++hole) {
            Bitmap mask = Bitmap::createRgb24(64, 48, 0xFFFFFFFFu);
            QPainter painter(&mask.image());
            painter.setBrush(Qt::black);
            painter.drawEllipse(QPoint(20 * hole, 24), 10, 14);
            painter.end();
            state.HoleMask[hole] = mask;
        }
        pj::CaptionSet captions;
        writeSeed(QStringLiteral("composition_file"), QStringLiteral("masks.pjc"),
                  pj::CompositionToJson(state, captions, folder + QStringLiteral("/masks.pjc")));
        captions.CaptionItems[1].Text = QStringLiteral("Summer");
        state.Placement[1].SourcePath = folder + QStringLiteral("/photo.png");
        writeSeed(QStringLiteral("composition_file"), QStringLiteral("caption.pjc"),
                  pj::CompositionToJson(state, captions, folder + QStringLiteral("/caption.pjc")));
    }

    // The classes of file the decode budget bounds: each costs a decoder far
    // more than its size.
    {
        using namespace pj::testing;
        const auto picture = [&](const char* name, const char* extension, const QByteArray& bytes) {
            writeSeed(QStringLiteral("picture"), QLatin1String(name),
                      char(extensions.indexOf(QLatin1String(extension))) + bytes);
        };
        picture("text-chunks.png", "png", PngWithText(QSize(16, 12), 4, 40 * 1024));
        picture("itxt-chunks.png", "png", PngWithText(QSize(16, 12), 3, 40 * 1024, "iTXt"));
        picture("ico-holding-png.ico", "ico", IcoHolding(PngClaiming(QSize(13000, 13000))));
        picture("ico-holding-png-named.png", "png", IcoHolding(encoded(small.scaled(16, 16), "png")));
        picture("claims.mng", "png", MngClaiming(QSize(13000, 13000)));
        picture("hundreds-of-scans.jpg", "jpg", JpegWithScans(small.scaled(16, 16), JpegScans::Hundreds));
        picture("progressive.jpg", "jpg", JpegWithScans(small, JpegScans::Progressive));
        picture("deep.png", "png", Png16(QSize(24, 18)));
        picture("large-screen.gif", "gif", GifWithScreen(QSize(10000, 10000)));
        QImage frame(64, 48, QImage::Format_ARGB32);
        frame.fill(qRgba(200, 120, 40, 255));
        for (int y = 6; y < 42; ++y)
            for (int x = 6; x < 58; ++x)
                if (x < 28 || x > 36)
                    frame.setPixel(x, y, qRgba(0, 0, 0, (x == 6 || y == 6) ? 160 : 0));
        const QByteArray framePng = encoded(frame, "png");
        picture("alpha-frame.png", "png", framePng);
        writeSeed(QStringLiteral("template_preview"), QStringLiteral("alpha-frame.bin"), splitPrefixed(framePng, QByteArray()));
        writeSeed(QStringLiteral("template_preview"), QStringLiteral("deep-masks.bin"),
                  splitPrefixed(encoded(small, "jpg", 80), containerOf({Png16(QSize(48, 36))})));
        writeSeed(QStringLiteral("template_preview"), QStringLiteral("mask-larger.bin"),
                  splitPrefixed(encoded(small, "jpg", 80), containerOf({PngClaiming(QSize(13000, 13000))})));
        writeSeed(QStringLiteral("mask_container"), QStringLiteral("deep.pjt"), containerOf({Png16(QSize(48, 36))}));
        writeSeed(QStringLiteral("mask_container"), QStringLiteral("claims-huge.pjt"),
                  containerOf({PngClaiming(QSize(13000, 13000)), PngWithText(QSize(48, 36), 4, 40 * 1024)}));
        writeSeed(QStringLiteral("mask_preview"), QStringLiteral("text-chunks.png"), PngWithText(QSize(48, 36), 4, 40 * 1024));
    }

    std::printf("wrote %d seeds into %s\n", written, argv[2]);
    return 0;
}
