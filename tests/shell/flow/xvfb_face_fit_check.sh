#!/usr/bin/env bash
# Drives the real program under a virtual X display: a real portrait (the
# astronaut of Debian's python3-skimage, copied in at run time) put into the
# bundled magazine cover lands with her face where "Smart fit" places it, in
# the cover's upper part; switched off in the options menu, the same photo
# gets the usual fit, which shows her suit there instead.
#
# Usage: xvfb_face_fit_check.sh <built program folder> <skimage data folder>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or python3-skimage is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
samples=${2:?skimage data folder}
xvfb_face_session "$src" "$samples" PhotoTemplates/MyTemplate/magazine-cover.jpg
cp "$samples/astronaut.png" "$prog/PhotoTemplates/MyPhoto/portrait.png"

# Where the face belongs on the canvas: on the cover hole's centre line,
# min(h / 2, face height) below its top, the face 55 % of h / a^1.5 tall for
# a hole a = h / w times as tall as wide.
read -r head_x head_y <<<"$("$src/picjester-check" "$prog/PhotoTemplates/MyTemplate/magazine-cover.jpg" | awk '
  /^scale:/ { s = $2 }
  /^hole 1:/ { gsub(",", ""); r = $6; b = $8; l = $10; t = $12 }
  /^fit:/ { gsub(",", ""); fx = $3; fy = $5 }
  END {
    w = (r - l + 1) / s; h = (b - t + 1) / s; a = h / w
    face = 0.55 * h / (a > 1 ? a ^ 1.5 : 1)
    printf "%d %d\n", l / s + fx + w / 2, t / s + fy + (face < h / 2 ? face : h / 2)
  }')"
[ -n "${head_y:-}" ] || { echo "FAIL: picjester-check gave no hole bounds"; exit 1; }
echo "where the face belongs on the canvas: $head_x,$head_y"

xvfb_start

xvfb_named_shots
# The mean colour of 15 x 15 canvas pixels about where the face belongs.
head_colour() {
  convert "$work/$1.png" -crop "15x15+$((wx + 47 + head_x - 7))+$((wy + 91 + head_y - 7))" -scale 1x1\! \
    -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr a-f A-F
}
# Skin: reddish and light, red above green above blue.
skin() {
  local c=$1 r g b
  r=$((16#${c:1:2})); g=$((16#${c:3:2})); b=$((16#${c:5:2}))
  [ $r -ge 150 ] && [ $r -gt $g ] && [ $g -gt $b ] && [ $((r - b)) -ge 35 ] && [ $((r - g)) -le 90 ]
}

start_program

# Step 1: the cover in slot 1, OK; step 2: the portrait in slot 1.
click_page 80 82 1
click_page 88 131 1
click_page 49 445 1
click_page 80 170 1
click_page 88 131 0.2
shot at-once
# The search runs in a worker; the first one also builds the detector.
sleep 2.5
shot faces
colour=$(head_colour faces)
echo "where the face belongs, Smart fit on: $colour"
skin "$colour" && pass "her face lands where it belongs on the cover" || fail "the face's place shows $colour, not a face"
[ "$(canvas at-once)" != "$(canvas faces)" ] && pass "the face fit follows the first fit" \
  || echo "note: the face fit was already there at the first screenshot"

# Options menu (the Options button at 68, 480), its entry above the last
# (the language list): "Smart fit".
xdotool mousemove $((wx + 68 + 12)) $((wy + 480 + 8)) click 1
sleep 0.8
xdotool key Up Up Return
sleep 0.6
grep -q '^NoFaceFit=1' "$prog/config.ini" && pass "switching Smart fit off is kept in config.ini" \
  || fail "config.ini does not hold NoFaceFit=1 after the switch"

# The same portrait again, now with the usual fit.
click_page 88 131 2.5
shot design
colour=$(head_colour design)
echo "the same place, Smart fit off: $colour"
skin "$colour" && fail "with Smart fit off the face's place still shows a face ($colour)" \
  || pass "with Smart fit off the usual fit puts something else there"
[ "$(canvas faces)" != "$(canvas design)" ] && pass "the two fits differ" || fail "both fits show the same canvas"

# The close button.
close_discarding
await_program_end

xvfb_finish "face fit"
