/*
 * Builds a fixed-size slider panel from a Layout: a skin picture filling the panel, an undrawn
 * line whose geometry bounds the knobs, three invisible track areas and three knob images, each
 * registered under its designed name. A knob drag shifts the knob by how far the pointer moved
 * from where it was gripped, kept on the line, and a release inside a track area jumps that knob
 * to the click. Knob releases, area releases and, when the layout allows it, background releases
 * all emit released. The page then reads knobLefts.
 */
#include "shell/pages/AdjustmentPanel.h"

#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/ShellContext.h"

#include <QMouseEvent>
#include <QPainter>

#include <functional>

namespace pj {

namespace {

// The panel's fixed size; the background picture is sized to the whole panel, so it catches
// releases anywhere not covered by an area or a knob.
constexpr QSize kPanelSize(149, 77);
constexpr QRect kLineRect(23, 8, 116, 1);

// The panel's skin picture; a release on it can apply the knobs.
class PanelPicture : public QWidget {
public:
    PanelPicture(QWidget* parent, bool appliesOnRelease, std::function<void()> onRelease)
        : QWidget(parent), picture_(skinPicture(QStringLiteral("SLIDERS"))), applies_(appliesOnRelease),
          onRelease_(std::move(onRelease))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, device_.forPainting(picture_, devicePixelRatioF()));
    }
    // Any mouse button's release counts. The Mask layout passes false here, so releases on its
    // background do nothing.
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (applies_)
            onRelease_();
    }

private:
    QImage picture_;
    DevicePicture device_;
    bool applies_;
    std::function<void()> onRelease_;
};

// An invisible click area over a track.
class TrackArea : public QWidget {
public:
    TrackArea(QWidget* parent, std::function<void(QPoint)> onRelease) : QWidget(parent), onRelease_(std::move(onRelease))
    {
    }

protected:
    // The point is in the area's own coordinates; areaReleased checks that it is still inside the
    // area.
    void mouseReleaseEvent(QMouseEvent* event) override { onRelease_(event->position().toPoint()); }

private:
    std::function<void(QPoint)> onRelease_;
};

}  // namespace

// The Edit panel: background releases apply the knobs too.
const AdjustmentPanel::Layout AdjustmentPanel::kEditLayout{
    "Panel6", "Image30", "Line2",
    {"Bar5", "Bar4", "Bar6"}, {QPoint(72, 10), QPoint(56, 32), QPoint(40, 52)},
    {"Image23", "Image24", "Image25"}, {QRect(24, 10, 113, 13), QRect(24, 30, 113, 16), QRect(26, 51, 113, 15)},
    true,
};

// The Mask panel: same picture and line, its own knob places and area rects, and background
// releases are ignored.
const AdjustmentPanel::Layout AdjustmentPanel::kMaskLayout{
    "Panel3", "Image29", "Line1",
    {"Bar2", "Bar1", "Bar3"}, {QPoint(64, 10), QPoint(72, 32), QPoint(48, 52)},
    {"Image31", "Image32", "Image33"}, {QRect(24, 9, 113, 14), QRect(24, 30, 113, 16), QRect(26, 51, 113, 15)},
    false,
};

AdjustmentPanel::AdjustmentPanel(ShellContext& context, QWidget* page, const Layout& layout, QPoint place)
    : QWidget(page)
{
    setGeometry(QRect(place, kPanelSize));
    context.controls.add(QString::fromLatin1(layout.panel), this);

    // The picture is a child of the panel, so the lambda's captured this is alive whenever it
    // runs.
    picture_ = new PanelPicture(this, layout.backgroundApplies, [this] { emit released(); });
    picture_->setGeometry(rect());
    context.controls.add(QString::fromLatin1(layout.picture), picture_);

    // The track line is not drawn (the picture shows the tracks); it gives
    // the knobs' geometry.
    line_ = new QWidget(this);
    line_->setGeometry(kLineRect);
    // The line only measures, so clicks pass through it to the areas and the picture.
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);
    context.controls.add(QString::fromLatin1(layout.line), line_);

    // Areas are made before knobs, and each knob is raised, so a knob over its area takes the
    // press.
    for (int i = 0; i < 3; ++i) {
        const auto track = Track(i);
        auto* area = new TrackArea(this, [this, track](QPoint at) { areaReleased(track, at); });
        area->setGeometry(layout.areaRects[size_t(i)]);
        context.controls.add(QString::fromLatin1(layout.areas[size_t(i)]), area);
        areas_[size_t(i)] = area;
    }
    for (int i = 0; i < 3; ++i) {
        const auto track = Track(i);
        auto* knob = new TMyImage(this);
        knob->SetNormalPicture(skinPicture(QStringLiteral("KNOB")));
        knob->move(layout.knobPlaces[size_t(i)]);
        knob->raise();
        context.controls.add(QString::fromLatin1(layout.knobs[size_t(i)]), knob);
        knobs_[size_t(i)] = knob;
        // Press stores the grip point, move drags while the left button is held, and release asks
        // the page to apply.
        connect(knob, &TMyImage::mouseDown, this,
                [this, track](Qt::MouseButton, Qt::KeyboardModifiers, QPoint at) { knobPressed(track, at); });
        connect(knob, &TMyImage::mouseMove, this,
                [this, track](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint at) {
                    knobMoved(track, buttons, at);
                });
        connect(knob, &TMyImage::mouseUp, this, [this] { emit released(); });
    }
}

int AdjustmentPanel::travel() const
{
    // Knob 0 stands for all three, which carry the same KNOB picture.
    return line_->width() - knobs_[0]->width();
}

int AdjustmentPanel::trackLeft() const
{
    return line_->x();
}

KnobLefts AdjustmentPanel::knobLefts() const
{
    return {knobs_[Top]->x(), knobs_[Middle]->x(), knobs_[Bottom]->x()};
}

void AdjustmentPanel::setKnobLefts(KnobLefts lefts)
{
    knobs_[Bottom]->move(lefts.saturation, knobs_[Bottom]->y());
    knobs_[Top]->move(lefts.brightness, knobs_[Top]->y());
    knobs_[Middle]->move(lefts.contrast, knobs_[Middle]->y());
}

void AdjustmentPanel::centreKnobs()
{
    // All three knobs get the same left, halfway along the travel.
    const int centre = CentredKnobLeft(line_->x(), line_->width(), knobs_[0]->width());
    setKnobLefts({centre, centre, centre});
}

void AdjustmentPanel::knobPressed(Track track, QPoint at)
{
    // gripX_ keeps, per track, where inside the knob the press landed.
    gripX_[size_t(track)] = at.x();
}

void AdjustmentPanel::knobMoved(Track track, Qt::MouseButtons buttons, QPoint at)
{
    if (!(buttons & Qt::LeftButton))
        return;
    TMyImage* knob = knobs_[size_t(track)];
    // With the knob at 50 and gripped at 5, a move reported at 9 gives left 54.
    const int left = knob->x() + (at.x() - gripX_[size_t(track)]);
    // The knob stays on the track line: left within 24..127 by design.
    if (line_->x() < left && left + knob->width() - line_->x() < line_->width())
        knob->move(left, knob->y());
}

void AdjustmentPanel::areaReleased(Track track, QPoint at)
{
    QWidget* area = areas_[size_t(track)];
    // Edges count as outside, so a press that is dragged off the area and released there is
    // ignored and nothing is emitted.
    if (!(at.x() > 0 && at.x() < area->width() && at.y() > 0 && at.y() < area->height()))
        return;
    // A click near a track's end may put the knob beyond the drag range.
    TMyImage* knob = knobs_[size_t(track)];
    // Centres the knob on the click. For the Edit top area at x 24, a click at 50 with a knob 10
    // wide gives left 69.
    knob->move(at.x() + area->x() - knob->width() / 2, knob->y());
    emit released();
}

}  // namespace pj
