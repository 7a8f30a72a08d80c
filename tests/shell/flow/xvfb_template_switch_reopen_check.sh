#!/usr/bin/env bash
# Drives the real program under a virtual X display with our own sample
# templates: a real portrait (the astronaut of Debian's python3-skimage)
# smart-fitted into the retro television, a caption, then the template
# switched three times (the space helmet, the love ovals frame, the
# television again, OK each time). "Save as" writes the picture and the
# composition is saved; the program is closed, started again and the
# composition opened. Each time the canvas, scaled, must be the picture
# "Save as" wrote: after the switches, and after reopening.
#
# Usage: xvfb_template_switch_reopen_check.sh <built program folder> <skimage data folder>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or python3-skimage is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
samples=${2:?skimage data folder}
xvfb_require Xvfb xdotool import convert compare identify
[ -f "$samples/astronaut.png" ] || { echo "SKIP: python3-skimage is not installed (no $samples/astronaut.png)"; exit 77; }
xvfb_need_built picjester

xvfb_begin
xvfb_keep_shots

prog="$work/picjester"
bare_program_folder "$src" "$prog"
# In the browser's order: slot 1 the helmet, 2 the ovals, 3 the television.
for t in Fun/astronaut MyTemplate/retro-tv Frames/love-ovals; do
  [ -f "$src/PhotoTemplates/$t.jpg" ] && [ -f "$src/PhotoTemplates/$t.pjt" ] \
    || { echo "FAIL: no bundled template $t"; exit 1; }
  cp "$src/PhotoTemplates/$t.jpg" "$src/PhotoTemplates/$t.pjt" "$prog/PhotoTemplates/MyTemplate/"
done
cp "$samples/astronaut.png" "$prog/PhotoTemplates/MyPhoto/portrait.png"

xvfb_start
start_program

choose_template() {
  page_click 80 82 1.5            # step 1
  page_click 87 "$1" 2            # the slot
  page_click 49 445 2             # template OK
}
choose_template 303               # the television
page_click 80 170 1.5             # step 2
page_click 88 131 3               # the portrait into hole 1 (its face search lands)
page_click 49 445 1.5             # photo OK
page_click 81 345 1.5             # step 4: the Text page
page_click 89 352 0.5             # the caption text box
xdotool type --delay 60 "Hello Space"
sleep 0.5
page_click 49 445 1.5             # Text OK
choose_template 131               # the helmet
choose_template 216               # the ovals
choose_template 303               # the television again

# A dialog's file name field: typed over, Return.
type_into_dialog() {
  local dialog
  if dialog=$(wait_dialog); then
    sleep 0.5
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 1.5
  else
    fail "no file dialog for $1"
  fi
}
# Options, entry $1 (6 "Save composition...", 7 "Open composition...").
menu_file() {
  xdotool mousemove $((wx + 68 + 20)) $((wy + 480 + 10)) click 1
  sleep 0.8
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  type_into_dialog "$2"
}

shot "$work/switched.png"
out="$work/saved.png"
page_click 129 413 1              # Save as
type_into_dialog "$out"
wait_file "$out" 100 || { fail "nothing was written to $out"; cat "$work/run.log"; exit 1; }
pjc="$work/switched.pjc"
menu_file 6 "$pjc"
wait_file "$pjc" && pass "the composition was saved" || fail "no composition file"

# The television's fit rectangle on the canvas (at 47, 91 in the window).
read -r fx fy fw fh <<<"$("$src/picjester-check" "$prog/PhotoTemplates/MyTemplate/retro-tv.jpg" \
  | awk '/^fit:/ { gsub(",", ""); print $3, $5, $7, $9 }')"
convert "$out" -resize "${fw}x${fh}!" -scale '16.667%' "$work/expected-blocks.png"
# Compares the canvas in a screenshot with the saved picture, both as
# averages over 6 x 6 pixel blocks. In agreement the mean difference is
# about 0.005 and the largest block's 0.12 (a small caption's glyphs); the
# whole canvas one pixel off already gives 0.012 and 0.14 or more, a photo
# a few pixels off far more.
agrees() {
  local shotfile=$1 what=$2 peak mean
  convert "$shotfile" -crop "${fw}x${fh}+$((wx + 47 + fx))+$((wy + 91 + fy))" +repage -scale '16.667%' \
    "${shotfile%.png}-blocks.png"
  peak=$(compare -metric PAE "${shotfile%.png}-blocks.png" "$work/expected-blocks.png" null: 2>&1 \
    | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  mean=$(compare -metric MAE "${shotfile%.png}-blocks.png" "$work/expected-blocks.png" null: 2>&1 \
    | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  if [ -n "$peak" ] && [ -n "$mean" ] && awk -v p="$peak" -v m="$mean" 'BEGIN { exit !(p <= 0.15 && m <= 0.01) }'; then
    pass "$what shows what Save as wrote (largest block difference $peak, mean $mean)"
  else
    fail "$what differs from Save as (largest block difference ${peak:-?}, mean ${mean:-?}; 0.15 and 0.01 allowed)"
  fi
}
agrees "$work/switched.png" "the canvas after three template switches"

# Closed (the composition is saved: nothing is asked), started again, opened.
close_discarding
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && { fail "the program did not end"; exit 1; }
app_pid=
start_program
menu_file 7 "$pjc"
DIALOG_TRIES=10 wait_dialog >/dev/null && fail "opening the saved composition asked or warned"
shot "$work/reopened.png"
agrees "$work/reopened.png" "the reopened composition"

close_discarding
await_program_end any
xvfb_finish "template switch and reopen"
