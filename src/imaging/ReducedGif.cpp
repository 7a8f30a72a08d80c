/*
 * Decodes the first picture of a GIF through giflib, reading from a QIODevice, and reduces its
 * logical screen row by row. It walks the records up to the first image descriptor, taking the
 * transparent index from any graphics control extension on the way. Then it builds a 256-entry
 * palette from the local or global colour map and feeds every screen row to RowReducer in order,
 * with the screen outside the picture transparent. An interlaced picture's indices are read whole
 * first; otherwise one line is read as each picture row is reached.
 */
#include "imaging/ReducedDecode.h"

#include "imaging/DecodeBudget.h"
#include "imaging/RowReducer.h"

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace pj::imaging {

namespace {

// giflib's read callback: the device is the UserData given to DGifOpen, and a read error counts as
// zero bytes.
int readFromDevice(GifFileType* gif, GifByteType* data, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    const qint64 got = device->read(reinterpret_cast<char*>(data), length);
    return got < 0 ? 0 : int(got);
}

// Closes the giflib handle on every return path, the early null returns included.
struct GifCloser {
    GifFileType* gif = nullptr;
    ~GifCloser()
    {
        if (gif) {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
};

}  // namespace

QImage DecodeGifReduced(QIODevice& device, QSize size, const DecodeClock* clock, qint64 maxHeld)
{
    if (size.isEmpty() || !device.seek(0))
        return {};
    int error = 0;
    GifCloser closer{DGifOpen(&device, readFromDevice, &error)};
    GifFileType* gif = closer.gif;
    if (!gif || gif->SWidth <= 0 || gif->SHeight <= 0)
        return {};
    const int screenW = gif->SWidth, screenH = gif->SHeight;
    // The first picture only, as the readers show a photo: its transparent
    // colour from the control block before it.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR || record == TERMINATE_RECORD_TYPE)
            return {};
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return {};
            // block[0] is the sub-block's length, and a graphics control block needs 4 bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            // Every remaining sub-block must be read before giflib can give the next record type.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return {};
            }
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE)
            break;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return {};
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || frame.Width <= 0 || frame.Height <= 0)
        return {};
    // 256 zeroed entries keep any byte index in range; indices past the map's count give
    // transparent 0.
    std::vector<QRgb> palette(256, 0);
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
        const GifColorType& c = map->Colors[i];
        palette[size_t(i)] = qRgba(c.Red, c.Green, c.Blue, 255);
    }
    if (transparent >= 0 && transparent < 256)
        palette[size_t(transparent)] = 0;

    RowReducer reducer;
    if (!reducer.start(quint32(screenW), quint32(screenH), size))
        return {};
    // An interlaced picture gives its rows in four passes: its colour
    // numbers (a byte a pixel) are read first, so that the rows reach the
    // reducer in order and it keeps one reduced row open.
    const size_t width = size_t(frame.Width);
    std::vector<GifPixelType> indices(width);
    std::vector<GifPixelType> all;
    if (frame.Interlace) {
        // Never more than the screen the budget allowed.
        const qint64 held = qint64(frame.Width) * frame.Height;
        // One byte per pixel held: a 2000 x 1500 picture holds 3 000 000 bytes, refused if above
        // the screen's area or maxHeld.
        if (held > qint64(screenW) * screenH || held > maxHeld)
            return {};
        all.resize(width * size_t(frame.Height));
        // Passes take rows 0, 8, 16...; 4, 12...; 2, 6, 10...; then the odd rows, so each row is
        // read exactly once.
        for (const auto& [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
            for (int y = first; y < frame.Height; y += step) {
                if (DGifGetLine(gif, all.data() + size_t(y) * width, frame.Width) == GIF_ERROR)
                    return {};
            }
            if (clock && clock->expired())
                return {};
        }
    }
    // The screen around the picture is transparent, as the readers leave it.
    std::vector<uchar> row(size_t(screenW) * 4, 0);
    auto* out = reinterpret_cast<QRgb*>(row.data());
    // Picture columns clipped to the screen: with a screen 100 wide, Left 80 and Width 40, columns
    // 80 to 99 are drawn.
    const int left = std::max(0, frame.Left), right = std::min(screenW, frame.Left + frame.Width);
    for (int y = 0; y < screenH; ++y) {
        // The clock is checked once every 64 rows.
        if (clock && (y & 63) == 0 && clock->expired())
            return {};
        const int fy = y - frame.Top;
        if (fy >= 0 && fy < frame.Height) {
            const GifPixelType* line = indices.data();
            if (frame.Interlace)
                line = all.data() + size_t(fy) * width;
            else if (DGifGetLine(gif, indices.data(), frame.Width) == GIF_ERROR)
                return {};
            for (int x = left; x < right; ++x)
                out[x] = palette[line[x - frame.Left]];
            reducer.addRow(quint32(y), row.data());
            // Clears the picture's span so the shared row is transparent again; the max keeps the
            // range empty when the picture lies wholly beside the screen.
            std::fill(out + left, out + std::max(left, right), QRgb(0));
        } else {
            reducer.addRow(quint32(y), row.data());
        }
    }
    return reducer.result();
}

}  // namespace pj::imaging
