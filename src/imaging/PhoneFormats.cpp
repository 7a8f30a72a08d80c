/*
 * Reads HEIF, HEIC, AVIF and JPEG XL pictures for Qt as an image plugin. PhoneFormatOf names the
 * format from a file's first bytes, and the plugin uses that name to choose a libheif or a libjxl
 * handler. Each handler reads the device into memory once, within a size bound, and answers Qt's
 * Size and ScaledSize options through SizedHandler. read() checks the pixel count against
 * kMaxPicturePixels before allocating, decodes into 32-bit pixels and passes them to finish(),
 * which reduces them and converts them to sRGB.
 */
#include "imaging/PhoneFormats.h"

#include "imaging/ColorManagement.h"
#include "imaging/Imaging.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImageIOHandler>
#include <QVariant>

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace pj::imaging {

namespace {

// libheif refuses a picture with a side longer than this before decoding
// anything (its default is far larger); the pixel limit is checked on top.
constexpr int kMaxHeifSide = 32768;

// Reads four bytes as an unsigned big-endian number; for example, the bytes 00 00 00 18 give 24.
// PhoneFormatOf uses it for the length of the ftyp box.
quint32 bigEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// QByteArray compares its content with each C string, so a brand matches only when all four of its
// bytes match.
bool isBrand(const QByteArray& brand, std::initializer_list<const char*> brands)
{
    for (const char* b : brands) {
        if (brand == b)
            return true;
    }
    return false;
}

// The picture file's bytes, from where the device stands; empty when it is
// larger than a picture of these formats can reasonably be.
// A read is asked for no more than the file can hold: the device makes room
// for what is asked, and a file of a few hundred bytes must not cost the
// bound's 256 MB.
QByteArray readAllBounded(QIODevice* device)
{
    if (!device)
        return {};
    // A random-access device knows how many bytes remain, so an oversized file is refused before
    // anything is read. When nothing remains, the result is empty, and callers treat an empty
    // result as failure.
    if (!device->isSequential()) {
        const qint64 left = device->size() - device->pos();
        if (left > kMaxPhoneFormatBytes)
            return {};
        return left > 0 ? device->read(left) : QByteArray();
    }
    // A stream does not say how long it is: it is read a piece at a time.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray bytes;
    // The loop stops once the bound is passed, so at most the bound plus one piece is read before
    // the stream is refused.
    while (bytes.size() <= kMaxPhoneFormatBytes) {
        const QByteArray piece = device->read(kPiece);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > kMaxPhoneFormatBytes)
        return {};
    return bytes;
}

QSize scaledFor(QSize stored, QSize wanted)
{
    // An invalid QSize tells finish() not to scale. For example, stored 4032x3024 with wanted
    // 4032x3024, or with no size wanted, gives QSize().
    return wanted.isValid() && !wanted.isEmpty() && wanted != stored ? wanted : QSize();
}

// Reduces (when asked) and then converts to sRGB: the conversion costs the
// pixels that are kept, not those of the stored size.
void finish(QImage& image, QSize scaled, const QByteArray& profile)
{
    // The wanted size is taken exactly as given; keeping the proportions is the caller's task.
    if (scaled.isValid())
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!profile.isEmpty())
        ConvertProfileToSrgb(image, profile);
    // The picture is tagged sRGB in both cases: after conversion, or because an empty profile
    // already means sRGB.
    image.setColorSpace(QColorSpace::SRgb);
}

// What both readers answer alike: the stored size, and a smaller size to
// read at when one is asked for.
class SizedHandler : public QImageIOHandler {
public:
    bool supportsOption(ImageOption option) const override { return option == Size || option == ScaledSize; }

    QVariant option(ImageOption option) const override
    {
        if (option == Size) {
            // option() is const, but storedSize() may read and parse the file on first use and
            // cache the result, hence the const_cast.
            const std::optional<QSize> size = const_cast<SizedHandler*>(this)->storedSize();
            return size ? QVariant(*size) : QVariant();
        }
        // Gives back what setOption stored: an invalid size until Qt asks for a scaled read.
        if (option == ScaledSize)
            return scaled_;
        return {};
    }

    void setOption(ImageOption option, const QVariant& value) override
    {
        if (option == ScaledSize)
            scaled_ = value.toSize();
    }

protected:
    // Nothing when the file cannot be read that far.
    virtual std::optional<QSize> storedSize() = 0;

    QSize scaled_;
};

// --- HEIF and AVIF -------------------------------------------------------

struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct HeifOptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using HeifContext = std::unique_ptr<heif_context, HeifContextDeleter>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifHandleDeleter>;

// The colour a HEIF picture's numbers mean, as an ICC profile: its own
// profile, or one made from its coded colour; empty for sRGB.
QByteArray heifProfile(const heif_image_handle* handle)
{
    // ICC-carrying types give their raw bytes, refused when empty or above 4 MB. An nclx type is
    // turned into a profile from its primaries and transfer codes. Any other type gives empty,
    // which later counts as sRGB.
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > 4 * 1024 * 1024)
            return {};
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return icc;
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
            return {};
        const QByteArray icc = ProfileForCodedColour(int(nclx->color_primaries), int(nclx->transfer_characteristics));
        // The nclx structure is freed after the profile has been built from it, on the only path
        // where it was allocated.
        heif_nclx_color_profile_free(nclx);
        return icc;
    }
    default: return {};
    }
}

class HeifHandler : public SizedHandler {
public:
    bool canRead() const override
    {
        // peek() leaves the device position where it is, so read() still sees the whole file. JPEG
        // XL is left to JxlHandler.
        const QByteArray kind = PhoneFormatOf(device() ? device()->peek(64) : QByteArray());
        if (kind.isEmpty() || kind == "jxl")
            return false;
        setFormat(kind);
        return true;
    }

    bool read(QImage* out) override
    {
        if (!open())
            return false;
        // A smaller picture asked for comes from a thumbnail the file
        // carries when it has one at least that large.
        HeifHandle source = thumbnailFor(scaled_);
        // Without a suitable thumbnail, the primary picture is decoded.
        const heif_image_handle* handle = source ? source.get() : primary_.get();
        // A thumbnail without a profile of its own borrows the primary picture's profile, because
        // it shows the same colours.
        const QByteArray profile = heifProfile(handle).isEmpty() && source ? heifProfile(primary_.get())
                                                                           : heifProfile(handle);
        // The size is checked before anything is decoded, whoever asks.
        if (qint64(heif_image_handle_get_width(handle)) * heif_image_handle_get_height(handle) > kMaxPicturePixels)
            return false;
        const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
        std::unique_ptr<heif_decoding_options, HeifOptionsDeleter> options(heif_decoding_options_alloc());
        if (!options)
            return false;
        // HDR sources are reduced to 8 bits per channel, which the byte loop below depends on (3
        // or 4 bytes a pixel).
        options->convert_hdr_to_8bit = 1;  // rotation and mirror stay applied (the default)
        heif_image* decoded = nullptr;
        const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                                   alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                                   options.get());
        // From here on, every return releases libheif's pixels.
        std::unique_ptr<heif_image, HeifImageDeleter> pixels(decoded);
        if (error.code != heif_error_Ok || !pixels)
            return false;
        const int width = heif_image_get_width(decoded, heif_channel_interleaved);
        const int height = heif_image_get_height(decoded, heif_channel_interleaved);
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
        // The decoded plane is checked again, because this size, and not the handle's, is what
        // gets allocated and copied.
        if (!plane || width <= 0 || height <= 0 || qint64(width) * height > kMaxPicturePixels)
            return false;
        QImage image = NewLargePicture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return false;
        // Interleaved RGBA has 4 bytes a pixel and RGB has 3. For example, the bytes 10 20 30
        // become qRgba(10, 20, 30, 255) in an RGB32 row.
        const int step = alpha ? 4 : 3;
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = plane + qsizetype(y) * stride;
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x, in += step)
                row[x] = qRgba(in[0], in[1], in[2], alpha ? in[3] : 255);
        }
        // libheif's copy of the pixels is released before scaling, so it is not held while
        // finish() makes another picture.
        pixels.reset();
        finish(image, scaledFor(image.size(), scaled_), profile);
        *out = std::move(image);
        return true;
    }

private:
    std::optional<QSize> storedSize() override
    {
        if (!open())
            return std::nullopt;
        // Always reports the primary picture's size, even when read() would use a thumbnail.
        return QSize(heif_image_handle_get_width(primary_.get()), heif_image_handle_get_height(primary_.get()));
    }

    // Reads and parses the file once (its boxes, not its pictures).
    bool open()
    {
        // opened_ is set before any work, so a failed open is never tried again and later calls
        // just report whether primary_ exists.
        if (opened_)
            return bool(primary_);
        opened_ = true;
        // The context reads bytes_ without copying them. bytes_ is declared before context_, so it
        // is destroyed after context_ and outlives it.
        bytes_ = readAllBounded(device());
        if (bytes_.isEmpty())
            return false;
        HeifContext context(heif_context_alloc());
        if (!context)
            return false;
        // The side limit applies to every picture the context parses, thumbnails included.
        heif_context_set_maximum_image_size_limit(context.get(), kMaxHeifSide);
        // hardware_concurrency() may report 0; the clamp makes that 1 and keeps at most 4 threads.
        heif_context_set_max_decoding_threads(context.get(), int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
        if (heif_context_read_from_memory_without_copy(context.get(), bytes_.constData(), size_t(bytes_.size()), nullptr)
                .code != heif_error_Ok)
            return false;
        // The primary picture is the photo; a file without one (a burst
        // written without saying) gives its first.
        heif_item_id id = 0;
        if (heif_context_get_primary_image_ID(context.get(), &id).code != heif_error_Ok) {
            if (heif_context_get_number_of_top_level_images(context.get()) < 1
                || heif_context_get_list_of_top_level_image_IDs(context.get(), &id, 1) < 1)
                return false;
        }
        heif_image_handle* handle = nullptr;
        if (heif_context_get_image_handle(context.get(), id, &handle).code != heif_error_Ok || !handle)
            return false;
        // The context is kept only once a handle exists; the primary handle belongs to this
        // context.
        context_ = std::move(context);
        primary_.reset(handle);
        const qint64 w = heif_image_handle_get_width(handle), h = heif_image_handle_get_height(handle);
        // A primary picture with no pixels is dropped, so later open() calls return false through
        // bool(primary_).
        if (w <= 0 || h <= 0) {
            primary_.reset();
            return false;
        }
        return true;
    }

    HeifHandle thumbnailFor(QSize wanted) const
    {
        if (!wanted.isValid() || wanted.isEmpty())
            return nullptr;
        heif_item_id ids[4] = {};
        // At most four thumbnails are considered, and the first that fits is returned.
        const int count = heif_image_handle_get_list_of_thumbnail_IDs(primary_.get(), ids, 4);
        const double aspect = double(heif_image_handle_get_width(primary_.get())) /
                              heif_image_handle_get_height(primary_.get());
        for (int i = 0; i < count; ++i) {
            heif_image_handle* thumb = nullptr;
            if (heif_image_handle_get_thumbnail(primary_.get(), ids[i], &thumb).code != heif_error_Ok || !thumb)
                continue;
            // A rejected thumbnail is released at the end of its iteration.
            HeifHandle held(thumb);
            const int w = heif_image_handle_get_width(thumb), h = heif_image_handle_get_height(thumb);
            // Only a thumbnail of the same shape, at least as large as asked
            // and smaller than the picture itself.
            const qint64 mainPixels = qint64(heif_image_handle_get_width(primary_.get()))
                                      * heif_image_handle_get_height(primary_.get());
            // Shape has to match within 0.02. For example, a 4032x3024 photo has a ratio of 1.333;
            // a 320x240 thumbnail has the same ratio and serves a request of up to 320x240.
            if (w >= wanted.width() && h >= wanted.height() && h > 0 && qint64(w) * h < mainPixels
                && std::abs(double(w) / h - aspect) < 0.02)
                return held;
        }
        return nullptr;
    }

    bool opened_ = false;
    QByteArray bytes_;
    HeifContext context_;
    HeifHandle primary_;
};

// --- JPEG XL ---------------------------------------------------------------

struct JxlDecoderDeleter {
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
struct JxlRunnerDeleter {
    void operator()(void* r) const { JxlThreadParallelRunnerDestroy(r); }
};

// What libjxl allocates through its memory manager is counted and held
// under a ceiling, so a damaged file cannot make the decoder's own
// structures grow without bound.
struct JxlMemory {
    // The ceiling covers everything libjxl allocates during one decode(), thread runner included,
    // at 2 GiB.
    static constexpr size_t kCeiling = size_t(2) * 1024 * 1024 * 1024;
    size_t used = 0;

    static void* alloc(void* opaque, size_t size)
    {
        auto* self = static_cast<JxlMemory*>(opaque);
        // Written as a subtraction so that used + size cannot overflow; used never exceeds
        // kCeiling, so the subtraction cannot wrap.
        if (size > kCeiling - self->used)
            return nullptr;
        // One max_align_t in front of each block stores its size, which free() reads back, and the
        // pointer handed out stays suitably aligned.
        auto* block = static_cast<std::max_align_t*>(std::malloc(size + sizeof(std::max_align_t)));
        if (!block)
            return nullptr;
        *reinterpret_cast<size_t*>(block) = size;
        self->used += size;
        return block + 1;
    }
    static void free(void* opaque, void* address)
    {
        if (!address)
            return;
        auto* block = static_cast<std::max_align_t*>(address) - 1;
        static_cast<JxlMemory*>(opaque)->used -= *reinterpret_cast<size_t*>(block);
        std::free(block);
    }
};

struct JxlHeader {
    QSize size;  // as shown, after the file's orientation
    bool alpha = false;
};

class JxlHandler : public SizedHandler {
public:
    bool canRead() const override
    {
        // Sixteen bytes cover both JPEG XL signatures; the container signature is twelve bytes
        // long.
        if (PhoneFormatOf(device() ? device()->peek(16) : QByteArray()) != "jxl")
            return false;
        setFormat("jxl");
        return true;
    }

    bool read(QImage* out) override
    {
        if (!load())
            return false;
        QImage image;
        QByteArray profile;
        if (!decode(&image, &profile))
            return false;
        finish(image, scaledFor(image.size(), scaled_), profile);
        *out = std::move(image);
        return true;
    }

private:
    std::optional<QSize> storedSize() override
    {
        // Each call decodes the header again with a new decoder; decode() fills header_ as it
        // goes.
        if (load() && decode(nullptr, nullptr))
            return header_.size;
        return std::nullopt;
    }

    bool load()
    {
        // loaded_ is set even when the read fails, so the device is read only once.
        if (!loaded_) {
            loaded_ = true;
            bytes_ = readAllBounded(device());
        }
        return !bytes_.isEmpty();
    }

    // Decodes the first frame into *image (with the ICC profile of the
    // pixels it gives), or only the header when image is null.
    bool decode(QImage* image, QByteArray* profile)
    {
        // The counter lives on this stack frame; the decoder and runner built on it are declared
        // after it, so they are destroyed before it.
        JxlMemory memory;
        const JxlMemoryManager manager{&memory, &JxlMemory::alloc, &JxlMemory::free};
        std::unique_ptr<JxlDecoder, JxlDecoderDeleter> decoder(JxlDecoderCreate(&manager));
        if (!decoder)
            return false;
        JxlDecoder* d = decoder.get();
        std::unique_ptr<void, JxlRunnerDeleter> runner;
        // A header-only decode asks for the basic information alone and needs no thread runner. A
        // full decode adds colour events and pixels, with at most 4 worker threads.
        int events = JXL_DEC_BASIC_INFO;
        if (image) {
            runner.reset(JxlThreadParallelRunnerCreate(
                &manager, std::min<size_t>(JxlThreadParallelRunnerDefaultNumWorkerThreads(), 4)));
            if (!runner || JxlDecoderSetParallelRunner(d, JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS)
                return false;
            events |= JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE;
        }
        if (JxlDecoderSubscribeEvents(d, events) != JXL_DEC_SUCCESS
            || JxlDecoderSetInput(d, reinterpret_cast<const uint8_t*>(bytes_.constData()), size_t(bytes_.size()))
                   != JXL_DEC_SUCCESS)
            return false;
        // Closing the input says that every byte has been given, so a truncated file ends in an
        // error event (the default case) rather than a wait for more input.
        JxlDecoderCloseInput(d);
        // Four 8-bit channels in R, G, B, A byte order, unpadded rows, the layout of
        // Format_RGBA8888.
        const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        JxlBasicInfo info{};
        for (;;) {
            switch (JxlDecoderProcessInput(d)) {
            case JXL_DEC_BASIC_INFO: {
                if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS || info.xsize == 0 || info.ysize == 0
                    || qint64(info.xsize) * info.ysize > kMaxPicturePixels)
                    return false;
                // Orientations from transpose onward swap the sides; for example, 4000x3000 stored
                // with a transpose orientation is shown as 3000x4000.
                const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
                header_.size = turned ? QSize(int(info.ysize), int(info.xsize)) : QSize(int(info.xsize), int(info.ysize));
                header_.alpha = info.alpha_bits > 0;
                // The header-only path ends here and leaves the rest of the file unparsed.
                if (!image)
                    return true;
                break;
            }
            case JXL_DEC_COLOR_ENCODING: {
                // A lossily coded picture is made sRGB by libjxl itself; one
                // kept in its original colour gets converted by its profile.
                if (!info.uses_original_profile) {
                    JxlColorEncoding srgb{};
                    srgb.color_space = info.num_color_channels == 1 ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
                    srgb.white_point = JXL_WHITE_POINT_D65;
                    srgb.primaries = JXL_PRIMARIES_SRGB;
                    srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
                    srgb.rendering_intent = JXL_RENDERING_INTENT_RELATIVE;
                    JxlDecoderSetPreferredColorProfile(d, &srgb);
                }
                JxlColorEncoding encoded{};
                // When the target data is sRGB, no profile is returned, and finish() takes an
                // empty profile to mean sRGB.
                const bool isSrgb =
                    JxlDecoderGetColorAsEncodedProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoded)
                        == JXL_DEC_SUCCESS
                    && encoded.color_space == JXL_COLOR_SPACE_RGB && encoded.white_point == JXL_WHITE_POINT_D65
                    && encoded.primaries == JXL_PRIMARIES_SRGB && encoded.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
                size_t iccSize = 0;
                // Only three-channel colour gets a profile; grey pictures and profiles above 4 MB
                // are left without one.
                if (!isSrgb && info.num_color_channels == 3
                    && JxlDecoderGetICCProfileSize(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &iccSize) == JXL_DEC_SUCCESS
                    && iccSize > 0 && iccSize <= 4 * 1024 * 1024) {
                    QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
                    if (JxlDecoderGetColorAsICCProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                       reinterpret_cast<uint8_t*>(icc.data()), iccSize)
                        == JXL_DEC_SUCCESS)
                        *profile = icc;
                }
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                size_t needed = 0;
                if (JxlDecoderImageOutBufferSize(d, &format, &needed) != JXL_DEC_SUCCESS)
                    return false;
                *image = NewLargePicture(header_.size.width(), header_.size.height(), QImage::Format_RGBA8888);
                // The buffer must be exactly the size libjxl computed; a picture with padded rows
                // does not match and the decode is refused.
                if (image->isNull() || size_t(image->sizeInBytes()) != needed
                    || JxlDecoderSetImageOutBuffer(d, &format, image->bits(), needed) != JXL_DEC_SUCCESS)
                    return false;
                break;
            }
            case JXL_DEC_FULL_IMAGE:
                // The first frame of an animation is the picture.
                image->convertTo(header_.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
                return !image->isNull();
            case JXL_DEC_SUCCESS:
                // Finishing without a full-image event gives no picture, so this is a failure for
                // a pixel decode.
                return image && !image->isNull();
            default: return false;  // an error, or input the file does not have
            }
        }
    }

    bool loaded_ = false;
    QByteArray bytes_;
    JxlHeader header_;
};

}  // namespace

QByteArray PhoneFormatOf(const QByteArray& head)
{
    static const char kJxlContainer[] = "\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A";
    // A bare codestream is recognised by its two-byte start and a container by its full 12-byte
    // signature box; both mean JPEG XL.
    if (head.startsWith("\xFF\x0A") || head.startsWith(QByteArray(kJxlContainer, 12)))
        return "jxl";
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return {};
    // The box length is clipped to the bytes peeked; a box shorter than 16 bytes contributes only
    // its major brand.
    const qsizetype boxEnd = std::min<qsizetype>(head.size(), bigEndian32(head.constData()));
    const QByteArray major = head.mid(8, 4);
    std::vector<QByteArray> brands{major};
    for (qsizetype at = 16; at + 4 <= boxEnd; at += 4)
        brands.push_back(head.mid(at, 4));
    // Any AVIF or HEVC brand, major or compatible, is checked first. Only then do the generic
    // brands count, so a major mif1 with a compatible heic gives "heic".
    for (const QByteArray& b : brands) {
        if (isBrand(b, {"avif", "avis"}))
            return "avif";
        if (isBrand(b, {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"}))
            return "heic";
    }
    for (const QByteArray& b : brands) {
        if (isBrand(b, {"mif1", "msf1"}))
            return "heif";
    }
    return {};
}

QImageIOPlugin::Capabilities PhoneFormatsPlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    const bool named = std::any_of(std::begin(kPhoneFormats), std::end(kPhoneFormats),
                                   [&format](const char* f) { return format == f; });
    // A non-empty format name that is not one of kPhoneFormats is never claimed.
    if (!format.isEmpty() && !named)
        return {};
    // Without an open device to sniff, only a named format is claimed, on the strength of its name
    // alone.
    if (!device || !device->isOpen())
        return named ? CanRead : Capabilities();
    return PhoneFormatOf(device->peek(64)).isEmpty() ? Capabilities() : Capabilities(CanRead);
}

QImageIOHandler* PhoneFormatsPlugin::create(QIODevice* device, const QByteArray& format) const
{
    // The sniffed kind wins over the given name; the name is used only when the bytes are
    // unrecognised.
    QByteArray kind = device && device->isOpen() ? PhoneFormatOf(device->peek(64)) : QByteArray();
    if (kind.isEmpty())
        kind = format;
    // Every kind other than "jxl", the empty one included, gets a HeifHandler; its canRead() then
    // checks the bytes again.
    QImageIOHandler* handler = kind == "jxl" ? static_cast<QImageIOHandler*>(new JxlHandler) : new HeifHandler;
    handler->setDevice(device);
    handler->setFormat(kind);
    return handler;
}

}  // namespace pj::imaging
