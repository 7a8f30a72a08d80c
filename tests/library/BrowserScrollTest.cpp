#include "library/BrowserScroll.h"

#include <gtest/gtest.h>

namespace pj {
namespace {

// The template browser's scroll bar: up arrow 28 x 27 at y 93, down arrow at
// y 401, knob 22 x 21, track 25 x 269 at y 126. The knob runs from 120 (just
// below the up arrow) in a span of 281.
const BrowserScrollGeometry kTemplateBar{93, 27, 401, 21, 126, 25, 269};

TEST(BrowserScroll, AFreshListStartsAtTheTop)
{
    BrowserScroll s(kTemplateBar);
    s.reset(5);
    EXPECT_EQ(s.offset(), 0);
    EXPECT_EQ(s.limit(), 3);
    EXPECT_EQ(s.knobTop(), 120);
    EXPECT_EQ(s.span(), 281);
}

TEST(BrowserScroll, FiveEntriesGoDownOnceAndThenNoFurther)
{
    BrowserScroll s(kTemplateBar);
    s.reset(5);
    EXPECT_TRUE(s.down());
    EXPECT_EQ(s.offset(), 1);  // entries 2 to 5 show
    EXPECT_EQ(s.knobTop(), 1 * 281 / 3 + 120);
    const int knob = s.knobTop();
    EXPECT_FALSE(s.down());  // nothing changes on screen
    EXPECT_EQ(s.offset(), 3);
    EXPECT_EQ(s.knobTop(), knob);
    // Up from there goes back to the top, where entries 1 to 4 show.
    EXPECT_TRUE(s.up());
    EXPECT_EQ(s.offset(), 0);
    EXPECT_EQ(s.knobTop(), 120);
}

TEST(BrowserScroll, UpStopsAtTheTop)
{
    BrowserScroll s(kTemplateBar);
    s.reset(10);
    EXPECT_TRUE(s.up());
    EXPECT_EQ(s.offset(), 0);
    EXPECT_EQ(s.knobTop(), 120);
}

TEST(BrowserScroll, DraggingTheKnobAllTheWayDownGivesOffsetTwoOfFive)
{
    BrowserScroll s(kTemplateBar);
    s.reset(5);
    s.pressKnob(10);
    // The pointer moves far below the bar: that step is refused, steps that
    // keep the knob strictly between the arrows are taken.
    EXPECT_FALSE(s.moveKnob(10 + 400));
    EXPECT_EQ(s.knobTop(), 120);
    for (int top = 121; top <= 379; ++top)
        ASSERT_TRUE(s.moveKnob(11)) << top;  // one pixel down each time
    EXPECT_EQ(s.knobTop(), 379);
    EXPECT_FALSE(s.moveKnob(11));  // 380 + 21 would touch the down arrow
    EXPECT_EQ(s.knobTop(), 379);
    EXPECT_TRUE(s.releaseKnob());
    EXPECT_EQ(s.offset(), 2);  // 3 * 259 / 281: entries 3 to 5 and one empty slot
}

TEST(BrowserScroll, TheKnobCannotReachTheTopOfItsSpanEither)
{
    BrowserScroll s(kTemplateBar);
    s.reset(5);
    s.pressKnob(10);
    ASSERT_TRUE(s.moveKnob(15));
    EXPECT_EQ(s.knobTop(), 125);
    EXPECT_FALSE(s.moveKnob(5));  // back to 120 is not strictly below the arrow
    // The pointer keeps its place in the knob, so each step is measured from it.
    EXPECT_TRUE(s.moveKnob(6));
    EXPECT_EQ(s.knobTop(), 121);
}

TEST(BrowserScroll, ReleaseBeyondTheLimitSnapsWithoutARedraw)
{
    BrowserScroll s(kTemplateBar);
    s.reset(1);  // limit -1
    EXPECT_FALSE(s.clickTrack(12, 260));
    EXPECT_EQ(s.offset(), -1);
}

TEST(BrowserScroll, TrackClicks)
{
    struct Case {
        const char* name;
        int entries, x, y;
        bool redraw;
        int offset, knobTop;
    };
    const Case cases[] = {
        {"middle of the track", 12, 12, 140, true, 10 * (126 + 140 - 10 - 120) / 281, 126 + 140 - 10},
        {"on the left edge", 12, 0, 140, false, 0, 120},
        {"on the right edge", 12, 25, 140, false, 0, 120},
        {"on the top edge", 12, 12, 0, false, 0, 120},
        {"on the bottom edge", 12, 12, 269, false, 0, 120},
        // The knob ends up above its room; a long list still starts at its first entry.
        {"just inside the top of a long list", 300, 12, 1, true, 0, 117},
        {"bottom of the track", 5, 12, 268, true, 3 * (126 + 268 - 10 - 120) / 281, 384},
    };
    for (const Case& c : cases) {
        BrowserScroll s(kTemplateBar);
        s.reset(c.entries);
        EXPECT_EQ(s.clickTrack(c.x, c.y), c.redraw) << c.name;
        EXPECT_EQ(s.offset(), c.offset) << c.name;
        EXPECT_EQ(s.knobTop(), c.knobTop) << c.name;
    }
}

TEST(BrowserScroll, TwoEntriesPutTheKnobAtTheTopInsteadOfDividingByZero)
{
    BrowserScroll s(kTemplateBar);
    s.reset(2);
    ASSERT_EQ(s.limit(), 0);
    EXPECT_TRUE(s.up());
    EXPECT_EQ(s.offset(), 0);
    EXPECT_EQ(s.knobTop(), 120);
    EXPECT_FALSE(s.down());
    EXPECT_TRUE(s.up());
    EXPECT_EQ(s.knobTop(), 120);
}

TEST(BrowserScroll, FewerEntriesThanTwoNeverScroll)
{
    for (int entries : {0, 1}) {
        BrowserScroll s(kTemplateBar);
        s.reset(entries);
        EXPECT_FALSE(s.down()) << entries;
        EXPECT_TRUE(s.up()) << entries;
        EXPECT_EQ(s.offset(), 0) << entries;
        EXPECT_EQ(s.knobTop(), 120) << entries;
    }
}

}  // namespace
}  // namespace pj
