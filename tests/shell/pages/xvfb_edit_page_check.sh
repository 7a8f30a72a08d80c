#!/usr/bin/env bash
# Drives the real program under a virtual X display from step 1 to the Edit
# page and checks what a user sees there: Enlarge, Mirror and the colour
# knobs each change the canvas, a knob drag moves the knob, the saturation
# knob at its left end turns the photo grey, and Cancel returns to the hub
# with the picture kept.
#
# Usage: xvfb_edit_page_check.sh <built program folder>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool import convert
xvfb_need_built picjester picjester-pjt

# A program folder of our own: not a first run, English, one template
# folder holding one template with a hole in its middle, one photo. The
# photo runs from red on the left to blue on the right: mirrored and
# enlarged it looks different, and its middle is a strong purple.
xvfb_stage_session "$src"
# The canvas's middle: the middle of the template, inside its hole.
middle() { pixel "$1" $((wx + 47 + 264)) $((wy + 91 + 163)); }
spread() {  # largest difference between the channels of #RRGGBB
  local c=$1 r g b
  r=$((16#${c:1:2})); g=$((16#${c:3:2})); b=$((16#${c:5:2}))
  local hi=$r lo=$r
  for v in $g $b; do [ $v -gt $hi ] && hi=$v; [ $v -lt $lo ] && lo=$v; done
  echo $((hi - lo))
}

start_program

# Step 1, the template in slot 1, OK; step 2, the photo in slot 1, OK.
click_page 80 82 1
click_page 88 131 1
click_page 49 445 1
click_page 80 170 1
click_page 88 131 1
shot photo
click_page 49 445 1
shot hub
# Step 3.
click_page 80 258 1
shot edit
[ "$(canvas hub)" = "$(canvas edit)" ] && pass "step 3 shows the composite as the hub left it" \
  || echo "note: step 3 redrew the canvas differently from the hub"
purple=$(middle edit)
echo "middle of the hole on the Edit page: $purple"
[ "$(spread "$purple")" -gt 60 ] && pass "the photo shows in the hole" || fail "the hole shows $purple, not the photo"

# Enlarge (page 119, 158; 46 x 42), one press.
click_page $((119 + 23)) $((158 + 21))
shot enlarged
[ "$(canvas edit)" != "$(canvas enlarged)" ] && pass "Enlarge changes the canvas" || fail "Enlarge left the canvas as it was"

# Mirror (page 67, 110).
click_page $((67 + 23)) $((110 + 21))
shot mirrored
[ "$(canvas enlarged)" != "$(canvas mirrored)" ] && pass "Mirror changes the canvas" || fail "Mirror left the canvas as it was"

# The saturation knob (Bar6, bottom; panel at page 16, 340; knob at 76, 52)
# dragged to the left end of its track.
kx=$((wx + 596 + 16 + 76 + 5)); ky=$((wy + 74 + 340 + 52 + 6))
panel_before=$(area mirrored $((wx + 596 + 16)) $((wy + 74 + 340)) 149 77)
xdotool mousemove $kx $ky mousedown 1
for step in $(seq 1 12); do xdotool mousemove $((kx - 6 * step)) $ky; sleep 0.02; done
xdotool mouseup 1
sleep 0.6
shot grey
panel_after=$(area grey $((wx + 596 + 16)) $((wy + 74 + 340)) 149 77)
[ "$panel_before" != "$panel_after" ] && pass "the knob follows the drag" || fail "the knob did not move"
[ "$(canvas mirrored)" != "$(canvas grey)" ] && pass "releasing the knob changes the canvas" \
  || fail "the knob release left the canvas as it was"
grey=$(middle grey)
echo "middle of the hole after the saturation knob went left: $grey"
[ "$(spread "$grey")" -le 16 ] && pass "saturation at the left end makes the photo grey" \
  || fail "the hole shows $grey after the saturation knob went left"
outside=$(pixel grey $((wx + 47 + 30)) $((wy + 91 + 163)))
[ "$(pixel mirrored $((wx + 47 + 30)) $((wy + 91 + 163)))" = "$outside" ] && pass "the template around the hole keeps its colour" \
  || fail "the template outside the hole changed"

# Cancel (page 96, 432) returns to the hub and keeps the adjusted picture.
click_page $((96 + 33)) $((432 + 13))
shot back
[ "$(canvas back)" = "$(canvas grey)" ] && pass "Cancel keeps the adjusted picture" || fail "Cancel changed the canvas"
hub_step=$(area hub $((wx + 596 + 52)) $((wy + 74 + 57)) 56 50)
[ "$(area back $((wx + 596 + 52)) $((wy + 74 + 57)) 56 50)" = "$hub_step" ] && pass "Cancel shows the hub again" \
  || fail "the hub's step 1 button is not where it was"

# The close button.
close_discarding
await_program_end
xvfb_finish "Edit page"
