#pragma once
// The imaging layer: every pixel operation outside plain byte loops goes
// through these wrappers. Nothing throws; each wrapper keeps the status of its
// last failing call and work goes on.

#include "imaging/ColorMatrix.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pj::imaging {

// A new picture (uninitialised) whose pixels are backed by huge pages where
// the system grants them on request: a camera-sized picture then costs a
// few dozen page faults on its first writes instead of tens of thousands,
// which was a third of a render's time. Null when the memory cannot be had.
QImage NewLargePicture(int width, int height, QImage::Format format);

// A hole mask as one byte a pixel, the green byte of the 24-bit mask (a mask
// is grey, so every byte of a pixel says the same). The full-size save and
// the hole bounds read such a mask as they read the 24-bit one; it is a third
// of the memory, for a render that only reads its masks. Null on failure.
QImage GreyMask(const QImage& mask);

enum class Status {
    Ok,
    InvalidParameter,
    OutOfMemory,
    FileNotFound,
    UnknownImageFormat,
    TooLarge,
    DecodeFailed,
    WriteFailed,
    UnknownEncoder,
    FontNotFound,
    DiskFull,  // a write found no space left; the old file is untouched
    AccessDenied,  // the file exists but may not be read
    NotAFile,      // a folder, pipe or device where a picture file was expected
    TooSlow,       // the decode needs more work or time than its budget
};

QString statusText(Status status);

// Decoded pictures above this many pixels (100 megapixels) are refused with
// Status::TooLarge, before anything is decoded.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// Call once at start-up (after the Qt application object exists): lifts Qt's
// decoder memory ceiling so that pictures up to kMaxPicturePixels load.
void startup();
// The memory ceiling startup() gives Qt's decoders, in megabytes.
int decoderAllocationLimitMegabytes();

// The pixel size a picture file claims when that is above kMaxPicturePixels
// (it is refused then, whatever the file holds); invalid otherwise.
QSize oversizedPictureSize(const QString& path);
void shutdown();

enum class PixelFormat {
    Argb32,               // bytes B, G, R, A per pixel, not premultiplied
    Argb32Premultiplied,  // same byte order, premultiplied: fast to blend onto
    Rgb24,                // bytes B, G, R per pixel (masks, the mask-page buffer)
    Other,                // whatever a decoded file came as
};

class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(QImage image) : image_(std::move(image)) {}

    // New w x h 32-bit ARGB bitmap, every byte 0 (transparent).
    static Bitmap createArgb(int width, int height);
    // New w x h 24-bit bitmap filled with one colour (white by default).
    static Bitmap createRgb24(int width, int height, QRgb fill = 0xFFFFFFFFu);
    // Decodes a picture file (EXIF orientation applied). On failure the
    // returned bitmap is null and status() tells why. A picture without
    // pixels, or whose file is too short for the pixels its header claims,
    // is refused before anything is allocated.
    static Bitmap decodeFile(const QString& path);
    // Decodes at 1/denominator of the stored size (2, 4 or 8) only where
    // that keeps the picture's proportions exactly: an upright picture whose
    // sides both divide by it (a smaller denominator that divides them is
    // taken instead). JPEG is scaled while decoding (DCT scaling), PNG, GIF
    // and plain BMP are reduced a row at a time as they decode, so the whole
    // picture is never held; other formats are decoded whole and scaled.
    // Anything else decodes whole, as decodeFile does. `*used` tells the
    // denominator the pixels have (1 when decoded whole).
    static Bitmap decodeFileReduced(const QString& path, int denominator, int* used);
    // Decodes at the smallest M/8 of the stored size (M = 1 to 8) that is at
    // least `least` on both sides and keeps the picture's proportions
    // exactly, on the same terms; anything else decodes whole.
    static Bitmap decodeFileAtLeast(const QString& path, QSize least);
    // Decodes at a reduced size, keeping the aspect ratio so that the result
    // fits in maxWidth x maxHeight, the way decodeFileReduced reduces (any
    // upright picture; one turned by EXIF through Qt's scaled read). The
    // memory the budget judges is that of the reduced decode.
    static Bitmap decodeFileScaled(const QString& path, int maxWidth, int maxHeight);
    // Pixel size of a picture file without decoding it. Invalid on failure,
    // for a picture without pixels (0 x 0) and for a file too short to hold
    // the pixels its header claims: such a file never decodes.
    static QSize probeSize(const QString& path);
    // The same for a picture held in memory, read as `format` only ("png").
    static QSize probeBytes(const QByteArray& bytes, const char* format);
    // Decodes a picture held in memory as `format` only, with the checks of
    // decodeFile; at `scaledSize` when one is given.
    static Bitmap decodeBytes(const QByteArray& bytes, const char* format, QSize scaledSize = QSize());
    // Same pixels as a 24-bit toolkit picture.
    static Bitmap fromRgb24(const QImage& image);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    QSize size() const { return image_.size(); }
    PixelFormat pixelFormat() const;

    // Copies an area into a new bitmap of the chosen format; the area is
    // clipped to the bitmap. A null result carries InvalidParameter.
    Bitmap cloneArea(QRect area, PixelFormat format = PixelFormat::Argb32) const;
    // Converted copy (same pixels) in another format.
    Bitmap converted(PixelFormat format) const;

    // Mirrors the bitmap left to right in place.
    void mirrorHorizontally();
    void fill(QRgb argb);

    // Saves with the encoder registered for this exact MIME type. Quality is
    // used by "image/jpeg" only (1..100).
    bool save(const QString& path, const QString& mimeType, int quality = 90);

    // Direct row access (bytes in the order of pixelFormat()).
    uchar* scanLine(int y) { return image_.scanLine(y); }
    const uchar* constScanLine(int y) const { return image_.constScanLine(y); }
    qsizetype bytesPerLine() const { return image_.bytesPerLine(); }

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    Status status() const { return status_; }
    void setStatus(Status s) { status_ = s; }
    void clearStatus() { status_ = Status::Ok; }

private:
    QImage image_;
    Status status_ = Status::Ok;
};

// Pixels of any bitmap seen as 32-bit ARGB (B, G, R, A), rows top-down.
// Bitmaps of another format are converted on lock and written back when the
// lock ends (if it was taken for writing).
class LockedPixels {
public:
    enum class Mode { Read, ReadWrite };
    LockedPixels(Bitmap& bitmap, Mode mode = Mode::ReadWrite);
    ~LockedPixels();
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;

    int width() const { return view_->width(); }
    int height() const { return view_->height(); }
    uchar* row(int y) { return view_->scanLine(y); }
    const uchar* row(int y) const { return view_->constScanLine(y); }
    qsizetype stride() const { return view_->bytesPerLine(); }

private:
    Bitmap& bitmap_;
    Mode mode_;
    QImage converted_;
    QImage* view_;
    bool writeBack_ = false;
};

struct Brush {
    enum class Kind { Solid, Texture, LinearGradient };
    Kind kind = Kind::Solid;
    QRgb color = 0xFF000000u;            // Solid
    const Bitmap* texture = nullptr;     // Texture: tiled from the surface origin, edges clamped
    QPointF gradientStart, gradientEnd;  // LinearGradient
    QRgb gradientFrom = 0, gradientTo = 0;

    static Brush solid(QRgb argb);
    static Brush fromTexture(const Bitmap& texture);
    static Brush linear(QPointF start, QPointF end, QRgb from, QRgb to);
};

enum class CompositingMode { SourceOver, SourceCopy };
enum class CompositingQuality { Default, HighSpeed, HighQuality };
enum class SmoothingMode { None, AntiAlias };
enum class FontStyle : int { Regular = 0, Bold = 1, Italic = 2, Underline = 4, Strikeout = 8 };

struct Font {
    QString family;
    double sizePoints = 12.0;
    int style = 0;  // FontStyle bits
};

// Installed font family names, sorted.
std::vector<QString> installedFontFamilies();

// A drawing surface on one bitmap, painting in the bitmap's own format (keep
// work bitmaps premultiplied where speed matters). Source-over blending and
// bilinear resampling unless told otherwise; transforms are prepended (the
// newest one applies to the points first).
class Graphics {
public:
    explicit Graphics(Bitmap& target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    bool isActive() const;

    void drawImage(const Bitmap& source, int x, int y, const ColorMatrix* matrix = nullptr);
    void drawImageRect(const Bitmap& source, QRectF sourceRect, QRectF targetRect,
                       const ColorMatrix* matrix = nullptr);
    // Plain pixel copy of the whole source at (x, y), no resampling or blending.
    void copyImage(const Bitmap& source, int x, int y);

    void fillRect(QRectF rect, const Brush& brush);
    void fillEllipse(QRectF rect, const Brush& brush);
    // Polygon of line segments filled by the alternate (even-odd) rule.
    void fillPolygon(const std::vector<QPointF>& points, const Brush& brush);
    void drawEllipse(QRectF rect, QRgb penColor, double penWidth = 1.0);

    void setClip(QRect rect);
    void resetClip();
    void setCompositingMode(CompositingMode mode);
    void setCompositingQuality(CompositingQuality quality);
    void setSmoothingMode(SmoothingMode mode);
    void translate(double dx, double dy);
    void rotate(double degrees);
    void resetTransform();

    QSizeF measureText(const QString& text, const Font& font);
    // Bounding box of text laid out from the top-left of layout, lines broken
    // at the line breaks in the text and wrapped at the layout's width.
    QRectF measureString(const QString& text, const Font& font, QRectF layout);
    // Draws text laid out as measureString does; a layout of width and height
    // 0 is unbounded (only the text's own line breaks count).
    void drawString(const QString& text, const Font& font, QRectF layout, const Brush& brush);
    void drawText(const QString& text, const Font& font, QPointF topLeft, const Brush& brush);

    Status status() const { return status_; }

private:
    void apply(const Brush& brush);
    Bitmap& target_;
    QPainter painter_;
    Status status_ = Status::Ok;
};

// Encoder table keyed by exact MIME type.
bool hasEncoder(const QString& mimeType);
std::vector<QString> encoderMimeTypes();

// Gaussian blur of radius 1.0 over every channel separately; edge pixels are
// repeated. Works on 24- and 32-bit bitmaps in place.
void gaussianBlur(Bitmap& bitmap);

}  // namespace pj::imaging
