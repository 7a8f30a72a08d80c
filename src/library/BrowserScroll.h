#pragma once
// The scroll bar of a thumbnail browser as plain integer arithmetic: the
// offset of the entry in the first slot, the limit (entries - 2) and the
// knob's top, moved by the arrows, a knob drag and a click on the track.
// Divisions truncate toward zero. All positions are page pixels, except the
// pointer positions of the knob (knob pixels) and the track (track pixels).

namespace pj {

struct BrowserScrollGeometry {
    int upTop = 0;
    int upHeight = 0;
    int downTop = 0;
    int knobHeight = 0;
    int trackTop = 0;
    int trackWidth = 0;
    int trackHeight = 0;
};

class BrowserScroll {
public:
    explicit BrowserScroll(const BrowserScrollGeometry& geometry) : g_(geometry) { reset(0); }

    const BrowserScrollGeometry& geometry() const { return g_; }
    int offset() const { return offset_; }
    int limit() const { return limit_; }
    int knobTop() const { return knobTop_; }
    // The room the knob runs in: from below the up arrow to the down arrow.
    int span() const { return g_.downTop - (g_.upTop + g_.upHeight); }
    int topOfSpan() const { return g_.upTop + g_.upHeight; }

    // A fresh list of `entries`: offset 0, limit entries - 2, knob at the top.
    void reset(int entries);

    // The arrows. True when the slots are to be redrawn (the knob has moved
    // with them); the down arrow does nothing once the last entries show.
    bool up();
    bool down();

    // Knob drag: the press remembers where in the knob the pointer is; a move
    // with the button held takes the new top only while the knob stays
    // strictly between the arrows. True when the knob moved.
    void pressKnob(int yInKnob) { grabY_ = yInKnob; }
    bool moveKnob(int yInKnob);
    // Knob release: the offset from the knob's place. True when the slots are
    // to be redrawn (not when the offset came out beyond the limit).
    bool releaseKnob();

    // A click on the track: only inside it; centres the knob on the pointer
    // and then acts as a knob release. True when the slots are to be redrawn.
    bool clickTrack(int x, int y);

private:
    void placeKnobForOffset();

    BrowserScrollGeometry g_;
    int offset_ = 0;
    int limit_ = -2;
    int knobTop_ = 0;
    int grabY_ = 0;
};

}  // namespace pj
