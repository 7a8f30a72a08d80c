#!/usr/bin/env bash
# Drives the real program under a virtual X display: four templates and a
# transparent frame in MyTemplate. Step 1, the browser scrolled down, the
# frame clicked in slot 4, the browser scrolled back up (slot 4 now shows
# the fourth template), OK. The frame's hole goes into the frame's own
# container and shows on the canvas; the fourth template's container stays
# byte for byte as it was, and that template still brings its own hole.
#
# Usage: xvfb_frame_scroll_check.sh <built program folder>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool import convert cmp
xvfb_need_built picjester

xvfb_begin
xvfb_keep_shots

prog="$work/picjester"
bare_program_folder "$src" "$prog"
tdir="$prog/PhotoTemplates/MyTemplate"
# a .. d: 900 x 600 in four colours, each with the box 300,150 .. 599,449 as its hole.
convert -size 900x600 xc:white -fill black -draw 'rectangle 300,150 599,449' -type TrueColor "PNG24:$work/box.png"
for t in a:'#C81E28' b:'#28A040' c:'#E0A020' d:'#7040C0'; do
  name=${t%%:*}
  convert -size 900x600 "xc:${t#*:}" "$tdir/$name.jpg"
  "$src/picjester-pjt" pack "$tdir/$name.pjt" "$work/box.png" >/dev/null \
    || { echo "FAIL: could not pack the mask of $name"; exit 1; }
done
cp "$tdir/d.pjt" "$work/d-before.pjt"
# e-frame: cream, one transparent window 100,100 .. 399,399, no container.
convert -size 900x600 xc:white -fill black -draw 'rectangle 100,100 399,399' "$work/window.png"
convert -size 900x600 xc:'#F0E6C8' "$work/window.png" -alpha off -compose CopyOpacity -composite \
  "PNG32:$tdir/e-frame.png"

xvfb_start
start_program

canvas_shot() { shot "$work/$1.png"; }
# Window coordinates of a pixel of a 900 x 600 template on the 528 x 327
# canvas (at 47, 91): scale 900 / 528, centred vertically.
tx() { awk -v t="$1" -v w="$wx" 'BEGIN { printf "%d", w + 47 + t * 528 / 900 }'; }
ty() { awk -v t="$1" -v w="$wy" 'BEGIN { printf "%d", w + 91 + (327 - 600 * 528 / 900) / 2 + t * 528 / 900 }'; }

page_click 80 82 1.5      # step 1: the template page
page_click 140 407 1.5    # the browser's down arrow: slots show b .. e-frame
page_click 87 387 2       # slot 4: the frame
canvas_shot frame
cream=$(pixel "$work/frame.png" "$(tx 700)" "$(ty 300)")
near "$cream" '#F0E6C8' 16 && pass "slot 4 loaded the frame" || fail "slot 4 shows $cream, not the frame"
page_click 139 99 1.5     # the up arrow: slot 4 shows d now
page_click 49 445 2       # template OK

frame_box=$(find "$prog" -name 'e-frame*.pjt' | head -n1)
others=$(find "$prog" -name '*.pjt' | grep -v -c -e '/[abcd]\.pjt$' -e 'e-frame')
[ -n "$frame_box" ] && [ -s "$frame_box" ] && pass "the frame's hole went into its own container ($(basename "$frame_box"))" \
  || fail "the frame got no container"
[ "$others" = 0 ] || fail "other containers were written: $(find "$prog" -name '*.pjt')"
cmp -s "$tdir/d.pjt" "$work/d-before.pjt" && pass "the fourth template's container is untouched" \
  || fail "the fourth template's container was changed"
if [ -n "$frame_box" ]; then
  "$src/picjester-check" "$tdir/e-frame.png" >"$work/check-frame.txt" 2>&1
  grep -q '^hole 1: found yes, right 399, bottom 399, left 100, top 100' "$work/check-frame.txt" \
    && pass "the frame's container holds the frame's window" || fail "the frame's container: $(cat "$work/check-frame.txt")"
fi
"$src/picjester-check" "$tdir/d.jpg" >"$work/check-d.txt" 2>&1
grep -q '^hole 1: found yes, right 599, bottom 449, left 300, top 150' "$work/check-d.txt" \
  && pass "the fourth template keeps its own hole" || fail "the fourth template: $(cat "$work/check-d.txt")"

# A photo into hole 1 shows in the frame's window, not in d's box.
convert -size 400x300 xc:'#1E8CDC' "$prog/PhotoTemplates/MyPhoto/photo.jpg"
page_click 80 170 1.5     # step 2
page_click 88 131 2.5     # the photo into hole 1
canvas_shot photo
inside=$(pixel "$work/photo.png" "$(tx 250)" "$(ty 250)")
outside=$(pixel "$work/photo.png" "$(tx 550)" "$(ty 300)")
near "$inside" '#1E8CDC' 24 && pass "the photo shows in the frame's window" || fail "the frame's window shows $inside"
near "$outside" '#F0E6C8' 16 && pass "the frame stays around it" || fail "beside the window: $outside"

close_discarding
await_program_end any
xvfb_finish "frame scroll"
