// picjester-check: loads a template picture and its masks the way the program
// does, headless, and prints what the composition engine then sees.
//
//   picjester-check PICTURE [MASKBASE]
//
// MASKBASE defaults to the picture's own path (a template from a template
// folder). A transparent frame without a container gets its holes from its
// alpha, as the window gives them; nothing is written. Exit status: 0 done, 1 the picture cannot be decoded, 2 wrong
// arguments.

#include "composition/CompositionState.h"
#include "files/RegularFile.h"
#include "files/TerminalText.h"
#include "composition/Geometry.h"
#include "library/FrameTemplate.h"
#include "library/HoleMaskLoader.h"
#include "library/MaskContainer.h"
#include "library/TemplateFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kCanvasWidth = 528;
constexpr int kCanvasHeight = 327;

void printLine(FILE* stream, const QString& line)
{
    std::fputs(pj::TerminalSafe(line).toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

QString masksLine(pj::MaskContainerStatus status, const QString& maskBase)
{
    switch (status) {
    case pj::MaskContainerStatus::Ok:
        return QStringLiteral("masks: loaded");
    case pj::MaskContainerStatus::ContainerMissing:
        return QStringLiteral("masks: no container");
    case pj::MaskContainerStatus::ContainerDamaged: {
        const pj::MaskContainerLayout layout = pj::ReadMaskContainerLayout(pj::MaskContainerPath(maskBase));
        return QStringLiteral("masks: damaged container (%1)").arg(layout.problem);
    }
    default:
        return QStringLiteral("masks: %1").arg(pj::maskContainerStatusText(status));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Pictures only, no windows or fonts: a core application is enough and
    // needs no display.
    QCoreApplication app(argc, argv);
    pj::imaging::startup();

    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2 || args[0].isEmpty() || (args.size() == 2 && args[1].isEmpty())) {
        printLine(stderr, QStringLiteral("usage: picjester-check PICTURE [MASKBASE]"));
        return 2;
    }
    const QString picturePath = args[0];
    const QString maskBase = args.size() == 2 ? args[1] : picturePath;

    pj::CompositionState state;
    pj::Bitmap canvas = pj::Bitmap::createArgb(kCanvasWidth, kCanvasHeight);
    state.Screen = &canvas;

    QImage decoded;
    state.TemplatePicture = pj::DecodeTemplatePicture(picturePath, &decoded);
    if (state.TemplatePicture.isNull()) {
        QString why = pj::imaging::statusText(state.TemplatePicture.status());
        // A folder or a device is named as what it is.
        QFile file;
        pj::RegularFileError problem;
        if (state.TemplatePicture.status() == pj::imaging::Status::NotAFile
            && !pj::OpenRegularFile(file, picturePath, &problem) && !problem.text.isEmpty())
            why = problem.text;
        printLine(stderr, QStringLiteral("picjester-check: %1: cannot decode the picture (%2)").arg(picturePath, why));
        return 1;
    }
    state.TemplateScale = pj::ComputeFitScale(state.TemplatePicture.width(), state.TemplatePicture.height(),
                                              state.CanvasWidth(), state.CanvasHeight());
    pj::RecreateHoleMasks(state);
    state.CurrentMaskBase = maskBase;
    pj::MaskLoadReport report;
    const pj::MaskContainerStatus status = pj::LoadHoleMasks(state, false, &report);
    const pj::FrameHoles frame = status == pj::MaskContainerStatus::ContainerMissing
                                     ? pj::ApplyFrameHoles(state, decoded)
                                     : pj::FrameHoles();

    printLine(stdout, QStringLiteral("template: %1x%2").arg(state.TemplatePicture.width()).arg(state.TemplatePicture.height()));
    printLine(stdout, QStringLiteral("scale: %1").arg(double(state.TemplateScale)));
    if (frame.holes > 0)
        printLine(stdout, QStringLiteral("masks: from the transparent areas (%1 found, %2 holes)")
                              .arg(frame.areas)
                              .arg(frame.holes));
    else if (frame.specks > 0)
        printLine(stdout, QStringLiteral("masks: no container; no area large enough to be a hole (%1 transparent areas)")
                              .arg(frame.specks));
    else if (status == pj::MaskContainerStatus::Ok && report.loaded < report.records)
        // "loaded" only for what was decoded.
        printLine(stdout, QStringLiteral("masks: %1 of %2 loaded; %3")
                              .arg(report.loaded)
                              .arg(report.records)
                              .arg(report.problem));
    else
        printLine(stdout, masksLine(status, maskBase));
    for (int hole = 1; hole <= pj::kHoleCount; ++hole) {
        const pj::HoleBoundsResult bounds = pj::ComputeHoleBounds(state.HoleMask[size_t(hole)]);
        printLine(stdout, QStringLiteral("hole %1: found %2, right %3, bottom %4, left %5, top %6")
                              .arg(hole)
                              .arg(bounds.found ? QStringLiteral("yes") : QStringLiteral("no"))
                              .arg(bounds.box.Right)
                              .arg(bounds.box.Bottom)
                              .arg(bounds.box.Left)
                              .arg(bounds.box.Top));
    }
    const QRectF fit = pj::ComputeFitRect(state);
    printLine(stdout, QStringLiteral("fit: x %1, y %2, width %3, height %4")
                          .arg(fit.x())
                          .arg(fit.y())
                          .arg(fit.width())
                          .arg(fit.height()));
    return 0;
}
