#!/usr/bin/env bash
# Drives the real program under a virtual X display from step 1 to a saved
# picture: a template with one hole, a photo into it, a caption typed on the
# Text page, then "Save as" with a file name typed into the save dialog. The
# written file must have the template's pixel size, show the photo in the
# hole and the template elsewhere.
#
# Usage: xvfb_text_save_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert identify import
xvfb_need_built picjester picjester-pjt

xvfb_begin

# A program folder of our own with one template (900 x 600, red, hole 1 the
# box 300,150 .. 599,449) and one blue photo.
prog="$work/picjester"
box_scene_folder "$src" "$prog" "$work" xc:'#1E3CDC'

xvfb_start

start_program

template_and_photo_in_slot_1
page_click 81 345 1.5     # step 4: the Text page
page_click 89 352 0.5     # the caption text box
xdotool type --delay 60 "Hello"
sleep 0.8
shot "$work/text.png"
# Blue caption pixels (red and green under 16, blue from 240) on the canvas.
canvas_changed=$(convert "$work/text.png" -crop "528x327+$((wx + 47))+$((wy + 91))" -depth 8 txt:- 2>/dev/null \
  | awk '{print $3}' | grep -c '^#0[0-9A-F]0[0-9A-F]F')
page_click 49 445 1       # Text OK
shot "$work/main.png"
page_click 129 413 1      # Save as

out="$work/saved.jpg"
type_into_dialog "$out" "$work/dialog.png" && pass "Save as opens the save dialog" || fail "no save dialog"
for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.1; done
sleep 0.5

if [ -s "$out" ]; then
  pass "the picture was written"
  size=$(identify -format '%wx%h' "$out" 2>/dev/null)
  [ "$size" = "900x600" ] && pass "the picture has the template's size" || fail "the picture is $size, not 900x600"
  hole=$(pixel "$out" 450 300)
  outside=$(pixel "$out" 100 550)
  near "$hole" "#1E3CDC" && pass "the hole shows the photo ($hole)" || fail "the hole shows $hole"
  near "$outside" "#C81E28" && pass "outside the hole is the template ($outside)" || fail "outside shows $outside"
  # The caption: blue text near the captions' start place on the template.
  caption=$(convert "$out" -crop "400x200+200+220" -depth 8 txt:- 2>/dev/null | awk '{print $3}' \
    | grep -c '^#0[0-9A-F]0[0-9A-F]F')
  [ "${caption:-0}" -gt 30 ] && pass "the caption is in the picture" || fail "no caption pixels in the picture"
else
  fail "nothing was written to $out"; cat "$work/run.log"
fi
[ "${canvas_changed:-0}" -gt 30 ] && pass "the caption shows on the canvas while typing" \
  || fail "no caption on the canvas"

# Saving the picture alone does not save the composition, so closing asks.
close_discarding
await_program_end any

xvfb_finish "text and save"
