#!/usr/bin/env bash
# Drives the real program under a virtual X display: a group photo made at
# run time (three copies of python3-skimage's astronaut side by side, tinted
# red, green and blue from left to right) put into the middle hole of the
# bundled film strip, whose three holes rise from left to right. The photo
# page offers "A face in every hole"; its click gives each hole a face in
# reading order (left red, middle green, right blue), and one undo takes the
# whole of it back.
#
# Usage: xvfb_face_per_hole_check.sh <built program folder> <skimage data folder>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or python3-skimage is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
samples=${2:?skimage data folder}
xvfb_face_session "$src" "$samples" PhotoTemplates/Frames/film-strip.jpg
a="$samples/astronaut.png"
convert \( "$a" -channel G,B -evaluate multiply 0.4 +channel \) \
        \( "$a" -channel R,B -evaluate multiply 0.4 +channel \) \
        \( "$a" -channel R,G -evaluate multiply 0.4 +channel \) +append "$prog/PhotoTemplates/MyPhoto/group.png" \
  || { echo "FAIL: the group photo could not be made"; exit 1; }

# Each hole's box on the canvas, in hole order: left top width height.
mapfile -t boxes < <("$src/picjester-check" "$prog/PhotoTemplates/MyTemplate/film-strip.jpg" | awk '
  /^scale:/ { s = $2 }
  /^hole [123]:/ { gsub(",", ""); n = $2 + 0; r[n] = $6; b[n] = $8; l[n] = $10; t[n] = $12 }
  /^fit:/ { gsub(",", ""); fx = $3; fy = $5 }
  END { for (n = 1; n <= 3; n++) printf "%d %d %d %d\n", l[n] / s + fx, t[n] / s + fy, (r[n] - l[n] + 1) / s, (b[n] - t[n] + 1) / s }')
[ ${#boxes[@]} = 3 ] || { echo "FAIL: picjester-check gave no hole bounds"; exit 1; }

xvfb_start

xvfb_named_shots
# The channel (R, G or B) strongest in the middle half of hole $2 on screenshot $1.
tint() {
  local l t w h c r g b
  read -r l t w h <<<"${boxes[$(($2 - 1))]}"
  c=$(convert "$work/$1.png" -crop "$((w / 2))x$((h / 2))+$((wx + 47 + l + w / 4))+$((wy + 91 + t + h / 4))" \
        -scale 1x1\! -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1)
  r=$((16#${c:1:2})); g=$((16#${c:3:2})); b=$((16#${c:5:2}))
  if [ $r -gt $g ] && [ $r -gt $b ]; then echo R; elif [ $g -gt $b ]; then echo G; else echo B; fi
}
# The middle half of hole $2 on screenshot $1 (the holes' boxes overlap on the slant).
hole_area() {
  local l t w h
  read -r l t w h <<<"${boxes[$(($2 - 1))]}"
  area "$1" $((wx + 47 + l + w / 4)) $((wy + 91 + t + h / 4)) $((w / 2)) $((h / 2))
}

start_program

# Step 1: the film strip in slot 1, OK; step 2: hole 2, the group photo in slot 1.
click_page 80 82 1
click_page 88 131 1
click_page 49 445 1
click_page 80 170 1
click_page $((106 + 12)) $((16 + 12)) 0.6
shot empty
click_page 88 131 0.3
# The search runs in a worker; the first one also builds the detector.
sleep 3
shot one
[ "$(hole_area one 2)" != "$(hole_area empty 2)" ] && pass "the group photo went into hole 2" \
  || fail "hole 2 shows no photo"
[ "$(hole_area one 1)" = "$(hole_area empty 1)" ] && [ "$(hole_area one 3)" = "$(hole_area empty 3)" ] \
  && pass "holes 1 and 3 are still empty" || fail "another hole changed before the offer was taken"

# The offer, below OK and Cancel.
click_page $((16 + 73)) $((459 + 10)) 1.2
shot every
order="$(tint every 1)$(tint every 2)$(tint every 3)"
echo "tints of holes 1, 2, 3: $order"
[ "$order" = RGB ] && pass "each hole shows its own face, left to right" \
  || fail "the holes show the faces $order, not RGB"
[ "$(hole_area every 2)" != "$(hole_area one 2)" ] && pass "hole 2 now shows the middle face" \
  || fail "hole 2 still shows the largest face's fit"

# One undo takes it all back: holes 1 and 3 empty again, hole 2 as before.
xdotool key ctrl+z
sleep 1
shot undone
for h in 1 2 3; do
  [ "$(hole_area undone $h)" = "$(hole_area one $h)" ] && pass "undo puts hole $h back" \
    || fail "after undo hole $h differs from before the offer"
done

close_discarding
await_program_end

xvfb_finish "face-in-every-hole"
