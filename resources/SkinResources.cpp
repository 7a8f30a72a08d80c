/*
 * Draws the program's skin, button, mask and cursor pictures from SVG files in the resource
 * system. It finds each by name in a fixed table that gives its designed size, kind and optional
 * page place. find() locates the entry, render() draws it onto a white (cursors: transparent)
 * ARGB32 image, and drawSkinPicture() then makes it opaque and snaps button outlines or turns
 * masks into two colours. skinPicture() at ratio 1 stores, under the returned image's cache key, a
 * closure that draws it again; deviceResolution() later looks that closure up under a mutex to get
 * a crisp higher-ratio copy. Cursor hot spots sit in a second table, matched by name.
 */
#include "SkinResources.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include <array>
#include <string_view>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerSkinResources()
{
    Q_INIT_RESOURCE(pj_skin);
}

namespace pj {

namespace {

// The kind picks the background fill in render(), the pixel fix-up in drawSkinPicture(), and which
// public lists and lookups accept the entry.
enum class Kind {
    Picture,  // opaque skin picture
    Button,   // opaque button picture with an exactly black outline
    Mask,     // two colours only: black and white
    Cursor,   // transparent background, hot spot
};

// width and height are the designed pixel size; render() fits the whole SVG into that box, times
// the ratio when it is above 1.
struct Entry {
    std::string_view name;
    std::string_view file;  // below :/pj/
    int width;
    int height;
    Kind kind;
    // (-1, -1) means no place; skinPlace() tests only x < 0.
    QPoint place{-1, -1};  // page place the skin's wells are drawn for, if any
};

constexpr int kCursorSize = 32;

// clang-format off
const std::array kEntries = {
    // Window and pages.
    Entry{"MAIN", "skin/main.svg", 800, 600, Kind::Picture},
    Entry{"PANEL0", "skin/panel0.svg", 180, 480, Kind::Picture},
    Entry{"PANEL1", "skin/panel1.svg", 180, 480, Kind::Picture},
    Entry{"PANEL2", "skin/panel2.svg", 180, 480, Kind::Picture},
    Entry{"PANEL3", "skin/panel3.svg", 180, 480, Kind::Picture},
    Entry{"PANEL4", "skin/panel4.svg", 180, 480, Kind::Picture},
    Entry{"PANEL5", "skin/panel5.svg", 180, 480, Kind::Picture},
    Entry{kOutlineMask, "skin/outline.svg", 800, 600, Kind::Mask},
    Entry{"SPLASH", "skin/splash.svg", 529, 331, Kind::Picture},
    Entry{"BADGE", "skin/badge.svg", 227, 141, Kind::Picture},
    Entry{"TITLEMARK", "skin/titlemark.svg", 4, 15, Kind::Picture},
    Entry{"GLOW", "skin/glow.svg", 73, 62, Kind::Picture},
    Entry{"SLIDERS", "skin/sliders.svg", 149, 77, Kind::Picture},
    Entry{"SCROLLTRACK", "skin/scrolltrack.svg", 25, 269, Kind::Picture},
    Entry{"TEXTALPHATRACK", "skin/textalphatrack.svg", 118, 18, Kind::Picture},
    Entry{"SHADOWALPHATRACK", "skin/shadowalphatrack.svg", 120, 18, Kind::Picture},
    Entry{"WEBCAMPANEL", "skin/webcampanel.svg", 162, 69, Kind::Picture},

    // Text buttons: the program draws their captions.
    Entry{"BUTTON", "buttons/button.svg", 67, 26, Kind::Button},
    Entry{"SMALLBUTTON", "buttons/smallbutton.svg", 32, 21, Kind::Button},

    // Window chrome and the controls below the canvas.
    Entry{"BTN_HELP", "buttons/help.svg", 26, 26, Kind::Button},
    Entry{"BTN_MINIMIZE", "buttons/minimize.svg", 26, 26, Kind::Button},
    Entry{"BTN_CLOSE", "buttons/close.svg", 26, 26, Kind::Button},
    Entry{"BTN_OPTIONS", "buttons/options.svg", 49, 46, Kind::Button},
    Entry{"BTN_ZOOMIN", "buttons/zoomin.svg", 33, 34, Kind::Button},
    Entry{"BTN_ZOOMOUT", "buttons/zoomout.svg", 33, 34, Kind::Button},
    Entry{"BTN_TOMASK", "buttons/tomask.svg", 58, 53, Kind::Button},
    Entry{"BTN_TOPHOTO", "buttons/tophoto.svg", 58, 53, Kind::Button},
    Entry{"BTN_CAMERA_ON", "buttons/camera_on.svg", 38, 34, Kind::Button},
    Entry{"BTN_CAMERA_SHOOT", "buttons/camera_shoot.svg", 38, 34, Kind::Button},
    Entry{"BTN_CAMERA_CONFIG", "buttons/camera_config.svg", 38, 34, Kind::Button},

    // Main page steps.
    Entry{"BTN_STEP1", "buttons/step1.svg", 56, 50, Kind::Button},
    Entry{"BTN_STEP2", "buttons/step2.svg", 56, 50, Kind::Button},
    Entry{"BTN_STEP3", "buttons/step3.svg", 56, 50, Kind::Button},
    Entry{"BTN_STEP4", "buttons/step4.svg", 56, 50, Kind::Button},

    // Browsers.
    Entry{"BTN_SCROLLUP", "buttons/scrollup.svg", 28, 27, Kind::Button},
    Entry{"BTN_SCROLLDOWN", "buttons/scrolldown.svg", 28, 27, Kind::Button},
    Entry{"SCROLLKNOB", "buttons/scrollknob.svg", 22, 21, Kind::Button},

    // Hole selectors and the current-hole pictures under them.
    Entry{"BTN_HOLE1", "buttons/hole1.svg", 26, 26, Kind::Button},
    Entry{"BTN_HOLE2", "buttons/hole2.svg", 26, 26, Kind::Button},
    Entry{"BTN_HOLE3", "buttons/hole3.svg", 26, 26, Kind::Button},
    Entry{"HOLE1_CURRENT", "buttons/hole1_current.svg", 26, 26, Kind::Button},
    Entry{"HOLE2_CURRENT", "buttons/hole2_current.svg", 26, 26, Kind::Button},
    Entry{"HOLE3_CURRENT", "buttons/hole3_current.svg", 26, 26, Kind::Button},

    // Edit page placement buttons.
    Entry{"BTN_ROTATE_CCW", "buttons/rotate_ccw.svg", 46, 42, Kind::Button, {15, 62}},
    Entry{"BTN_MOVE_UP", "buttons/move_up.svg", 46, 42, Kind::Button, {67, 62}},
    Entry{"BTN_ROTATE_CW", "buttons/rotate_cw.svg", 46, 42, Kind::Button, {119, 62}},
    Entry{"BTN_MOVE_LEFT", "buttons/move_left.svg", 46, 42, Kind::Button, {15, 110}},
    Entry{"BTN_MIRROR", "buttons/mirror.svg", 46, 42, Kind::Button, {67, 110}},
    Entry{"BTN_MOVE_RIGHT", "buttons/move_right.svg", 46, 42, Kind::Button, {119, 110}},
    Entry{"BTN_SHRINK", "buttons/shrink.svg", 46, 42, Kind::Button, {15, 158}},
    Entry{"BTN_MOVE_DOWN", "buttons/move_down.svg", 46, 42, Kind::Button, {67, 158}},
    Entry{"BTN_ENLARGE", "buttons/enlarge.svg", 46, 42, Kind::Button, {119, 158}},

    // Colour knobs of the slider panels and of the caption opacity tracks.
    Entry{"KNOB", "buttons/knob.svg", 11, 12, Kind::Button},

    // Text page.
    Entry{"BTN_BOLD", "buttons/bold.svg", 28, 26, Kind::Button},
    Entry{"BTN_BOLD_ON", "buttons/bold_on.svg", 28, 26, Kind::Button},
    Entry{"BTN_ITALIC", "buttons/italic.svg", 28, 26, Kind::Button},
    Entry{"BTN_ITALIC_ON", "buttons/italic_on.svg", 28, 26, Kind::Button},
    Entry{"BTN_FONT_BIGGER", "buttons/font_bigger.svg", 13, 14, Kind::Button},
    Entry{"BTN_FONT_SMALLER", "buttons/font_smaller.svg", 13, 14, Kind::Button},

    // Mask page tools and brush sizes.
    Entry{"BTN_TOOL_ADD", "buttons/tool_add.svg", 36, 34, Kind::Button, {12, 61}},
    Entry{"BTN_TOOL_SUBTRACT", "buttons/tool_subtract.svg", 36, 34, Kind::Button, {51, 61}},
    Entry{"BTN_TOOL_BRUSH", "buttons/tool_brush.svg", 36, 34, Kind::Button, {90, 61}},
    Entry{"BTN_TOOL_ERASE", "buttons/tool_erase.svg", 36, 34, Kind::Button, {129, 61}},
    Entry{"BTN_TOOL_BLUR", "buttons/tool_blur.svg", 36, 34, Kind::Button},
    Entry{"BTN_SIZE5", "buttons/size5.svg", 30, 30, Kind::Button, {18, 103}},
    Entry{"BTN_SIZE10", "buttons/size10.svg", 30, 30, Kind::Button, {56, 103}},
    Entry{"BTN_SIZE15", "buttons/size15.svg", 30, 30, Kind::Button, {94, 103}},
    Entry{"BTN_SIZE20", "buttons/size20.svg", 30, 30, Kind::Button, {132, 103}},

    // Cursors.
    Entry{"Cur_handopen", "cursors/handopen.svg", kCursorSize, kCursorSize, Kind::Cursor},
    Entry{"Cur_handclose", "cursors/handclose.svg", kCursorSize, kCursorSize, Kind::Cursor},
    Entry{"Cur_plus", "cursors/plus.svg", kCursorSize, kCursorSize, Kind::Cursor},
    Entry{"Cur_minus", "cursors/minus.svg", kCursorSize, kCursorSize, Kind::Cursor},
    Entry{"Cur_brush", "cursors/brush.svg", kCursorSize, kCursorSize, Kind::Cursor},
    Entry{"Cur_clear", "cursors/clear.svg", kCursorSize, kCursorSize, Kind::Cursor},
    Entry{"Cur_blur", "cursors/blur.svg", kCursorSize, kCursorSize, Kind::Cursor},
};

// Hot spots, in the same order as the cursors above.
struct HotSpot {
    std::string_view name;
    QPoint spot;
};
// cursorHotSpot() matches by name, so a cursor with no row here gets (-1, -1) whatever the order.
const std::array kHotSpots = {
    HotSpot{"Cur_handopen", {15, 15}},
    HotSpot{"Cur_handclose", {15, 16}},
    HotSpot{"Cur_plus", {9, 9}},
    HotSpot{"Cur_minus", {9, 9}},
    HotSpot{"Cur_brush", {5, 27}},
    HotSpot{"Cur_clear", {8, 24}},
    HotSpot{"Cur_blur", {6, 5}},
};
// clang-format on

const Entry* find(const QString& name)
{
    // Lookup is a case-sensitive linear scan over the Latin-1 bytes of the name. The first match
    // wins, so a later duplicate name would never be found.
    const QByteArray key = name.toLatin1();
    const std::string_view wanted(key.constData(), static_cast<size_t>(key.size()));
    for (const Entry& entry : kEntries) {
        if (entry.name == wanted)
            return &entry;
    }
    // Every public lookup turns this null into its own empty result: a null image, an invalid
    // size, false or nullopt.
    return nullptr;
}

QString toQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A function-local static is initialised once even when several threads make the first call
// together, so the resource block is registered at most once.
void ensureResourcesRegistered()
{
    // The SVG files live in this static library; make sure its resource
    // block is registered even when the linker dropped the automatic hook.
    static const bool registered = [] {
        registerSkinResources();
        return true;
    }();
    (void)registered;
}

// Above 1 the picture is drawn with that many pixels per designed pixel.
QImage render(const Entry& entry, qreal ratio = 1.0)
{
    ensureResourcesRegistered();
    // Example: "buttons/button.svg" becomes ":/pj/buttons/button.svg".
    QSvgRenderer renderer(QStringLiteral(":/pj/") + toQString(entry.file));
    // A missing or unreadable file yields a null image, which every caller checks before further
    // work.
    if (!renderer.isValid())
        return {};

    // Ratios of 1 or less draw at the designed size, so 0.5 still gives 67 x 26 for BUTTON. At
    // 1.5, BUTTON becomes ceil(100.5) x ceil(39) = 101 x 39 pixels.
    const bool scaled = ratio > 1.0;
    const int width = scaled ? int(std::ceil(entry.width * ratio)) : entry.width;
    const int height = scaled ? int(std::ceil(entry.height * ratio)) : entry.height;
    QImage image(width, height, QImage::Format_ARGB32);
    // Non-cursor pictures get a white base, so SVG areas left transparent come out white rather
    // than as transparent black.
    image.fill(entry.kind == Kind::Cursor ? Qt::transparent : Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The target box uses the unrounded product (100.5 x 39 in the example), so the ceiled image
    // size does not stretch the drawing.
    renderer.render(&painter, QRectF(0, 0, entry.width * (scaled ? ratio : 1.0), entry.height * (scaled ? ratio : 1.0)));
    painter.end();
    // With the ratio set, a painter shows the larger image at its designed size.
    if (scaled)
        image.setDevicePixelRatio(ratio);
    return image;
}

// Pictures deviceResolution() can draw again, by their cache key: the key
// changes with every change to a picture's pixels, so a picture drawn on
// since is never mistaken for its source.
struct DeviceDrawings {
    // Held for each read and insert of byKey. deviceResolution() copies the closure out and calls
    // it after releasing the lock.
    QMutex lock;
    // Keyed by QImage::cacheKey(). Inserting under an existing key replaces the earlier closure.
    QHash<qint64, std::function<QImage(qreal)>> byKey;
};

DeviceDrawings& deviceDrawings()
{
    // Built on first use and shared by all callers.
    static DeviceDrawings drawings;
    return drawings;
}

// Anti-aliasing leaves nearly black pixels along the outline. The hot look
// tells outline from face by brightness 0 versus at least 1, so a pixel of
// brightness 1 at the outline's edge would end the face scan there; snap
// every nearly black pixel to the outline's black.
void snapOutline(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        // Format_ARGB32 stores one 32-bit QRgb per pixel, so each scan line can be walked as a
        // QRgb array.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Example: (7, 7, 7) sums to 21 and becomes black, while (8, 8, 8) sums to 24 and is
            // kept.
            if (qRed(p) + qGreen(p) + qBlue(p) < 24)
                line[x] = qRgb(0, 0, 0);
        }
    }
}

void makeOpaque(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
}

// The window region reads exact colours, so the mask keeps two of them.
void makeTwoColour(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qGray(line[x]) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
}

}  // namespace

namespace {

// Opacity is forced first, then the kind's fix-up runs; pictures of kind Picture get only the
// opacity step. A null render stays null.
QImage drawSkinPicture(const Entry& entry, qreal ratio)
{
    QImage image = render(entry, ratio);
    if (image.isNull())
        return image;
    makeOpaque(image);
    if (entry.kind == Kind::Button)
        snapOutline(image);
    else if (entry.kind == Kind::Mask)
        makeTwoColour(image);
    return image;
}

}  // namespace

// Only this overload registers a redraw. The closure captures a pointer into the static table, so
// it stays usable for the whole run. Copies of the returned image share its cache key until their
// pixels change, so deviceResolution() still finds them.
QImage skinPicture(const QString& name)
{
    const Entry* entry = find(name);
    if (!entry || entry->kind == Kind::Cursor)
        return {};
    QImage image = drawSkinPicture(*entry, 1.0);
    if (!image.isNull()) {
        setDeviceDrawing(image, [entry](qreal ratio) { return drawSkinPicture(*entry, ratio); });
    }
    return image;
}

QImage skinPicture(const QString& name, qreal devicePixelRatio)
{
    const Entry* entry = find(name);
    if (!entry || entry->kind == Kind::Cursor)
        return {};
    // Ratios of 1 or less go through the registering overload. A higher-ratio image is returned
    // with no closure stored for its own key.
    if (devicePixelRatio <= 1.0)
        return skinPicture(name);
    return drawSkinPicture(*entry, devicePixelRatio);
}

// Returns `picture` itself when the ratio is 1 or less, the picture is null, no closure is stored
// for its key, or the closure draws a null image.
QImage deviceResolution(const QImage& picture, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0 || picture.isNull())
        return picture;
    std::function<QImage(qreal)> draw;
    {
        DeviceDrawings& drawings = deviceDrawings();
        QMutexLocker locker(&drawings.lock);
        // value() gives an empty std::function for an unknown key, which the next test catches.
        draw = drawings.byKey.value(picture.cacheKey());
    }
    if (!draw)
        return picture;
    // Called with the lock released: a closure that calls skinPicture() reaches
    // setDeviceDrawing(), which would otherwise block on this same non-recursive mutex.
    QImage drawn = draw(devicePixelRatio);
    return drawn.isNull() ? picture : drawn;
}

void setDeviceDrawing(const QImage& picture, std::function<QImage(qreal devicePixelRatio)> draw)
{
    // A null picture or an empty function is ignored, so a null image never gets a key entry.
    if (picture.isNull() || !draw)
        return;
    DeviceDrawings& drawings = deviceDrawings();
    QMutexLocker locker(&drawings.lock);
    drawings.byKey.insert(picture.cacheKey(), std::move(draw));
}

// The size comes from the table, not from drawing, so it is known even when the SVG fails to load.
QSize skinPictureSize(const QString& name)
{
    const Entry* entry = find(name);
    if (!entry || entry->kind == Kind::Cursor)
        return {};
    return {entry->width, entry->height};
}

// Names come in table order and include the mask and the button pictures.
QStringList skinPictureNames()
{
    QStringList names;
    for (const Entry& entry : kEntries) {
        if (entry.kind != Kind::Cursor)
            names << toQString(entry.name);
    }
    return names;
}

QStringList skinButtonNames()
{
    QStringList names;
    for (const Entry& entry : kEntries) {
        if (entry.kind == Kind::Button)
            names << toQString(entry.name);
    }
    return names;
}

bool isSkinButton(const QString& name)
{
    const Entry* entry = find(name);
    return entry && entry->kind == Kind::Button;
}

// Works for any kind of entry; only entries that were given a place return one.
std::optional<QPoint> skinPlace(const QString& name)
{
    const Entry* entry = find(name);
    if (!entry || entry->place.x() < 0)
        return std::nullopt;
    return entry->place;
}

QImage cursorPicture(const QString& name)
{
    return cursorPicture(name, 1.0);
}

// Cursors skip drawSkinPicture(), so they keep their transparency and get no outline or colour
// fix-up. Example: ratio 2 gives 64 x 64 with the ratio set on the image.
QImage cursorPicture(const QString& name, qreal devicePixelRatio)
{
    const Entry* entry = find(name);
    if (!entry || entry->kind != Kind::Cursor)
        return {};
    return render(*entry, devicePixelRatio);
}

// The hot spot is in designed pixels and is never scaled by a device pixel ratio.
QPoint cursorHotSpot(const QString& name)
{
    const QByteArray key = name.toLatin1();
    const std::string_view wanted(key.constData(), static_cast<size_t>(key.size()));
    for (const HotSpot& hotSpot : kHotSpots) {
        if (hotSpot.name == wanted)
            return hotSpot.spot;
    }
    return {-1, -1};
}

QStringList cursorNames()
{
    QStringList names;
    for (const Entry& entry : kEntries) {
        if (entry.kind == Kind::Cursor)
            names << toQString(entry.name);
    }
    return names;
}

}  // namespace pj
