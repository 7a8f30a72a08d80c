#pragma once
// A horizontal slider knob: a skinned picture button that the left button
// drags sideways, kept between a fixed left limit and MaxPositions pixels
// right of where the knob was created.

#include "shell/controls/TMyImage.h"

namespace pj {

class TMybar : public TMyImage {
    Q_OBJECT
    Q_PROPERTY(int MaxPositions READ MaxPositions WRITE SetMaxPositions)
    Q_PROPERTY(int MinPositions READ MinPositions WRITE SetMinPositions)
    Q_PROPERTY(int Positions READ Positions WRITE SetPositions)

public:
    // The knob may not be dragged to a left edge at or below this.
    static constexpr int kLeftLimit = 10;

    explicit TMybar(QWidget* parent = nullptr);

    // Right limit of the knob's left edge (exclusive), relative to Origin.
    int MaxPositions() const { return maxPositions_; }
    void SetMaxPositions(int value) { maxPositions_ = value; }
    // Kept for the pages; the knob's own movement does not use them.
    int MinPositions() const { return minPositions_; }
    void SetMinPositions(int value) { minPositions_ = value; }
    int Positions() const { return positions_; }
    void SetPositions(int value) { positions_ = value; }

    // The knob's left edge when it was created.
    int Origin() const { return origin_; }
    // Left edge minus Origin after the last drag step.
    int Offset() const { return offset_; }
    bool Dragging() const { return dragging_; }
    // Where the left button went down, in knob pixels.
    int GripX() const { return gripX_; }

protected:
    // Left press, left release and pointer moves drive the drag and leave the
    // look alone; everything else behaves as for any picture button.
    bool event(QEvent* event) override;

private:
    int maxPositions_ = 110;
    int minPositions_ = 10;
    int positions_ = 50;
    int origin_ = 0;
    int offset_ = 1;
    bool dragging_ = false;
    int gripX_ = 0;
};

}  // namespace pj
