#include "imaging/ReducedDecode.h"

#include "imaging/ColorManagement.h"
#include "imaging/DecodeBudget.h"
#include "imaging/Imaging.h"

#include <QColorSpace>
#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <jerror.h>

namespace pj::imaging {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the decode, which gives up (the caller then decodes the
// usual way). Warnings are counted: a damaged file is left to that way too,
// so that it reads as it always did.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void noMessage(j_common_ptr) {}

// The compressed bytes come from the device in blocks: a camera file is
// never held whole besides its pixels.
constexpr qint64 kSourceBlockBytes = 64 * 1024;

struct Source {
    jpeg_source_mgr base{};
    QIODevice* device = nullptr;
    QByteArray block;
};

Source* sourceOf(j_decompress_ptr info)
{
    return reinterpret_cast<Source*>(info->src);
}

void startSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info)
{
    Source* s = sourceOf(info);
    const qint64 n = s->device->read(s->block.data(), s->block.size());
    if (n <= 0) {
        // A file that ends early ends as libjpeg's own sources end it: an
        // end-of-image marker after a warning, which makes the decode give up.
        WARNMS(info, JWRN_JPEG_EOF);
        s->block[0] = char(0xFF);
        s->block[1] = char(JPEG_EOI);
        s->base.next_input_byte = reinterpret_cast<const JOCTET*>(s->block.constData());
        s->base.bytes_in_buffer = 2;
        return TRUE;
    }
    s->base.next_input_byte = reinterpret_cast<const JOCTET*>(s->block.constData());
    s->base.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    Source* s = sourceOf(info);
    if (count <= 0)
        return;
    while (count > long(s->base.bytes_in_buffer)) {
        count -= long(s->base.bytes_in_buffer);
        fillSource(info);
    }
    s->base.next_input_byte += count;
    s->base.bytes_in_buffer -= size_t(count);
}

void endSource(j_decompress_ptr) {}

// Everything the decode allocates lives here, outside the frame a longjmp
// unwinds without destructors.
struct Decode {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    jpeg_progress_mgr progress{};
    int maxScans = 0;  // 0: no bound
    const DecodeClock* clock = nullptr;
    FILE* file = nullptr;
    Source source;
    QImage image;
    QByteArray icc;  // the embedded colour profile, as stored
    bool created = false;
    ~Decode()
    {
        if (created)
            jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
};

// Called by libjpeg between passes and every few rows: stops a decode
// whose file has more scans than the budget allows or whose time is up.
void watchProgress(j_common_ptr common)
{
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    const Decode* d = static_cast<const Decode*>(info->client_data);
    if ((d->maxScans > 0 && info->input_scan_number > d->maxScans) || (d->clock && d->clock->expired()))
        errorExit(common);
}

bool run(Decode& d, int eighths)
{
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.client_data = &d;
    d.progress.progress_monitor = watchProgress;
    d.info.progress = &d.progress;
    d.source.base.init_source = startSource;
    d.source.base.fill_input_buffer = fillSource;
    d.source.base.skip_input_data = skipSource;
    d.source.base.resync_to_restart = jpeg_resync_to_restart;
    d.source.base.term_source = endSource;
    d.info.src = &d.source.base;
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);  // an ICC profile
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Colour pictures only: grey and CMYK ones keep the formats Qt gives them.
    if (d.info.num_components != 3 || (d.info.jpeg_color_space != JCS_YCbCr && d.info.jpeg_color_space != JCS_RGB))
        return false;
    // Straight into QImage's RGB32 layout (bytes B, G, R, 255): no 24-bit
    // rows converted afterwards.
    d.info.out_color_space = JCS_EXT_BGRA;
    d.info.scale_num = unsigned(eighths);
    d.info.scale_denom = 8;
    if (!jpeg_start_decompress(&d.info))
        return false;
    d.image = NewLargePicture(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32);
    if (d.image.isNull())
        return false;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.image.scanLine(int(d.info.output_scanline));
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
    }
    // What Qt's reader keeps besides the pixels: the colour profile and the
    // resolution.
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&d.info, &icc, &iccLength) && icc) {
        d.icc = QByteArray(reinterpret_cast<const char*>(icc), int(iccLength));
        std::free(icc);
    }
    if (d.info.density_unit == 1) {
        d.image.setDotsPerMeterX(int(100. * d.info.X_density / 2.54));
        d.image.setDotsPerMeterY(int(100. * d.info.Y_density / 2.54));
    } else if (d.info.density_unit == 2) {
        d.image.setDotsPerMeterX(int(100. * d.info.X_density));
        d.image.setDotsPerMeterY(int(100. * d.info.Y_density));
    }
    jpeg_finish_decompress(&d.info);
    return d.error.base.num_warnings == 0;
}

// The compressed bytes go to the device in blocks.
struct Encode {
    jpeg_compress_struct info{};
    ErrorManager error{};
    jpeg_destination_mgr destination{};
    QIODevice* device = nullptr;
    QByteArray block;
    bool created = false;
    bool writeFailed = false;
    ~Encode()
    {
        if (created)
            jpeg_destroy_compress(&info);
    }
};

constexpr int kBlockBytes = 64 * 1024;

Encode* encodeOf(j_compress_ptr info)
{
    return static_cast<Encode*>(info->client_data);
}

void startDestination(j_compress_ptr info)
{
    Encode* e = encodeOf(info);
    info->dest->next_output_byte = reinterpret_cast<JOCTET*>(e->block.data());
    info->dest->free_in_buffer = size_t(e->block.size());
}

boolean emptyDestination(j_compress_ptr info)
{
    Encode* e = encodeOf(info);
    if (e->device->write(e->block.constData(), e->block.size()) != e->block.size()) {
        e->writeFailed = true;
        errorExit(reinterpret_cast<j_common_ptr>(info));
    }
    startDestination(info);
    return TRUE;
}

void finishDestination(j_compress_ptr info)
{
    Encode* e = encodeOf(info);
    const qint64 left = e->block.size() - qint64(info->dest->free_in_buffer);
    if (left > 0 && e->device->write(e->block.constData(), left) != left)
        e->writeFailed = true;
}

bool runEncode(Encode& e, const QImage& image, int quality)
{
    if (setjmp(e.error.jump))
        return false;
    jpeg_create_compress(&e.info);
    e.created = true;
    e.info.client_data = &e;
    e.destination.init_destination = startDestination;
    e.destination.empty_output_buffer = emptyDestination;
    e.destination.term_destination = finishDestination;
    e.info.dest = &e.destination;
    e.info.image_width = JDIMENSION(image.width());
    e.info.image_height = JDIMENSION(image.height());
    // The 32-bit rows as they lie in memory (B, G, R, and a byte skipped).
    e.info.input_components = 4;
    e.info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, std::clamp(quality, 1, 100), TRUE);
    e.info.optimize_coding = TRUE;
    // The resolution as Qt's writer stores it: dots per inch.
    e.info.density_unit = 1;
    e.info.X_density = UINT16(std::clamp(qRound(image.dotsPerMeterX() * 0.0254), 1, 65535));
    e.info.Y_density = UINT16(std::clamp(qRound(image.dotsPerMeterY() * 0.0254), 1, 65535));
    jpeg_start_compress(&e.info, TRUE);
    // Every picture this program makes is sRGB, and says so.
    const QByteArray& icc = SrgbProfile();
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&e.info, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    while (e.info.next_scanline < e.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(e.info.next_scanline)));
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return !e.writeFailed;
}

}  // namespace

bool EncodeJpegDirect(const QImage& image, QIODevice& device, int quality)
{
    // Straight from the 32-bit rows where their bytes are the colour as it
    // is; any other layout needs a conversion the caller's writer makes.
    if (image.isNull() || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) ||
        !image.textKeys().isEmpty())
        return false;
    Encode e;
    e.device = &device;
    e.block.resize(kBlockBytes);
    e.info.err = jpeg_std_error(&e.error.base);
    e.error.base.error_exit = errorExit;
    e.error.base.output_message = noMessage;
    return runEncode(e, image, quality);
}

QImage DecodeJpegDirect(const QString& path, int scaleDenominator)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return DecodeJpegDirect(file, scaleDenominator);
}

QImage DecodeJpegDirect(QIODevice& device, int scaleDenominator)
{
    if (scaleDenominator != 1 && scaleDenominator != 2 && scaleDenominator != 4 && scaleDenominator != 8)
        return QImage();
    return DecodeJpegDirectEighths(device, 8 / scaleDenominator);
}

QImage DecodeJpegDirectEighths(QIODevice& device, int eighths, int maxScans, const DecodeClock* clock)
{
    if (eighths < 1 || eighths > 8)
        return QImage();
    Decode d;
    d.maxScans = maxScans;
    d.clock = clock;
    if (!device.isSequential() && !device.seek(0))
        return QImage();
    d.source.device = &device;
    d.source.block.resize(kSourceBlockBytes);
    d.info.err = jpeg_std_error(&d.error.base);
    d.error.base.error_exit = errorExit;
    d.error.base.output_message = noMessage;
    if (!run(d, eighths))
        return QImage();
    // Converted by the profile as stored: LittleCMS reads every kind, where
    // Qt's colour space keeps only simple ones. The pixels are sRGB after.
    if (!d.icc.isEmpty() && !ConvertProfileToSrgb(d.image, d.icc))
        d.image.setColorSpace(QColorSpace::SRgb);  // sRGB already, or a profile that is ignored
    return std::move(d.image);
}

}  // namespace pj::imaging
