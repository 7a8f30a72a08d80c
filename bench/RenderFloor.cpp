// The floor of the render workload and its inputs for scripts/bench-render.sh.
//
//   picjester-render-floor make DIR [PHOTOS [WIDTH HEIGHT]]
//       writes DIR/stage.jpg (6000 x 4000) with its masks (m1..m3.png) and
//       container stage.pjt, and PHOTOS photos (default 3, 6000 x 4000)
//       photoNN.jpg; prints for each hole the fitted size and place of a
//       photo as "WxH+X+Y" (the geometry ImageMagick is given).
//   picjester-render-floor floor OUT.jpg TEMPLATE.jpg [INPUT.jpg|INPUT.png]...
//       the least any renderer must do: every input decoded and the output
//       encoded (JPEG q90, the template's size), all streamed row by row
//       with libjpeg-turbo and libpng, nothing composed.

#include "library/MaskContainer.h"

#include "BenchPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kTemplateWidth = 6000, kTemplateHeight = 4000;
struct Hole {
    QPointF centre;
    double rx, ry;
};
constexpr Hole kHoles[] = {{{1200, 1500}, 700, 900}, {{3000, 2200}, 800, 1000}, {{4800, 1600}, 650, 850}};

QImage holeMask(const Hole& hole)
{
    return pj::bench::SoftHoleMask(QSize(kTemplateWidth, kTemplateHeight), hole.centre, hole.rx, hole.ry);
}

int make(const QString& dirPath, int photos, int pw, int ph)
{
    QDir dir(dirPath);
    dir.mkpath(QStringLiteral("."));
    pj::bench::PhotoLike(kTemplateWidth, kTemplateHeight, 1).save(dir.filePath(QStringLiteral("stage.jpg")), "JPEG", 92);
    QStringList masks;
    for (int h = 0; h < 3; ++h) {
        masks << dir.filePath(QStringLiteral("m%1.png").arg(h + 1));
        holeMask(kHoles[h]).save(masks.last());
    }
    pj::PackMaskContainer(dir.filePath(QStringLiteral("stage.pjt")), masks[0], masks[1], masks[2]);
    for (int i = 0; i < photos; ++i)
        pj::bench::PhotoLike(pw, ph, i + 7)
            .save(dir.filePath(QStringLiteral("photo%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'))), "JPEG", 90);
    // The fit of the photo step: the photo covers the hole's box doubled
    // about its centre (the outermost rim of the mask is its box).
    for (const Hole& hole : kHoles) {
        const double bw = 2 * 2 * (hole.rx + 24), bh = 2 * 2 * (hole.ry + 24);
        const double bx = hole.centre.x() - (hole.rx + 24) - bw / 4, by = hole.centre.y() - (hole.ry + 24) - bh / 4;
        double f = pw <= ph ? ph / bh : pw / bw;
        if (pw > ph && bh < ph / f)
            f = ph / bh;
        std::printf("%dx%d+%d+%d\n", int(pw / f), int(ph / f), int(bx), int(by));
    }
    return 0;
}

bool decodeJpeg(const char* path, std::vector<JSAMPLE>* rows, jpeg_compress_struct* out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    jpeg_decompress_struct in;
    jpeg_error_mgr err;
    in.err = jpeg_std_error(&err);
    jpeg_create_decompress(&in);
    jpeg_stdio_src(&in, f);
    jpeg_read_header(&in, TRUE);
    in.out_color_space = JCS_RGB;
    jpeg_start_decompress(&in);
    std::vector<JSAMPLE> row(size_t(in.output_width) * 3);
    if (out) {
        out->image_width = in.output_width;
        out->image_height = in.output_height;
        out->input_components = 3;
        out->in_color_space = JCS_RGB;
        jpeg_set_defaults(out);
        jpeg_set_quality(out, 90, TRUE);
        jpeg_start_compress(out, TRUE);
    }
    while (in.output_scanline < in.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&in, &r, 1);
        if (out)
            jpeg_write_scanlines(out, &r, 1);
    }
    if (out)
        jpeg_finish_compress(out);
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    std::fclose(f);
    (void)rows;
    return true;
}

bool decodePng(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (png_uint_32 y = 0; y < h; ++y)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

int floor(int argc, char** argv)
{
    FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        return 1;
    jpeg_compress_struct enc;
    jpeg_error_mgr err;
    enc.err = jpeg_std_error(&err);
    jpeg_create_compress(&enc);
    jpeg_stdio_dest(&enc, out);
    // The template is decoded straight into the encoder: the output has its size.
    bool ok = decodeJpeg(argv[3], nullptr, &enc);
    jpeg_destroy_compress(&enc);
    std::fclose(out);
    for (int i = 4; i < argc; ++i) {
        const size_t n = std::strlen(argv[i]);
        ok = (n > 4 && std::strcmp(argv[i] + n - 4, ".png") == 0 ? decodePng(argv[i]) : decodeJpeg(argv[i], nullptr, nullptr)) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "make") == 0) {
        QCoreApplication app(argc, argv);
        const int photos = argc > 3 ? std::atoi(argv[3]) : 3;
        const int w = argc > 5 ? std::atoi(argv[4]) : 6000, h = argc > 5 ? std::atoi(argv[5]) : 4000;
        return make(QString::fromLocal8Bit(argv[2]), photos, w, h);
    }
    if (argc >= 4 && std::strcmp(argv[1], "floor") == 0)
        return floor(argc, argv);
    std::fputs("usage: picjester-render-floor make DIR [PHOTOS [WIDTH HEIGHT]] | floor OUT.jpg TEMPLATE.jpg INPUT...\n",
                stderr);
    return 2;
}
