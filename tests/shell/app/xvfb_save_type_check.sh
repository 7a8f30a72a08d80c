#!/usr/bin/env bash
# "Save as" in the real program under a virtual X display: names typed into
# the save dialog with and without an extension, under whichever type the
# dialog shows. Every written file's extension must name its content, and
# its picture, fitted to the canvas, must be what the canvas shows.
#
#   1. JPEG shown, "first.gif" typed      -> first.gif holding GIF
#   2. GIF shown (kept), "film-gif" typed -> film-gif.gif holding GIF
#   3. GIF shown, "third.png" typed       -> third.png holding PNG
#   4. PNG shown (kept), "film-png" typed -> film-png.png holding PNG
#
# Usage: xvfb_save_type_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert identify import
xvfb_need_built picjester picjester-pjt

xvfb_begin
prog="$work/picjester"
box_scene_folder "$src" "$prog" "$work" xc:'#1E3CDC'
mkdir -p "$work/out"
xvfb_start

start_program

template_and_photo_in_slot_1
shot "$work/main.png"

# The canvas (528 x 327 at window 47, 91) shows the 900 x 600 template fitted:
# 490 x 327 from canvas x 19.
canvas_x=$((wx + 47 + 19)); canvas_y=$((wy + 91)); fit_w=490; fit_h=327

# Types `name` into the save dialog and accepts it.
save_typed() {
  local name=$1
  page_click 129 413 1    # Save as
  type_into_dialog "$work/out/$name" || { fail "no save dialog for $name"; return 1; }
  sleep 0.5
}

# The file written under `expected` holds `format` and the canvas's picture.
check_written() {
  local typed=$1 expected=$2 format=$3 file="$work/out/$2"
  if ! wait_file "$file" 100; then
    fail "\"$typed\" wrote no $expected (out: $(ls "$work/out" | tr '\n' ' '))"
    return 1
  fi
  sleep 0.5
  local content
  content=$(identify -format '%m' "$file" 2>/dev/null | head -c 4)
  [ "$content" = "$format" ] && pass "\"$typed\" wrote $expected holding $format" \
    || fail "\"$typed\" wrote $expected holding $content, not $format"
  local size
  size=$(identify -format '%wx%h' "$file[0]" 2>/dev/null)
  [ "$size" = 900x600 ] || fail "$expected is $size, not the template's 900x600"
  # The saved picture scaled to the canvas's fit rectangle against the
  # screenshot, at points in the hole, on its edge and outside it. The
  # tolerance allows for the canvas's own smoothing and for GIF's palette.
  convert "$file[0]" -resize "${fit_w}x${fit_h}!" "$work/fitted.png" 2>/dev/null
  local x y on_canvas in_file bad=0
  for xy in "245 163" "100 50" "400 300" "170 83" "330 240" "20 300"; do
    read -r x y <<<"$xy"
    on_canvas=$(pixel "$work/main.png" $((canvas_x + x)) $((canvas_y + y)))
    in_file=$(pixel "$work/fitted.png" "$x" "$y")
    near "$on_canvas" "$in_file" 24 || { bad=1; fail "$expected at canvas $x,$y: file $in_file, canvas $on_canvas"; }
  done
  [ $bad = 0 ] && pass "$expected shows what the canvas shows"
  [ -e "$work/out/$typed.jpg" ] && fail "a stray $typed.jpg was written"
  return 0
}

save_typed first.gif;  check_written first.gif first.gif GIF
save_typed film-gif;   check_written film-gif film-gif.gif GIF
save_typed third.png;  check_written third.png third.png PNG
save_typed film-png;   check_written film-png film-png.png PNG
ls "$work/out" | grep -qv -e '^first.gif$' -e '^film-gif.gif$' -e '^third.png$' -e '^film-png.png$' \
  && fail "other files were written: $(ls "$work/out" | tr '\n' ' ')"

# Only the picture was saved, not the composition: closing asks, answered Don't save.
close_discarding
await_program_end any

xvfb_finish "save type"
