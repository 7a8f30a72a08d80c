#include "imaging/ReducedDecode.h"

#include "files/RegularFile.h"

#include "imaging/ColorManagement.h"
#include "imaging/Imaging.h"
#include "imaging/RowReducer.h"

#include <QColorSpace>
#include <QFile>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace pj::imaging {

namespace {

void readFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (file->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "file ends early");
}

void quietWarning(png_structp, png_const_charp) {}

// Text chunks are skipped unread (nothing here reads them; a compressed one
// inflates to megabytes), and no other ancillary chunk may take more than a
// colour profile's worth of memory.
void limitAncillary(png_structp png)
{
    static const png_byte kText[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kText, 3);
    png_set_chunk_malloc_max(png, 4 * 1024 * 1024);
}

// The libpng read handles every decode here owns, made and freed in one place.
struct ReadHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;

    ReadHandles() = default;
    ReadHandles(const ReadHandles&) = delete;
    ReadHandles& operator=(const ReadHandles&) = delete;
    ~ReadHandles()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    bool create()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
        if (png)
            info = png_create_info_struct(png);
        return info != nullptr;
    }
};

// Reads a PNG's header through `read`; libpng errors jump to the caller's setjmp.
void readHeader(png_structp png, png_infop info, void* io, png_rw_ptr read)
{
    limitAncillary(png);
    png_set_read_fn(png, io, read);
    png_read_info(png, info);
}

// Asks for every colour type as 8-bit B, G, R, A rows; false when a row would
// not be four bytes a pixel after all.
bool expandToBgra(png_structp png, png_infop info, png_uint_32 width, bool interlaced = false)
{
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    if (interlaced)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == png_size_t(width) * 4;
}

// Holds everything the decode allocates, so that a longjmp out of libpng
// leaves nothing behind: the caller's frame keeps only this and the file.
struct Reduction : ReadHandles {
    std::vector<png_byte> row;
    RowReducer reducer;
    QByteArray profile;  // the colour the numbers mean; empty for sRGB
};

// The colour chunks, read as Qt's reader reads them: an ICC profile first,
// then the sRGB chunk, then gamma with or without chromaticities.
void readColour(Reduction& r)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep icc = nullptr;
    png_uint_32 iccLength = 0;
    if (png_get_iCCP(r.png, r.info, &name, &compression, &icc, &iccLength) && icc && iccLength > 0) {
        r.profile = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccLength));
        return;
    }
    int intent = 0;
    if (png_get_sRGB(r.png, r.info, &intent))
        return;
    double gamma = 0;
    if (!png_get_gAMA(r.png, r.info, &gamma) || gamma <= 0.0 || gamma > 10.0)
        return;
    double wx = 0, wy = 0, rx = 0, ry = 0, gx = 0, gy = 0, bx = 0, by = 0;
    const QColorSpace space = png_get_cHRM(r.png, r.info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by)
        ? QColorSpace(QPointF(wx, wy), QPointF(rx, ry), QPointF(gx, gy), QPointF(bx, by),
                      QColorSpace::TransferFunction::Gamma, float(1.0 / gamma))
        : QColorSpace(QColorSpace::Primaries::SRgb, float(1.0 / gamma));
    if (space.isValid())
        r.profile = space.iccProfile();
}

// The decode itself, kept free of C++ objects with destructors: libpng
// reports errors by longjmp.
bool reduce(Reduction& r, QIODevice& file, QSize size)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    readHeader(r.png, r.info, &file, readFromFile);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE || width == 0 || height == 0)
        return false;
    readColour(r);
    if (!expandToBgra(r.png, r.info, width))
        return false;

    if (!r.reducer.start(width, height, size))
        return false;
    r.row.resize(size_t(width) * 4);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(r.png, r.row.data(), nullptr);
        r.reducer.addRow(y, r.row.data());
    }
    png_read_end(r.png, nullptr);
    return true;
}

// A whole PNG read into 8-bit rows: Format_ARGB32 with transparency,
// Format_RGB32 without.
struct Whole : ReadHandles {
    std::vector<png_bytep> rows;
    QImage image;
};

bool readWhole(Whole& w, QIODevice& file)
{
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    readHeader(w.png, w.info, &file, readFromFile);
    const png_uint_32 width = png_get_image_width(w.png, w.info);
    const png_uint_32 height = png_get_image_height(w.png, w.info);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    const int type = png_get_color_type(w.png, w.info);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(w.png, w.info, PNG_INFO_tRNS);
    if (!expandToBgra(w.png, w.info, width, true))
        return false;
    w.image = NewLargePicture(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (w.image.isNull())
        return false;
    w.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        w.rows[y] = w.image.scanLine(int(y));
    png_read_image(w.png, w.rows.data());
    png_read_end(w.png, nullptr);
    return true;
}

// The top left corner of a PNG: its rows read one at a time, and no row
// below the corner read at all.
struct Corner : ReadHandles {
    QIODevice* device = nullptr;
    qint64 left = 0;  // bytes of the PNG not read yet
    std::vector<png_byte> row;
    QImage image;
};

void readCornerBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* c = static_cast<Corner*>(png_get_io_ptr(png));
    if (qint64(length) > c->left || c->device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "data ends early");
    c->left -= qint64(length);
}

bool readCorner(Corner& c, QSize clip)
{
    if (setjmp(png_jmpbuf(c.png)))
        return false;
    readHeader(c.png, c.info, &c, readCornerBytes);
    const png_uint_32 width = png_get_image_width(c.png, c.info);
    const png_uint_32 height = png_get_image_height(c.png, c.info);
    if (width == 0 || height == 0 || png_get_interlace_type(c.png, c.info) != PNG_INTERLACE_NONE)
        return false;
    if (!expandToBgra(c.png, c.info, width))
        return false;
    const int w = int(std::min<png_uint_32>(width, png_uint_32(clip.width())));
    const int h = int(std::min<png_uint_32>(height, png_uint_32(clip.height())));
    c.image = NewLargePicture(w, h, QImage::Format_ARGB32);
    if (c.image.isNull())
        return false;
    c.row.resize(size_t(width) * 4);
    for (int y = 0; y < h; ++y) {
        png_read_row(c.png, c.row.data(), nullptr);
        std::memcpy(c.image.scanLine(y), c.row.data(), size_t(w) * 4);
    }
    return true;
}

// An opaque 8-bit PNG read straight into 24-bit B, G, R rows.
struct Opaque : ReadHandles {
    const QByteArray* bytes = nullptr;
    qsizetype offset = 0;
    bool grey = false;  // one byte a pixel: the green byte
    std::vector<png_byte> row;  // an RGB row before its green bytes are taken
    QImage image;
};

void readFromBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* o = static_cast<Opaque*>(png_get_io_ptr(png));
    if (qsizetype(length) > o->bytes->size() - o->offset)
        png_error(png, "data ends early");
    std::memcpy(data, o->bytes->constData() + o->offset, length);
    o->offset += qsizetype(length);
}

bool readOpaque(Opaque& o, QSize size)
{
    if (setjmp(png_jmpbuf(o.png)))
        return false;
    readHeader(o.png, o.info, &o, readFromBytes);
    const int type = png_get_color_type(o.png, o.info);
    if (png_get_image_width(o.png, o.info) != png_uint_32(size.width()) ||
        png_get_image_height(o.png, o.info) != png_uint_32(size.height()) ||
        png_get_bit_depth(o.png, o.info) != 8 || png_get_interlace_type(o.png, o.info) != PNG_INTERLACE_NONE ||
        (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_GRAY) || png_get_valid(o.png, o.info, PNG_INFO_tRNS))
        return false;
    if (o.grey) {
        // Grey rows go straight in; RGB rows give their green byte.
        const int step = type == PNG_COLOR_TYPE_GRAY ? 1 : 3;
        png_read_update_info(o.png, o.info);
        if (png_get_rowbytes(o.png, o.info) != png_size_t(size.width()) * png_size_t(step))
            return false;
        o.image = NewLargePicture(size.width(), size.height(), QImage::Format_Grayscale8);
        if (o.image.isNull())
            return false;
        // The row lives in `o`: a damaged file jumps out of this frame.
        o.row.resize(step == 1 ? 0 : size_t(size.width()) * 3);
        for (int y = 0; y < size.height(); ++y) {
            uchar* out = o.image.scanLine(y);
            if (step == 1) {
                png_read_row(o.png, out, nullptr);
                continue;
            }
            png_read_row(o.png, o.row.data(), nullptr);
            for (int x = 0; x < size.width(); ++x)
                out[x] = o.row[size_t(3 * x + 1)];
        }
        png_read_end(o.png, nullptr);
        return true;
    }
    png_set_gray_to_rgb(o.png);
    png_set_bgr(o.png);
    png_read_update_info(o.png, o.info);
    if (png_get_rowbytes(o.png, o.info) != png_size_t(size.width()) * 3)
        return false;
    o.image = NewLargePicture(size.width(), size.height(), QImage::Format_BGR888);
    if (o.image.isNull())
        return false;
    for (int y = 0; y < size.height(); ++y)
        png_read_row(o.png, o.image.scanLine(y), nullptr);
    png_read_end(o.png, nullptr);
    return true;
}

}  // namespace

namespace {

QImage decodeOpaque(const QByteArray& bytes, QSize size, bool grey)
{
    if (size.isEmpty())
        return {};
    Opaque o;
    o.bytes = &bytes;
    o.grey = grey;
    if (!o.create() || !readOpaque(o, size))
        return {};
    return std::move(o.image);
}

}  // namespace

QImage DecodeOpaquePngBgr24(const QByteArray& bytes, QSize size)
{
    return decodeOpaque(bytes, size, false);
}

QImage DecodeOpaquePngGrey8(const QByteArray& bytes, QSize size)
{
    return decodeOpaque(bytes, size, true);
}

QImage DecodePngReduced(QIODevice& file, QSize size)
{
    if (size.isEmpty() || !file.seek(0))
        return {};
    Reduction r;
    if (!r.create() || !reduce(r, file, size))
        return {};

    QImage image = r.reducer.result();
    ConvertProfileToSrgb(image, r.profile);
    return image;
}

QImage DecodePngTopLeft(QIODevice& device, qint64 length, QSize clip)
{
    if (clip.isEmpty() || length <= 0)
        return {};
    Corner c;
    c.device = &device;
    c.left = length;
    if (!c.create() || !readCorner(c, clip))
        return {};
    return std::move(c.image);
}

QImage DecodePngWhole8(QIODevice& file)
{
    if (!file.seek(0))
        return {};
    Whole w;
    if (!w.create() || !readWhole(w, file))
        return {};
    return std::move(w.image);
}

}  // namespace pj::imaging
