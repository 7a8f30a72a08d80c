#include "library/BrowserScroll.h"

namespace pj {

void BrowserScroll::reset(int entries)
{
    offset_ = 0;
    limit_ = entries - 2;
    knobTop_ = topOfSpan();
}

void BrowserScroll::placeKnobForOffset()
{
    // With exactly two entries the limit is 0 and the knob's place has no
    // meaning; it stays at the top of its room instead of dividing by zero.
    if (limit_ == 0) {
        knobTop_ = topOfSpan();
        return;
    }
    knobTop_ = offset_ * span() / limit_ + topOfSpan();
}

bool BrowserScroll::up()
{
    if (offset_ >= limit_)
        offset_ = limit_ - 2;
    offset_ -= 1;
    if (offset_ < 0)
        offset_ = 0;
    placeKnobForOffset();
    return true;
}

bool BrowserScroll::down()
{
    if (offset_ < limit_ - 2) {
        offset_ += 1;
        placeKnobForOffset();
        return true;
    }
    offset_ = limit_;
    return false;
}

bool BrowserScroll::moveKnob(int yInKnob)
{
    if (yInKnob == grabY_)
        return false;
    const int candidate = knobTop_ + (yInKnob - grabY_);
    if (candidate > topOfSpan() && candidate + g_.knobHeight < g_.downTop) {
        knobTop_ = candidate;
        return true;
    }
    return false;
}

bool BrowserScroll::releaseKnob()
{
    const int room = span();
    offset_ = room == 0 ? 0 : limit_ * (knobTop_ - g_.upTop - g_.upHeight) / room;
    // A track click near its top puts the knob above its room; a long list
    // would then start before its first entry and show empty slots first.
    if (offset_ < 0)
        offset_ = 0;
    if (offset_ > limit_) {
        offset_ = limit_;
        return false;
    }
    return true;
}

bool BrowserScroll::clickTrack(int x, int y)
{
    if (!(x > 0 && x < g_.trackWidth && y > 0 && y < g_.trackHeight))
        return false;
    knobTop_ = g_.trackTop + y - g_.knobHeight / 2;
    return releaseKnob();
}

}  // namespace pj
