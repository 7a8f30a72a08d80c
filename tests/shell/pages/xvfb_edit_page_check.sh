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
[ -x "$src/picjester" ] || { echo "FAIL: no program at $src/picjester"; exit 1; }
[ -x "$src/picjester-pjt" ] || { echo "FAIL: no container tool at $src/picjester-pjt"; exit 1; }

xvfb_begin
xvfb_on_exit() {
  if [ -n "${PJ_SHOT_DIR:-}" ]; then mkdir -p "$PJ_SHOT_DIR" && cp "$work"/*.png "$PJ_SHOT_DIR"/ 2>/dev/null; fi
}

# A program folder of our own: not a first run, English, one template
# folder holding one template with a hole in its middle, one photo.
prog="$work/picjester"
bare_program_folder "$src" "$prog"
tpl="$prog/PhotoTemplates/MyTemplate/stage.png"
convert -size 600x400 xc:'#3C8C50' "$tpl"
convert -size 600x400 xc:white -fill black -draw 'rectangle 200,100 399,299' -type TrueColor "PNG24:$work/stage.msk1"
"$src/picjester-pjt" pack "${tpl%.png}.pjt" "$work/stage.msk1" >/dev/null || { echo "FAIL: could not pack the mask"; exit 1; }
# Red on the left to blue on the right: mirrored and enlarged it looks
# different, and its middle is a strong purple.
convert -size 300x400 gradient:red-blue -rotate 90 -type TrueColor "$prog/PhotoTemplates/MyPhoto/photo.png"

xvfb_start

# Screenshots named in $work: these stand in for the shared file-path forms.
shot() { import -window root "$work/$1.png" 2>/dev/null; }
pixel() { convert "$work/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr a-f A-F; }
area() { convert "$work/$1.png" -crop "$4x$5+$2+$3" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
# Window coordinates of a page point (the page stack is at 596, 74).
click_page() { xdotool mousemove $((wx + 596 + $1)) $((wy + 74 + $2)) click 1; sleep "${3:-0.6}"; }
canvas() { area "$1" $((wx + 47)) $((wy + 91)) 528 327; }
# The canvas's middle: the middle of the template, inside its hole.
middle() { pixel "$1" $((wx + 47 + 264)) $((wy + 91 + 163)); }
spread() {  # largest difference between the channels of #RRGGBB
  local c=$1 r g b
  r=$((16#${c:1:2})); g=$((16#${c:3:2})); b=$((16#${c:5:2}))
  local hi=$r lo=$r
  for v in $g $b; do [ $v -gt $hi ] && hi=$v; [ $v -lt $lo ] && lo=$v; done
  echo $((hi - lo))
}

"$prog/picjester" >"$work/run.log" 2>&1 &
app_pid=$!
splash=$(wait_window 529x331) || { fail "no splash window"; cat "$work/run.log"; exit 1; }
read -r _ sx sy <<<"$splash"
xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
main=$(wait_window 800x600) || { fail "no main window"; cat "$work/run.log"; exit 1; }
read -r _ wx wy <<<"$main"
sleep 0.5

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
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end"; else wait "$app_pid"; rc=$?; app_pid=; [ $rc = 0 ] || fail "the program ended with $rc"; fi

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed; screenshots and logs in $work"
  exit 1
fi
echo "all Edit page checks passed"
