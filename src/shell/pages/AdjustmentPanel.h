#pragma once
// A slider panel of three colour knobs over tracks for brightness (top),
// contrast (middle) and saturation (bottom). The Edit page's panel adjusts
// the current hole's photo, the Mask page's the template picture; the panel
// only moves its knobs and says when the page should apply them.

#include "editing/ColorAdjustment.h"

#include <QRect>
#include <QWidget>

#include <array>

namespace pj {

class TMyImage;
struct ShellContext;

class AdjustmentPanel : public QWidget {
    Q_OBJECT
public:
    enum Track { Top = 0, Middle = 1, Bottom = 2 };

    // Designed names and places, in panel pixels.
    struct Layout {
        const char* panel;
        const char* picture;
        const char* line;
        std::array<const char*, 3> knobs;  // top, middle, bottom
        std::array<QPoint, 3> knobPlaces;
        std::array<const char*, 3> areas;
        std::array<QRect, 3> areaRects;
        // A release on the background picture applies the knobs too.
        bool backgroundApplies;
    };
    static const Layout kEditLayout;
    static const Layout kMaskLayout;

    AdjustmentPanel(ShellContext& context, QWidget* page, const Layout& layout, QPoint place);

    // Knob left edges: brightness top, contrast middle, saturation bottom.
    KnobLefts knobLefts() const;
    // Places the bottom, top and middle knob, in that order.
    void setKnobLefts(KnobLefts lefts);
    void centreKnobs();
    // The track line's width minus a knob's width: how far a knob travels.
    int travel() const;
    int trackLeft() const;

    TMyImage* knob(Track track) const { return knobs_[size_t(track)]; }
    QWidget* trackArea(Track track) const { return areas_[size_t(track)]; }
    QWidget* picture() const { return picture_; }

signals:
    // A knob, a track area or (on the Edit page) the background was
    // released: the page applies the three knobs.
    void released();

private:
    void knobPressed(Track track, QPoint at);
    void knobMoved(Track track, Qt::MouseButtons buttons, QPoint at);
    void areaReleased(Track track, QPoint at);

    QWidget* picture_ = nullptr;
    QWidget* line_ = nullptr;
    std::array<TMyImage*, 3> knobs_{};
    std::array<QWidget*, 3> areas_{};
    std::array<int, 3> gripX_{};
};

}  // namespace pj
