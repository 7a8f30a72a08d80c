#pragma once
// The program's own pictures: the window skin, the button pictures and the
// cursors, stored as SVG in the resource system and drawn at their designed
// pixel size when asked for by name.
//
// Every skin and button picture comes back opaque (alpha 255) in
// QImage::Format_ARGB32, ready to be shown as a 24-bit picture. Button
// pictures are drawn as a bright outside, an outline of exactly black pixels
// and a face without black pixels, which is what the computed hot look needs;
// a button that sits on a coloured area of the skin has that area's colour as
// its outside, so it blends in:
//   title strip  BTN_HELP, BTN_MINIMIZE, BTN_CLOSE
//   window body  BTN_OPTIONS, BTN_ZOOMIN, BTN_ZOOMOUT, BTN_TOMASK, BTN_TOPHOTO
//   step glow    BTN_STEP1 .. BTN_STEP4 (on GLOW, or on its copy in PANEL0)
//   page wells   the hole selectors, the placement and the mask tool buttons
//   webcam panel BTN_CAMERA_*
//   page paper   everything else
// The page wells are drawn into the page backgrounds where skinPlace() puts
// the buttons; a button of a well placed elsewhere shows a lilac box.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pj {

// The window outline: black inside the window, white cut away; read by
// BuildWindowRegion with white as the key colour.
inline constexpr const char* kOutlineMask = "OUTLINE";

// Renders the named picture at its designed size; a null image for an
// unknown name.
QImage skinPicture(const QString& name);

// The named picture drawn for a screen with `devicePixelRatio` device pixels
// per window pixel: its designed size times the ratio, with the ratio set on
// the image, so that it paints at its designed size but crisp. The same look
// rules hold as for skinPicture(). A ratio of 1 or less gives skinPicture(name).
QImage skinPicture(const QString& name, qreal devicePixelRatio);

// The device-resolution twin of a picture: drawn again from its vector source
// at the ratio when `picture` is still exactly what skinPicture() (or a
// drawing given to setDeviceDrawing()) returned, untouched since; otherwise
// `picture` itself, which then paints scaled. Ratios of 1 or less give
// `picture`.
QImage deviceResolution(const QImage& picture, qreal devicePixelRatio);

// Tells deviceResolution() how to draw `picture` at another ratio: for a
// picture composed from skin pictures, so that the composition stays crisp.
void setDeviceDrawing(const QImage& picture, std::function<QImage(qreal devicePixelRatio)> draw);

// What a widget paints for a picture: its device-resolution twin at the
// widget's ratio, drawn again only when the picture or the ratio changed.
class DevicePicture {
public:
    const QImage& forPainting(const QImage& picture, qreal devicePixelRatio)
    {
        if (picture.cacheKey() != sourceKey_ || devicePixelRatio != ratio_) {
            sourceKey_ = picture.cacheKey();
            ratio_ = devicePixelRatio;
            device_ = deviceResolution(picture, devicePixelRatio);
        }
        return device_;
    }

private:
    qint64 sourceKey_ = 0;
    qreal ratio_ = 0;
    QImage device_;
};

// Designed size of the named picture; an invalid size for an unknown name.
QSize skinPictureSize(const QString& name);

// Every picture name skinPicture() knows, cursors excluded.
QStringList skinPictureNames();

// The button pictures among them: the ones drawn for the computed hot look.
QStringList skinButtonNames();
bool isSkinButton(const QString& name);

// For the buttons whose place on a page the layout leaves to the skin: the
// top-left corner (page pixels) that the page background's wells are drawn
// around. Nothing for every other name.
std::optional<QPoint> skinPlace(const QString& name);

// Cursor pictures, 32 x 32 with a transparent background, and their hot
// spots: "Cur_handopen", "Cur_handclose", "Cur_plus", "Cur_minus",
// "Cur_brush", "Cur_clear", "Cur_blur". Null image and (-1, -1) for an
// unknown name.
QImage cursorPicture(const QString& name);
// The cursor drawn at a device pixel ratio (64 x 64 pixels at 2); its hot
// spot stays cursorHotSpot() in window pixels.
QImage cursorPicture(const QString& name, qreal devicePixelRatio);
QPoint cursorHotSpot(const QString& name);
QStringList cursorNames();

}  // namespace pj
