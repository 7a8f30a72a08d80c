#!/usr/bin/env bash
# Drives the real program under a virtual X display: a photo and a caption
# placed on one template, then another template chosen (OK), then "Save as".
# The saved picture, scaled into the canvas's fit rectangle, must be the
# picture the canvas shows: the photo in the new template's hole and the
# caption at its place, in both. On the way: choosing a template asks
# nothing (nothing is lost), the caption stays inside the new picture,
# Ctrl+Z brings back the first template's canvas exactly and Ctrl+Y the
# second's, and the composition saved and opened again shows what "Save as"
# wrote.
#
# With a folder of sample photographs (python3-skimage's) the photo is a
# portrait, so that the smart fit places it by its face before and after
# the change.
#
# Usage: xvfb_template_change_save_check.sh <built program folder> [sample photo folder]
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert identify import compare
xvfb_need_built picjester picjester-pjt

xvfb_begin

# Template 1 (scene.jpg): 900 x 600, red, hole the box 300,150 .. 599,449.
# Template 2 (tall.jpg): 600 x 900, green, hole the box 100,450 .. 399,799.
# One photo in two blues, so that where it lies and how large shows.
prog="$work/picjester"
box_scene_folder "$src" "$prog" "$work" xc:'#1E3CDC'
convert -size 400x300 xc:'#1E3CDC' -fill '#A0C8FF' -draw 'rectangle 0,0 199,149' -draw 'rectangle 200,150 399,299' \
  "$prog/PhotoTemplates/MyPhoto/photo.jpg"
portrait=
if [ -n "${2:-}" ] && [ -f "$2/astronaut.png" ]; then
  portrait=1
  convert "$2/astronaut.png" -quality 95 "$prog/PhotoTemplates/MyPhoto/photo.jpg"
fi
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
# Choosing another template loses nothing (Cancel and undo bring it back):
# no question comes.
page_click 80 82 1.5      # step 1 again
page_click 87 216 1.5     # tall.jpg, slot 2
DIALOG_TRIES=10 wait_dialog >/dev/null && { fail "a question came at a thumbnail click"; answer_dont_save; } \
  || pass "a thumbnail click asks nothing"
page_click 49 445 1.5     # template OK
shot "$work/main.png"
canvas_of() { convert "$1" -crop "528x327+$((wx + 47))+$((wy + 91))" +repage "$2"; }
canvas_of "$work/first.png" "$work/canvas-first.png"
canvas_of "$work/main.png" "$work/canvas-main.png"

# The template change is one undo step: Ctrl+Z shows the first template's
# canvas exactly, Ctrl+Y the second's.
xdotool key ctrl+z
sleep 1.5
shot "$work/undone.png"
canvas_of "$work/undone.png" "$work/canvas-undone.png"
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }
same "$work/canvas-undone.png" "$work/canvas-first.png" && pass "Ctrl+Z brings back the first template's canvas" \
  || fail "after Ctrl+Z the canvas is not the first template's"
xdotool key ctrl+y
sleep 1.5
shot "$work/redone.png"
canvas_of "$work/redone.png" "$work/canvas-redone.png"
same "$work/canvas-redone.png" "$work/canvas-main.png" && pass "Ctrl+Y brings back the second template's canvas" \
  || fail "after Ctrl+Y the canvas is not the second template's"

page_click 129 413 1      # Save as

out="$work/saved.png"
type_into_dialog "$out" || fail "no save dialog"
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
  if [ -n "$portrait" ]; then
    near "$hole" "#28A040" 40 && fail "the new hole shows the template ($hole)" || pass "the new hole holds the photo"
  else
    near "$hole" "#1E3CDC" 40 || near "$hole" "#A0C8FF" 40 && pass "the new hole holds the photo ($hole)" \
      || fail "the new hole shows $hole"
  fi
  caption=$(convert "$out" -depth 8 txt:- 2>/dev/null | awk '{print $3}' | grep -c '^#0[0-9A-F]0[0-9A-F]F')
  [ "${caption:-0}" -gt 30 ] && pass "the caption is in the picture" || fail "no caption pixels in the picture"
else
  fail "nothing was written to $out"; cat "$work/run.log"
fi

# Options, the sixth entry "Save composition...", then the seventh "Open
# composition..." with the same file: the canvas shows what "Save as" wrote.
menu_file() {
  local downs=$1 file=$2 dialog
  xdotool mousemove $((wx + 68 + 20)) $((wy + 480 + 10)) click 1
  sleep 0.8
  for _ in $(seq "$downs"); do xdotool key Down; done
  xdotool key Return
  if type_into_dialog "$file"; then
    sleep 1.5
  else
    fail "no file dialog for menu entry $downs"
  fi
}
pjc="$work/changed.pjc"
menu_file 6 "$pjc"
wait_file "$pjc" && pass "the composition was saved" || fail "no composition file"
menu_file 7 "$pjc"
DIALOG_TRIES=10 wait_dialog >/dev/null && fail "opening the saved composition asked or warned"
shot "$work/reopened.png"
if [ -s "$out" ]; then
  convert "$work/reopened.png" -crop "218x327+$((wx + 47 + 155))+$((wy + 91))" +repage "$work/canvas-reopened.png"
  convert "$work/canvas-reopened.png" -scale '16.667%' "$work/reopened-blocks.png"
  peak=$(compare -metric PAE "$work/reopened-blocks.png" "$work/expected-blocks.png" null: 2>&1 \
    | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  if [ -n "$peak" ] && awk -v p="$peak" 'BEGIN { exit !(p <= 0.11) }'; then
    pass "the reopened composition shows what Save as wrote (largest block difference $peak)"
  else
    fail "the reopened composition differs from Save as (largest block difference ${peak:-?}, 0.11 allowed)"
  fi
fi

close_discarding
await_program_end any

xvfb_finish "template change and save"
