/*
 * Writes the two versions, A and B, of every file the kill test checks, using the program's own
 * writers. prepareSources must run first in a folder, because writeAll packs the mask container
 * from the sources/ masks that prepareSources draws. writtenFiles lists the outputs relative to
 * that folder. The flag b sets the pixel patterns and setting values, so that each file differs
 * between the versions.
 */
#include "WriteLoop.h"

#include "document/CompositionFile.h"
#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "settings/Settings.h"

#include <QDir>
#include <QPainter>

namespace pj::test {

namespace {

using imaging::Bitmap;

// A picture big enough that its write takes a while, different per version.
Bitmap picture(bool b, int width, int height)
{
    // Green is x ^ y in both versions. Red and blue depend on b, so A and B pictures of the same
    // size always differ.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + y * (b ? 3 : 5)) & 255, (x ^ y) & 255, b ? (y * 2) & 255 : (x * 3) & 255);
    }
    return Bitmap(image);
}

Bitmap mask(bool b, int hole)
{
    // A white 400 x 300 mask with a black ellipse. Hole 1 centres it at x 160 with x-radius 60,
    // hole 2 at 220 with 70, and hole 3 at 280 with 80. b moves the centre's y from 170 to 120.
    Bitmap m = Bitmap::createRgb24(400, 300, 0xFFFFFFFFu);
    QPainter painter(&m.image());
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(100 + 60 * hole, b ? 120 : 170), 50 + 10 * hole, 70);
    return m;
}

QString source(const QString& folder, bool b, int hole)
{
    // For example, b true and hole 2 give "<folder>/sources/B2.png".
    return folder + QStringLiteral("/sources/%1%2.png").arg(b ? QLatin1Char('B') : QLatin1Char('A')).arg(hole);
}

}  // namespace

QStringList writtenFiles()
{
    return {QStringLiteral("config.ini"),    QStringLiteral("Mask/1.pjt"),       QStringLiteral("hole.png"),
            QStringLiteral("mask1.png"),     QStringLiteral("mask2.png"),        QStringLiteral("mask3.png"),
            QStringLiteral("Temp/MyPhoto.jpg"), QStringLiteral("saved.png"),     QStringLiteral("saved.tif"),
            QStringLiteral("saved.gif"),     QStringLiteral("saved.pjc")};
}

bool prepareSources(const QString& folder)
{
    // Mask and Temp are created here so that the writers find their parent folders.
    if (!QDir().mkpath(folder + QStringLiteral("/sources")) || !QDir().mkpath(folder + QStringLiteral("/Mask"))
        || !QDir().mkpath(folder + QStringLiteral("/Temp")))
        return false;
    // Masks of both versions are drawn, so either version can be packed later without preparing
    // again.
    for (const bool b : {false, true}) {
        for (int hole = 1; hole <= 3; ++hole) {
            if (!WriteMaskPng(mask(b, hole), source(folder, b, hole)))
                return false;
        }
    }
    return true;
}

bool writeAll(const QString& folder, bool b)
{
    // config.ini with a few hundred keys, so that its write is not a single block.
    Settings settings(folder);
    std::vector<SettingChange> changes;
    // Value i is "A-" + 3i or "B-" + 7i, so Key300 ends as "A-900" or "B-2100"; the kill test's
    // decodes() checks exactly these two values.
    for (int i = 1; i <= 300; ++i)
        changes.push_back(SettingChange::write(QStringLiteral("Stamp"), QStringLiteral("Key%1").arg(i),
                                               QStringLiteral("%1-%2").arg(b ? "B" : "A").arg(i * (b ? 7 : 3))));
    if (!settings.writeSettings(changes).ok())
        return false;

    const QString container = folder + QStringLiteral("/Mask/1.pjt");
    // The container is packed from the three sources of version b. It is then unpacked into
    // mask1..3.png, so those files come from the container just written.
    if (PackMaskContainer(container, source(folder, b, 1), source(folder, b, 2), source(folder, b, 3))
        != MaskContainerStatus::Ok)
        return false;
    if (!WriteMaskPng(mask(b, 2), folder + QStringLiteral("/hole.png")))
        return false;
    if (UnpackMaskContainer(container, folder + QStringLiteral("/mask1.png"), folder + QStringLiteral("/mask2.png"),
                            folder + QStringLiteral("/mask3.png"))
        != MaskContainerStatus::Ok)
        return false;

    // The e-mail and print scratch picture, and saved pictures of three encoders.
    Bitmap photo = picture(b, 640, 480);
    // A composition file, its masks embedded (no container holds them).
    CompositionState state;
    // 400 x 300, the same size as the hole masks.
    state.TemplatePicture = picture(b, 400, 300);
    state.TemplatePath = folder + QStringLiteral("/sources/template.png");
    for (int hole = 1; hole <= 3; ++hole)
        state.HoleMask[hole] = mask(b, hole);
    if (!WriteCompositionFile(state, CaptionSet(), folder + QStringLiteral("/saved.pjc")).ok)
        return false;
    // The && chain stops at the first failed save and returns false.
    return photo.save(folder + QStringLiteral("/Temp/MyPhoto.jpg"), QStringLiteral("image/jpeg"), 90)
        && photo.save(folder + QStringLiteral("/saved.png"), QStringLiteral("image/png"))
        && photo.save(folder + QStringLiteral("/saved.tif"), QStringLiteral("image/tiff"))
        && picture(b, 300, 200).save(folder + QStringLiteral("/saved.gif"), QStringLiteral("image/gif"));
}

}  // namespace pj::test
