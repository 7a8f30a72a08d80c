#!/usr/bin/env bash
# Drives the real program under a virtual X display with its synthetic
# camera (PICJESTER_CAMERA=synthetic:PICTURE): a real head and shoulders (the
# astronaut of Debian's python3-skimage, cut at run time) swaying across a
# grey room. On the Edit page the camera goes on; with Smart fit on the live
# picture follows her face in the hole. Enlarge pressed twice: from then on
# the user's zoom stays, frame after frame, while the frames keep coming and
# her face keeps moving. The face's size in the hole is measured in the
# screenshots as the count of skin-coloured pixels there.
#
# Usage: xvfb_webcam_follow_check.sh <built program folder> <skimage data folder>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or python3-skimage is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
samples=${2:?skimage data folder}
xvfb_require Xvfb xdotool import convert
[ -f "$samples/astronaut.png" ] || { echo "SKIP: python3-skimage is not installed (no $samples/astronaut.png)"; exit 77; }
xvfb_need_built picjester picjester-pjt

# The stage at half size: a 300 x 200 template, its hole the box 100,50 ..
# 199,149, shown as large as the usual 600 x 400 one (a zoom step counts in
# template pixels, so on a small template it shows more). A photo for hole 1 (the Edit page needs one); the live picture
# replaces it.
xvfb_begin
xvfb_keep_shots
prog="$work/picjester"
bare_program_folder "$src" "$prog"
convert -size 300x200 xc:'#3C8C50' "$prog/PhotoTemplates/MyTemplate/stage.png"
convert -size 300x200 xc:white -fill black -draw 'rectangle 100,50 199,149' -type TrueColor "PNG24:$work/stage.msk1"
"$src/picjester-pjt" pack "$prog/PhotoTemplates/MyTemplate/stage.pjt" "$work/stage.msk1" >/dev/null \
  || { echo "FAIL: could not pack the mask"; exit 1; }
convert -size 300x400 gradient:red-blue -rotate 90 -type TrueColor "$prog/PhotoTemplates/MyPhoto/photo.png"
xvfb_start
xvfb_named_shots
convert "$samples/astronaut.png" -crop 190x220+130+0 +repage "$work/head.png"
export PICJESTER_CAMERA="synthetic:$work/head.png"

# Her face's skin in the hole of a screenshot: light, red above green above
# blue, with blue enough to leave out her hair and little red enough to leave
# out the wall.
skin_count() {
  convert "$work/$1.png" -crop "150x150+$hole_x+$hole_y" +repage \
    -fx 'r > 0.7 && b > 0.45 && r - b > 0.15 && r > g && g > b ? 1 : 0' \
    -format '%[fx:round(mean * w * h)]' info: 2>/dev/null
}
# The column of the skin's middle, from the left of that square.
skin_middle() {
  convert "$work/$1.png" -crop "150x150+$hole_x+$hole_y" +repage \
    -fx 'r > 0.7 && b > 0.45 && r - b > 0.15 && r > g && g > b ? 1 : 0' -scale '150x1!' \
    -depth 16 txt:- 2>/dev/null | awk -F'[,:( ]+' 'NR > 1 { w += $3; s += $1 * $3 } END { if (w > 0) printf "%d", s / w; else print -1 }'
}

start_program
# The hole on the canvas: the template fills the canvas's height (scale
# 327 / 200), so the hole is 163 pixels wide about the canvas's middle; a
# 150-pixel square inside it.
hole_x=$((wx + 47 + 264 - 75)); hole_y=$((wy + 91 + 163 - 75))

# Steps 1 and 2: the template and the photo in slot 1; step 3.
template_and_photo_in_slot_1
click_page 80 258 1
shot edit

# The camera's power button (the webcam panel at 259, 473 in the window; the
# button at 17, 19 in it, 38 x 34).
xdotool mousemove $((wx + 259 + 17 + 19)) $((wy + 473 + 19 + 17)) click 1
# The first search builds the face detector; the follow then settles.
sleep 4
followed=()
for k in 1 2 3 4 5; do
  shot "follow$k"
  followed+=("$(skin_count "follow$k")")
  sleep 0.4
done
echo "skin pixels in the hole while the face is followed: ${followed[*]}"
[ "$(canvas edit)" != "$(canvas follow1)" ] && pass "the live picture replaces the photo in the hole" \
  || fail "the hole still shows the photo after the camera went on"
[ "$(canvas follow1)" != "$(canvas follow5)" ] && pass "the live picture moves" || fail "the live picture stands still"
most=0
for c in "${followed[@]}"; do [ "${c:-0}" -gt "$most" ] && most=$c; done
[ "$most" -gt 2000 ] && pass "her face shows in the hole" || fail "no face in the hole (at most $most skin pixels)"

# Enlarge (page 119, 158; 46 x 42), pressed twice.
click_page $((119 + 23)) $((158 + 21)) 0.4
click_page $((119 + 23)) $((158 + 21)) 0.4
enlarged=()
middles=()
for k in 1 2 3 4 5 6 7 8; do
  shot "enlarged$k"
  enlarged+=("$(skin_count "enlarged$k")")
  middles+=("$(skin_middle "enlarged$k")")
  sleep 0.4
done
echo "skin pixels in the hole after Enlarge twice: ${enlarged[*]}"
echo "middle column of the skin in the hole after Enlarge: ${middles[*]}"
kept=0
for c in "${enlarged[@]}"; do
  # Two zoom steps make the live picture some 6 % taller, her face some 12 %
  # larger; a zoom given back shows no more than the most before.
  [ "${c:-0}" -gt $((most * 106 / 100)) ] && kept=$((kept + 1))
done
[ "$kept" = "${#enlarged[@]}" ] && pass "the face stays larger than before Enlarge in every frame shot" \
  || fail "the face was larger than before Enlarge in only $kept of ${#enlarged[@]} shots"
[ "$(canvas enlarged1)" != "$(canvas enlarged8)" ] && pass "the frames keep coming after Enlarge" \
  || fail "the live picture stood still after Enlarge"
lo=1000; hi=-1
for m in "${middles[@]}"; do [ "$m" -ge 0 ] && { [ "$m" -lt "$lo" ] && lo=$m; [ "$m" -gt "$hi" ] && hi=$m; }; done
[ $((hi - lo)) -ge 4 ] && pass "her face moves in the hole while the zoom stays" \
  || fail "her face stood still in the hole after Enlarge (middle column $lo .. $hi)"

# "Take pictures!" (at 61, 19 in the panel): the camera goes off and the
# last frame stays, enlarged.
xdotool mousemove $((wx + 259 + 61 + 19)) $((wy + 473 + 19 + 17)) click 1
sleep 0.8
shot taken
taken=$(skin_count taken)
[ "${taken:-0}" -gt $((most * 106 / 100)) ] && pass "the picture taken keeps the zoom ($taken skin pixels)" \
  || fail "the picture taken shows $taken skin pixels, no more than before Enlarge"
sleep 1
shot later
[ "$(canvas taken)" = "$(canvas later)" ] && pass "after Take pictures the hole stands still" \
  || fail "the hole still changes after Take pictures"
close_discarding
await_program_end
xvfb_finish "webcam follow"
