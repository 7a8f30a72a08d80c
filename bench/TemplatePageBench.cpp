// The template page's refresh on camera-sized templates: four 24-megapixel
// JPEG templates, each with a mask container, listed and drawn into the four
// 68 x 66 slots with their holes tinted, against four plain full-size decodes
// of the same files. "ratio TemplatePage/FullDecode: 0.2" means a page of
// thumbnails costs a fifth of decoding its four pictures. JpegEighthFloor is
// what no cold page can go below while it reads the pictures themselves: the
// decoder's 1/8 scaled decode still entropy-decodes every block.
//
// The containers hold masks as the program writes them (with their reduced
// preview). TemplatePagePlainMasks does the same with masks written as plain
// PNG files, which the browser has to decode in full. TemplatePageWarm is
// the page of a folder seen before: "ratio TemplatePageWarm/FullDecode" is
// what the shared thumbnail cache leaves of the work.

#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "library/TemplateLibrary.h"
#include "library/TemplatePreview.h"
#include "library/ThumbnailCache.h"
#include "settings/Settings.h"

#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using pj::imaging::Bitmap;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A camera-like picture: gradients, soft shapes and sensor noise, so that it
// compresses (and decodes) like a real photo.
QImage cameraPicture()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, kHeight);
        sky.setColorAt(0, QColor(70, 110, 190));
        sky.setColorAt(0.6, QColor(210, 220, 235));
        sky.setColorAt(1, QColor(60, 90, 40));
        p.fillRect(img.rect(), sky);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 14; ++i) {
            p.setBrush(QColor(200 - 12 * i, 80 + 9 * i, 60 + 11 * i, 200));
            p.drawEllipse(QPointF(kWidth * (0.05 + 0.065 * i), kHeight * (0.3 + 0.04 * (i % 5))), 500, 420);
        }
    }
    quint32 state = 12345u;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const int n = int((state >> 24) % 13) - 6;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

// A mask with an elliptic hole whose edge fades over the outer 10 % of its radius.
Bitmap softHole(QRect box)
{
    Bitmap mask = Bitmap::createRgb24(kWidth, kHeight);
    QImage& img = mask.image();
    const double cx = box.center().x(), cy = box.center().y();
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        uchar* line = img.scanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const double r = std::hypot((x - cx) / rx, (y - cy) / ry);
            if (r >= 1.0)
                continue;
            const int grey = r < 0.9 ? 0 : std::clamp(int((r - 0.9) / 0.1 * 255), 0, 255);
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = uchar(grey);
        }
    }
    return mask;
}

// Two program folders with the same four templates (one, two, three and two
// holes): one whose containers hold the masks as the program writes them,
// one with plain PNG masks.
struct TemplateFolders {
    QTemporaryDir dir;
    QString withPreview, plain;
    QStringList pictures;  // the four JPEG files of the first folder
    bool ok = true;

    TemplateFolders()
    {
        withPreview = dir.filePath(QStringLiteral("program"));
        plain = dir.filePath(QStringLiteral("plain"));
        const QImage picture = cameraPicture();
        const std::vector<Bitmap> masks = {softHole(QRect(600, 500, 1600, 2200)), softHole(QRect(2500, 700, 1500, 1800)),
                                           softHole(QRect(4300, 1200, 1300, 1900))};
        const QByteArray programMasks[3] = {pj::EncodeMaskPng(masks[0]), pj::EncodeMaskPng(masks[1]),
                                            pj::EncodeMaskPng(masks[2])};
        QByteArray plainMasks[3];
        for (int k = 0; k < 3; ++k) {
            const QString file = dir.filePath(QStringLiteral("plain%1.png").arg(k));
            ok = ok && masks[size_t(k)].image().save(file, "PNG");
            QFile f(file);
            ok = ok && f.open(QIODevice::ReadOnly);
            plainMasks[k] = f.readAll();
        }
        const int holes[4] = {1, 2, 3, 2};
        for (const QString& root : {withPreview, plain}) {
            const QString folder = root + QStringLiteral("/PhotoTemplates/MyTemplate");
            ok = ok && QDir().mkpath(folder) && QDir().mkpath(root + QStringLiteral("/Mask"));
            QFile config(root + QStringLiteral("/config.ini"));
            ok = ok && config.open(QIODevice::WriteOnly);
            config.write("[Template]\nCount=1\nTemplate1=MyTemplate\n[TemplateFiles]\nCount=0\n");
            for (int t = 0; t < 4; ++t) {
                const QString file = folder + QStringLiteral("/template%1.jpg").arg(t + 1);
                if (root == withPreview) {
                    QImage variant = picture;
                    QPainter(&variant).fillRect(QRect(200 * t, 100, 800, 600), QColor(40 * t, 200, 255 - 50 * t));
                    ok = ok && variant.save(file, "JPEG", 90);
                    pictures << file;
                } else {
                    ok = ok && QFile::copy(pictures[t], file);
                }
                QString maskFiles[3];
                for (int k = 0; k < holes[t]; ++k) {
                    maskFiles[k] = pj::MaskFilePath(file, k + 1);
                    QFile m(maskFiles[k]);
                    ok = ok && m.open(QIODevice::WriteOnly)
                         && m.write(root == withPreview ? programMasks[k] : plainMasks[k]) > 0;
                }
                ok = ok && pj::PackMaskContainer(pj::MaskContainerPath(file), maskFiles[0], maskFiles[1], maskFiles[2])
                               == pj::MaskContainerStatus::Ok;
                for (const QString& m : maskFiles) {
                    if (!m.isEmpty())
                        QFile::remove(m);
                }
            }
        }
        if (!ok)
            std::fprintf(stderr, "could not write the template folders in %s\n", qPrintable(dir.path()));
    }
};

TemplateFolders& folders()
{
    static TemplateFolders f;
    return f;
}

// The page refresh without its widgets: the list, then each of the first four
// entries' mask base and thumbnail.
bool refreshPage(const QString& programFolder)
{
    const pj::Settings settings(programFolder);
    const pj::SettingsResult<QStringList> list = pj::BuildTemplateList(settings, 0);
    if (!list.ok() || list.value.size() < 4)
        return false;
    const pj::PerHole<QRgb> colours = pj::CompositionState().HoleOverlayColor;
    for (int slot = 1; slot <= 4; ++slot) {
        const QString& path = list.value[slot - 1];
        Bitmap image = Bitmap::createArgb(pj::kThumbnailWidth, pj::kThumbnailHeight);
        pj::DrawThumbnail(image, path, slot, pj::ResolveMaskBasePath(settings, path).value, colours);
        benchmark::DoNotOptimize(image.image().constBits());
    }
    return true;
}

// The same refresh on a folder seen before: the pictures come from the
// shared thumbnail cache and only the holes' tints are drawn afresh.
bool refreshPageWarm(const QString& programFolder, const pj::ThumbnailCache& cache)
{
    const pj::Settings settings(programFolder);
    const pj::SettingsResult<QStringList> list = pj::BuildTemplateList(settings, 0);
    if (!list.ok() || list.value.size() < 4)
        return false;
    const pj::PerHole<QRgb> colours = pj::CompositionState().HoleOverlayColor;
    for (int slot = 1; slot <= 4; ++slot) {
        const QString& path = list.value[slot - 1];
        Bitmap image = Bitmap::createArgb(pj::kThumbnailWidth, pj::kThumbnailHeight);
        const pj::FittedSource picture = pj::ThumbnailSource(path, &cache);
        if (picture.isNull())
            return false;
        pj::DrawThumbnailFrom(image, picture, slot, pj::ResolveMaskBasePath(settings, path).value, colours);
        benchmark::DoNotOptimize(image.image().constBits());
    }
    return true;
}

// The floor of a cold page: the four pictures decoded at 1/8 through the
// JPEG decoder's DCT scaling, which still reads every bit of the files.
bool eighthDecodes()
{
    for (const QString& file : folders().pictures) {
        QImageReader reader(file);
        reader.setScaledSize(QSize(kWidth / 8, kHeight / 8));
        const QImage eighth = reader.read();
        if (eighth.isNull())
            return false;
        benchmark::DoNotOptimize(eighth.constBits());
    }
    return folders().ok && folders().pictures.size() == 4;
}

bool fullDecodes()
{
    for (const QString& file : folders().pictures) {
        const Bitmap decoded = Bitmap::decodeFile(file);
        if (decoded.isNull())
            return false;
        benchmark::DoNotOptimize(decoded.image().constBits());
    }
    return folders().ok && folders().pictures.size() == 4;
}

// Every kind of page and the floor in turn with the four full decodes, all
// on the calling thread. The warm page's cache is filled by the warm-up round.
const bool registered = [] {
    using pj::bench::Clock;
    pj::bench::RegisterRounds(
        "TemplatePage+TemplatePageWarm+TemplatePagePlainMasks+JpegEighthFloor+FullDecode rounds",
        [] {
            static QTemporaryDir cacheDir;
            static const pj::ThumbnailCache cache(cacheDir.path() + QStringLiteral("/thumbnails"));
            const QString withPreview = folders().withPreview, plain = folders().plain;
            return std::vector<pj::bench::Case>{
                {"FullDecode", fullDecodes},
                {"TemplatePage", [withPreview] { return folders().ok && refreshPage(withPreview); }},
                {"TemplatePageWarm", [withPreview] { return folders().ok && refreshPageWarm(withPreview, cache); }},
                {"TemplatePagePlainMasks", [plain] { return folders().ok && refreshPage(plain); }},
                {"JpegEighthFloor", eighthDecodes}};
        },
        {{"TemplatePage/FullDecode", 1, 0, Clock::ThreadCpu},
         {"TemplatePageWarm/FullDecode", 2, 0, Clock::ThreadCpu},
         {"TemplatePagePlainMasks/FullDecode", 3, 0, Clock::ThreadCpu},
         {"JpegEighthFloor/FullDecode", 4, 0, Clock::ThreadCpu}});
    return true;
}();

}  // namespace
