#include "imaging/ReducedPng.h"

#include <QFile>

#include <png.h>

#include <csetjmp>
#include <vector>

namespace pj::imaging {

namespace {

void readFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<QFile*>(png_get_io_ptr(png));
    if (file->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "file ends early");
}

void quietWarning(png_structp, png_const_charp) {}

// Holds everything the decode allocates, so that a longjmp out of libpng
// leaves nothing behind: the caller's frame keeps only this and the file.
struct Reduction {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
    std::vector<quint64> sums;    // premultiplied B, G, R and alpha per reduced pixel
    std::vector<quint32> counts;  // source pixels per reduced pixel
    std::vector<int> column;      // reduced column of each source column

    ~Reduction()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// The decode itself, kept free of C++ objects with destructors: libpng
// reports errors by longjmp.
bool reduce(Reduction& r, QFile& file, QSize size)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &file, readFromFile);
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE || width == 0 || height == 0)
        return false;
    // Every colour type becomes 8-bit B, G, R, A.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != png_size_t(width) * 4)
        return false;

    const int tw = size.width(), th = size.height();
    r.row.resize(size_t(width) * 4);
    r.sums.assign(size_t(tw) * size_t(th) * 4, 0);
    r.counts.assign(size_t(tw) * size_t(th), 0);
    if (png_uint_32(tw) > width || png_uint_32(th) > height)
        return false;
    r.column.resize(width);
    for (png_uint_32 x = 0; x < width; ++x)
        r.column[x] = int(quint64(x) * quint64(tw) / width);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(r.png, r.row.data(), nullptr);
        const size_t ty = size_t(quint64(y) * quint64(th) / height);
        quint64* sums = &r.sums[ty * size_t(tw) * 4];
        quint32* counts = &r.counts[ty * size_t(tw)];
        const png_byte* p = r.row.data();
        for (png_uint_32 x = 0; x < width; ++x, p += 4) {
            const int tx = r.column[x];
            const quint32 a = p[3];
            quint64* s = sums + size_t(tx) * 4;
            s[0] += p[0] * a;
            s[1] += p[1] * a;
            s[2] += p[2] * a;
            s[3] += a;
            ++counts[tx];
        }
    }
    png_read_end(r.png, nullptr);
    return true;
}

}  // namespace

QImage DecodePngReduced(const QString& path, QSize size)
{
    if (size.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Reduction r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!r.png)
        return {};
    r.info = png_create_info_struct(r.png);
    if (!r.info || !reduce(r, file, size))
        return {};

    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const size_t i = size_t(y) * size_t(size.width()) + size_t(x);
            const quint64* s = &r.sums[i * 4];
            const quint64 n = r.counts[i];
            if (n == 0 || s[3] == 0) {
                line[x] = 0;
                continue;
            }
            // Colours weighted by their alpha, so that transparent pixels
            // lend the average no colour.
            line[x] = qRgba(int((s[2] + s[3] / 2) / s[3]), int((s[1] + s[3] / 2) / s[3]),
                            int((s[0] + s[3] / 2) / s[3]), int((s[3] + n / 2) / n));
        }
    }
    return out;
}

}  // namespace pj::imaging
