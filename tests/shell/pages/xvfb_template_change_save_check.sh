#!/usr/bin/env bash
# Drives the real program under a virtual X display: a photo and a caption
# placed on one template, then another template chosen (OK), then "Save as".
# The saved picture, scaled into the canvas's fit rectangle, must be the
# picture the canvas shows: the photo in the new template's hole and the
# caption at its place, in both.
#
# Usage: xvfb_template_change_save_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert identify import compare
[ -x "$src/picjester" ] || { echo "FAIL: no program at $src/picjester"; exit 1; }
[ -x "$src/picjester-pjt" ] || { echo "FAIL: no picjester-pjt at $src"; exit 1; }

xvfb_begin

# Template 1 (scene.jpg): 900 x 600, red, hole the box 300,150 .. 599,449.
# Template 2 (tall.jpg): 600 x 900, green, hole the box 100,450 .. 399,799.
# One photo in two blues, so that where it lies and how large shows.
prog="$work/picjester"
box_scene_folder "$src" "$prog" "$work" xc:'#1E3CDC'
convert -size 400x300 xc:'#1E3CDC' -fill '#A0C8FF' -draw 'rectangle 0,0 199,149' -draw 'rectangle 200,150 399,299' \
  "$prog/PhotoTemplates/MyPhoto/photo.jpg"
convert -size 600x900 xc:'#28A040' -fill '#F0E060' -draw 'rectangle 0,0 599,120' "$prog/PhotoTemplates/MyTemplate/tall.jpg"
convert -size 600x900 xc:white -fill black -draw 'rectangle 100,450 399,799' -type TrueColor "PNG24:$work/tall.msk1"
"$src/picjester-pjt" pack "$prog/PhotoTemplates/MyTemplate/tall.pjt" "$work/tall.msk1" \
  || { echo "FAIL: could not pack the second template's mask"; exit 1; }

xvfb_start

start_program

page_click 80 82 1.5      # step 1
page_click 87 131 1.5     # scene.jpg, slot 1
page_click 49 445 1.5     # template OK
page_click 80 170 1.5     # step 2
page_click 87 131 1.5     # the photo into hole 1
page_click 49 445 1       # photo OK
page_click 81 345 1.5     # step 4: the Text page
page_click 89 352 0.5     # the caption text box
xdotool type --delay 60 "Space Create"
sleep 0.5
page_click 49 445 1       # Text OK
shot "$work/first.png"
# Choosing another template asks about the unsaved composition: "Don't save".
page_click 80 82 1.5      # step 1 again
page_click 87 216 1.5     # tall.jpg, slot 2
answer_dont_save
page_click 49 445 1.5     # template OK
answer_dont_save
shot "$work/main.png"
page_click 129 413 1      # Save as

out="$work/saved.png"
if dialog=$(wait_dialog); then
  sleep 0.5
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$out"
  xdotool key Return
else
  fail "no save dialog"
fi
wait_file "$out" 100
sleep 0.5

if [ -s "$out" ]; then
  size=$(identify -format '%wx%h' "$out" 2>/dev/null)
  [ "$size" = "600x900" ] && pass "the picture has the new template's size" || fail "the picture is $size, not 600x900"
  # The canvas is at (47, 91) of the window; a 600 x 900 template fits into
  # its 528 x 327 as 600 / (900 / 327) = 218 wide, centred: x 155 .. 372.
  convert "$work/main.png" -crop "218x327+$((wx + 47 + 155))+$((wy + 91))" +repage "$work/canvas.png"
  convert "$out" -resize '218x327!' "$work/expected.png"
  # Both as averages over 6 x 6 pixel blocks: edges of the hole, the photo's
  # quarters and the glyphs differ by up to a pixel of placement between the
  # canvas and the scaled-down picture; a photo or caption elsewhere, of
  # another size or missing changes whole blocks by far more.
  convert "$work/canvas.png" -scale '16.667%' "$work/canvas-blocks.png"
  convert "$work/expected.png" -scale '16.667%' "$work/expected-blocks.png"
  peak=$(compare -metric PAE "$work/canvas-blocks.png" "$work/expected-blocks.png" null: 2>&1 \
    | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  if [ -n "$peak" ] && awk -v p="$peak" 'BEGIN { exit !(p <= 0.11) }'; then
    pass "the saved picture is the picture on the canvas (largest block difference $peak)"
  else
    fail "the saved picture differs from the canvas (largest block difference ${peak:-?}, 0.11 allowed)"
  fi
  # And what they agree on: the photo in the new hole, the caption shown.
  hole=$(pixel "$out" 150 700)
  near "$hole" "#1E3CDC" 40 || near "$hole" "#A0C8FF" 40 && pass "the new hole holds the photo ($hole)" \
    || fail "the new hole shows $hole"
  caption=$(convert "$out" -depth 8 txt:- 2>/dev/null | awk '{print $3}' | grep -c '^#0[0-9A-F]0[0-9A-F]F')
  [ "${caption:-0}" -gt 30 ] && pass "the caption is in the picture" || fail "no caption pixels in the picture"
else
  fail "nothing was written to $out"; cat "$work/run.log"
fi

close_discarding
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end"
app_pid=

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed; screenshots and logs in $work"
  exit 1
fi
echo "all template change and save checks passed"
