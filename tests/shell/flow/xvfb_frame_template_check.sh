#!/usr/bin/env bash
# Drives the real program under a virtual X display: a transparent frame (a
# PNG whose two soft-edged photo areas, an ellipse and a rounded rectangle,
# are transparent; no mask container) is dragged from a stand-in file manager
# onto the template page. Its two holes show tinted on the canvas; OK keeps
# them in a mask container; a photo put in shows through the ellipse, the
# frame's colour stays around it.
#
# Usage: xvfb_frame_template_check.sh <built program folder> <drag source program>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
dragger=${2:?drag source}
xvfb_require Xvfb xdotool import convert
xvfb_need_built picjester
[ -x "$dragger" ] || { echo "FAIL: no drag source at $dragger"; exit 1; }

xvfb_begin
xvfb_keep_shots

prog="$work/picjester"
bare_program_folder "$src" "$prog"
# The frame, 900 x 600: purple (the mask's grey is its opacity), the ellipse about (220, 300) and the rounded
# rectangle 520,100 .. 820,500 transparent, their edges softened.
convert -size 900x600 xc:white -fill black -draw 'ellipse 220,300 150,220 0,360' \
  -draw 'roundrectangle 520,100 820,500 40,40' -blur 0x3 "$work/holes.png"
convert -size 900x600 xc:'#C828A0' "$work/holes.png" -alpha off -compose CopyOpacity -composite \
  "PNG32:$work/frame.png"
# The photo: plain blue-green, no face (the smart fit covers the hole).
convert -size 400x300 xc:'#1E8CDC' "$prog/PhotoTemplates/MyPhoto/photo.jpg"

xvfb_start

canvas_shot() { shot "$work/$1.png"; }
# Where the frame is fitted on the 528 x 327 canvas (at 47, 91 in the
# window), as picjester-check tells it; it also finds the frame's two holes.
check_out=$("$src/picjester-check" "$work/frame.png")
echo "$check_out" | grep -q 'masks: from the transparent areas (2 found, 2 holes)' \
  && pass "picjester-check finds the frame's two holes" || fail "picjester-check: $check_out"
read -r scale fit_x fit_y <<<"$(echo "$check_out" | awk '/^scale:/ { s = $2 } /^fit:/ { gsub(",", ""); x = $3; y = $5 }
  END { print s, x, y }')"
# Window coordinates of a frame pixel (tx, ty).
canvas_x() { awk -v t="$1" -v s="$scale" -v f="$fit_x" -v w="$wx" 'BEGIN { printf "%d", w + 47 + f + t / s }'; }
canvas_y() { awk -v t="$1" -v s="$scale" -v f="$fit_y" -v w="$wy" 'BEGIN { printf "%d", w + 91 + f + t / s }'; }
colour_at() { pixel "$work/$1.png" "$(canvas_x "$2")" "$(canvas_y "$3")"; }

start_program

page_click 80 82 1        # step 1: the template page
# The drag source sits top left, outside the window (placed at 100, 100).
"$dragger" "$work/frame.png" >"$work/drag.log" 2>&1 &
drag_pid=$!
source_win=$(wait_titled_window pj-drag-source) || { fail "the drag source did not show"; exit 1; }
xdotool windowmove --sync "$source_win" 0 0 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$source_win")"
# Pressed on the source, moved in steps onto the template page, released.
xdotool mousemove $((X + 60)) $((Y + 40))
sleep 0.3
xdotool mousedown 1
sleep 0.3
tx=$((wx + 596 + 100)); ty=$((wy + 74 + 300))
for i in $(seq 1 12); do
  xdotool mousemove $((X + 60 + (tx - X - 60) * i / 12)) $((Y + 40 + (ty - Y - 40) * i / 12))
  sleep 0.08
done
sleep 0.4
xdotool mouseup 1
for _ in $(seq 50); do kill -0 "$drag_pid" 2>/dev/null || break; sleep 0.1; done
kill "$drag_pid" 2>/dev/null
grep -q '^dropped' "$work/drag.log" && pass "the frame was dropped on the template page" \
  || fail "the drop was not taken ($(cat "$work/drag.log"))"
sleep 1.5
canvas_shot dropped

# The two holes tinted in their own colours over the (black) transparent
# areas; the frame itself in its purple.
frame=$(colour_at dropped 450 50)
hole1=$(colour_at dropped 220 300)
hole2=$(colour_at dropped 670 300)
echo "frame $frame, hole 1 $hole1, hole 2 $hole2"
near "$frame" '#C828A0' 16 && pass "the frame shows in its colour" || fail "the frame shows $frame"
if [ "$hole1" != "#000000" ] && [ "$hole2" != "#000000" ] && [ "$hole1" != "$hole2" ] \
  && ! near "$hole1" '#C828A0' 40 && ! near "$hole2" '#C828A0' 40; then
  pass "both transparent areas show as tinted holes, each its own tint"
else
  fail "the holes are not tinted on the canvas (hole 1 $hole1, hole 2 $hole2)"
fi

page_click 49 445 1.5     # template OK
containers=$(find "$prog/Mask" "$work" -maxdepth 1 -name '*.pjt' 2>/dev/null | head -n1)
[ -n "$containers" ] && pass "OK kept the holes in $(basename "$containers")" || fail "no mask container was written"

page_click 80 170 1.5     # step 2: the photo page, hole 1
page_click 88 131 2.5     # the photo into hole 1 (the smart fit follows from its worker)
canvas_shot photo
inside=$(colour_at photo 220 300)
edge=$(colour_at photo 220 100)
around=$(colour_at photo 450 50)
echo "photo page: hole 1 centre $inside, its top $edge, frame $around"
near "$inside" '#1E8CDC' 20 && pass "the photo shows in the ellipse" || fail "the ellipse shows $inside, not the photo"
near "$edge" '#1E8CDC' 20 && pass "the photo covers the ellipse up to its edge" \
  || fail "near the ellipse's top edge: $edge"
near "$around" '#C828A0' 16 && pass "the frame stays around it" || fail "the frame shows $around"

# The close button.
close_discarding
await_program_end

xvfb_finish "transparent frame"
