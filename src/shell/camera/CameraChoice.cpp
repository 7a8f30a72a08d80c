/*
 * Picks the frame source from PICJESTER_CAMERA. Any value other than "synthetic" or "synthetic:"
 * followed by a path gives the Qt camera. Otherwise it gives a synthetic source with a single 640
 * x 480, 30 fps ARGB32 format.
 */
#include "shell/camera/CameraChoice.h"

#include "imaging/Imaging.h"
#include "library/SyntheticFrameSource.h"
#include "shell/camera/QtCameraSource.h"

#include <QtGlobal>

namespace pj {

std::unique_ptr<FrameSource> MakeCameraSource()
{
    const QString choice = qEnvironmentVariable("PICJESTER_CAMERA");
    const QLatin1String synthetic("synthetic");
    if (choice != synthetic && !choice.startsWith(synthetic + QLatin1Char(':')))
        return std::make_unique<QtCameraSource>();
    auto camera = std::make_unique<SyntheticFrameSource>(
        QList<FrameFormat>{{QSize(640, 480), 30, 30, QStringLiteral("ARGB32")}});
    // The text after the colon is the picture path; if it cannot be decoded, a warning is printed
    // and the synthetic frames stay as they are.
    if (choice.size() > synthetic.size()) {
        const QString path = choice.mid(synthetic.size() + 1);
        const imaging::Bitmap subject = imaging::Bitmap::decodeFile(path);
        if (subject.isNull())
            qWarning("PICJESTER_CAMERA: %s could not be read (%s); the synthetic camera shows colours",
                     qUtf8Printable(path), qUtf8Printable(imaging::statusText(subject.status())));
        else
            camera->setSubject(subject.image());
    }
    return camera;
}

}  // namespace pj
