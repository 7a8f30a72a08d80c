#include "imaging/ColorManagement.h"

#include <QColorSpace>
#include <QCryptographicHash>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>

namespace pj::imaging {

namespace {

// Real profiles are a few kilobytes (a LUT-based one a few hundred); one
// larger than this is not worth parsing.
constexpr qsizetype kMaxProfileBytes = 4 * 1024 * 1024;

// LittleCMS reports a profile it cannot read through this handler before the
// call fails; the failure is handled where it happens, so nothing is printed.
void silentErrors(cmsContext, cmsUInt32Number, const char*) {}

struct ProfileDeleter {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileDeleter>;

struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile srgbProfile()
{
    return Profile(cmsCreate_sRGBProfile());
}

// The pixel layouts converted in place, as LittleCMS names them.
enum class Layout { Bgra, Bgr, Rgb, Rgba };

cmsUInt32Number lcmsType(Layout layout)
{
    switch (layout) {
    case Layout::Bgra: return TYPE_BGRA_8;
    case Layout::Bgr: return TYPE_BGR_8;
    case Layout::Rgb: return TYPE_RGB_8;
    case Layout::Rgba: return TYPE_RGBA_8;
    }
    return TYPE_BGRA_8;
}

// Whether the profile changes no 8-bit value by half a level or more: an
// sRGB profile under another name. Its pictures are left alone, which saves
// the conversion's time on every camera picture that says "sRGB".
bool isNearlySrgb(cmsHPROFILE from, cmsHPROFILE to)
{
    cmsHTRANSFORM probe =
        cmsCreateTransform(from, TYPE_RGB_16, to, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!probe)
        return false;
    constexpr int kSteps = 9;
    std::vector<cmsUInt16Number> in, out(size_t(kSteps * kSteps * kSteps * 3));
    in.reserve(out.size());
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b)
                for (int v : {r, g, b})
                    in.push_back(cmsUInt16Number(v * 65535 / (kSteps - 1)));
    cmsDoTransform(probe, in.data(), out.data(), cmsUInt32Number(kSteps * kSteps * kSteps));
    cmsDeleteTransform(probe);
    constexpr int kHalfLevel = 65535 / 255 / 2;
    for (size_t i = 0; i < in.size(); ++i) {
        if (std::abs(int(in[i]) - int(out[i])) >= kHalfLevel)
            return false;
    }
    return true;
}

// Transforms made once per profile and layout and shared (made without
// LittleCMS's one-pixel cache, so that threads may use one at a time
// together). A null transform remembers a profile that is ignored.
class TransformCache {
public:
    std::shared_ptr<void> get(const QByteArray& icc, Layout layout)
    {
        const QByteArray key = QCryptographicHash::hash(icc, QCryptographicHash::Sha1) + char('0' + int(layout));
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                entries_.splice(entries_.begin(), entries_, it);
                return it->second;
            }
        }
        std::shared_ptr<void> made = make(icc, layout);
        entries_.emplace_front(key, made);
        if (entries_.size() > kEntries)
            entries_.pop_back();
        return made;
    }

private:
    static constexpr size_t kEntries = 8;

    static std::shared_ptr<void> make(const QByteArray& icc, Layout layout)
    {
        if (icc.isEmpty() || icc.size() > kMaxProfileBytes)
            return nullptr;
        cmsSetLogErrorHandler(silentErrors);
        const Profile from(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
        if (!from || cmsGetColorSpace(from.get()) != cmsSigRgbData)
            return nullptr;
        const cmsProfileClassSignature kind = cmsGetDeviceClass(from.get());
        if (kind != cmsSigInputClass && kind != cmsSigDisplayClass && kind != cmsSigOutputClass
            && kind != cmsSigColorSpaceClass)
            return nullptr;
        const Profile to = srgbProfile();
        if (!to || isNearlySrgb(from.get(), to.get()))
            return nullptr;
        const cmsUInt32Number type = lcmsType(layout);
        cmsHTRANSFORM t = cmsCreateTransform(from.get(), type, to.get(), type, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
        if (!t)
            return nullptr;
        return std::shared_ptr<void>(t, TransformDeleter());
    }

    std::mutex mutex_;
    std::list<std::pair<QByteArray, std::shared_ptr<void>>> entries_;
};

TransformCache& cache()
{
    static TransformCache instance;
    return instance;
}

// The layout the picture is converted in, after making it one of them.
Layout prepare(QImage& image)
{
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32: return Layout::Bgra;
    case QImage::Format_BGR888: return Layout::Bgr;
    case QImage::Format_RGB888: return Layout::Rgb;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888: return Layout::Rgba;
    default: break;
    }
    // Premultiplied, 16-bit, indexed and grey pictures are converted as
    // 32-bit ones (a grey picture with an RGB profile is an RGB picture).
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return Layout::Bgra;
}

cmsCIExyY xyY(double x, double y)
{
    return cmsCIExyY{x, y, 1.0};
}

}  // namespace

bool ConvertProfileToSrgb(QImage& image, const QByteArray& icc)
{
    if (image.isNull() || icc.isEmpty())
        return false;
    // Which layout the picture will have decides the transform; the
    // conversion to it is only made once the profile is known to be used.
    QImage::Format format = image.format();
    Layout layout = Layout::Bgra;
    switch (format) {
    case QImage::Format_BGR888: layout = Layout::Bgr; break;
    case QImage::Format_RGB888: layout = Layout::Rgb; break;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888: layout = Layout::Rgba; break;
    default: break;
    }
    const std::shared_ptr<void> transform = cache().get(icc, layout);
    if (!transform)
        return false;
    if (prepare(image) != layout || image.isNull())
        return false;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        cmsDoTransform(transform.get(), line, line, cmsUInt32Number(width));
    }
    image.setColorSpace(QColorSpace::SRgb);
    return true;
}

void ConvertToWorkingSpace(QImage& image)
{
    const QColorSpace space = image.colorSpace();
    if (image.isNull() || !space.isValid() || space == QColorSpace::SRgb)
        return;
    ConvertProfileToSrgb(image, space.iccProfile());
    image.setColorSpace(QColorSpace::SRgb);
}

QByteArray ProfileForCodedColour(int primaries, int transfer)
{
    // Primaries as CIE xy of red, green and blue, white D65 (H.273 table 2).
    struct Primaries {
        int code;
        double rx, ry, gx, gy, bx, by;
    };
    static constexpr Primaries kPrimaries[] = {
        {1, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060},   // BT.709, sRGB
        {5, 0.640, 0.330, 0.290, 0.600, 0.150, 0.060},   // BT.470 B/G
        {6, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070},   // BT.601 525
        {7, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070},   // SMPTE 240
        {9, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046},   // BT.2020
        {12, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060},  // Display P3
    };
    const int p = primaries == 2 ? 1 : primaries;  // unspecified: sRGB's
    const int t = transfer == 2 ? 13 : transfer;
    const Primaries* found = nullptr;
    for (const Primaries& k : kPrimaries)
        found = k.code == p ? &k : found;
    if (!found)
        return {};
    // Transfer as LittleCMS's parametric curve type 4 (an exponent with a
    // linear part near black) or a plain exponent.
    cmsToneCurve* curve = nullptr;
    switch (t) {
    case 13: {  // sRGB
        if (p == 1)
            return {};
        const double srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
        break;
    }
    case 1:
    case 6:
    case 14:
    case 15: {  // BT.709, BT.601, BT.2020
        const double bt709[5] = {1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081};
        curve = cmsBuildParametricToneCurve(nullptr, 4, bt709);
        break;
    }
    case 4: curve = cmsBuildGamma(nullptr, 2.2); break;
    case 5: curve = cmsBuildGamma(nullptr, 2.8); break;
    case 8: curve = cmsBuildGamma(nullptr, 1.0); break;
    default: return {};  // PQ, HLG and the rest: not converted
    }
    if (!curve)
        return {};
    const cmsCIExyY white = xyY(0.3127, 0.3290);
    const cmsCIExyYTRIPLE rgb{xyY(found->rx, found->ry), xyY(found->gx, found->gy), xyY(found->bx, found->by)};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&white, &rgb, curves));
    cmsFreeToneCurve(curve);
    if (!profile)
        return {};
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return {};
    return bytes;
}

const QByteArray& SrgbProfile()
{
    // Qt's own: other readers take it for sRGB, and Qt's reader names it so.
    static const QByteArray bytes = QColorSpace(QColorSpace::SRgb).iccProfile();
    return bytes;
}

}  // namespace pj::imaging
