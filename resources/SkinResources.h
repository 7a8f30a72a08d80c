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

#include <optional>

namespace pj {

// The window outline: black inside the window, white cut away; read by
// BuildWindowRegion with white as the key colour.
inline constexpr const char* kOutlineMask = "OUTLINE";

// Renders the named picture at its designed size; a null image for an
// unknown name.
QImage skinPicture(const QString& name);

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
QPoint cursorHotSpot(const QString& name);
QStringList cursorNames();

}  // namespace pj
