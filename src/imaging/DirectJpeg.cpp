#include "imaging/ReducedDecode.h"

#include <QColorSpace>
#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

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

// Everything the decode allocates lives here, outside the frame a longjmp
// unwinds without destructors.
struct Decode {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    FILE* file = nullptr;
    QByteArray bytes;
    QImage image;
    bool created = false;
    ~Decode()
    {
        if (created)
            jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
};

bool run(Decode& d, int scaleDenominator)
{
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(d.bytes.constData()), (unsigned long)d.bytes.size());
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);  // an ICC profile
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Colour pictures only: grey and CMYK ones keep the formats Qt gives them.
    if (d.info.num_components != 3 || (d.info.jpeg_color_space != JCS_YCbCr && d.info.jpeg_color_space != JCS_RGB))
        return false;
    // Straight into QImage's RGB32 layout (bytes B, G, R, 255): no 24-bit
    // rows converted afterwards.
    d.info.out_color_space = JCS_EXT_BGRA;
    d.info.scale_num = 1;
    d.info.scale_denom = unsigned(scaleDenominator);
    if (!jpeg_start_decompress(&d.info))
        return false;
    d.image = QImage(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32);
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
        d.image.setColorSpace(
            QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(icc), int(iccLength))));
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

}  // namespace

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
    Decode d;
    if (!device.isSequential() && !device.seek(0))
        return QImage();
    d.bytes = device.readAll();
    if (d.bytes.isEmpty())
        return QImage();
    d.info.err = jpeg_std_error(&d.error.base);
    d.error.base.error_exit = errorExit;
    d.error.base.output_message = noMessage;
    if (!run(d, scaleDenominator))
        return QImage();
    return std::move(d.image);
}

}  // namespace pj::imaging
