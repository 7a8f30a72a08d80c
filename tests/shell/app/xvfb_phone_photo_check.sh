#!/usr/bin/env bash
# Phone photos and wide-gamut colours in the real program under a virtual X
# display. The photo folder holds a JPEG in Adobe RGB (its sRGB colour
# #28AA3C; its stored numbers, read as sRGB, would be the washed-out
# #65A847) and a HEIC made by heif-enc (#1E3CDC):
#
#   1. the Photo page lists both, each thumbnail in its true colour;
#   2. the HEIC put into the hole shows its colour on the canvas;
#   3. the Adobe RGB photo put into the hole shows #28AA3C on the canvas,
#      and the picture saved as PNG has the canvas's colour there and says
#      it is sRGB.
#
# Usage: xvfb_phone_photo_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or heif-enc is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert identify import heif-enc
adobe=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc
srgb=/usr/share/color/icc/sRGB.icc
[ -r "$adobe" ] && [ -r "$srgb" ] || { echo "SKIP: icc-profiles-free is not installed"; exit 77; }
xvfb_need_built picjester

xvfb_begin
prog="$work/picjester"
box_scene_folder "$src" "$prog" "$work" xc:'#1E3CDC'
photos="$prog/PhotoTemplates/MyPhoto"
rm -f "$photos"/*
# The sRGB colour given the sRGB profile, then converted into Adobe RGB.
convert -size 400x300 xc:'#28AA3C' -profile "$srgb" -profile "$adobe" -quality 95 "$photos/wide.jpg"
# True colour: heif-enc 1.15 garbles a palette PNG's colours.
convert -size 400x300 xc:'#1E3CDC' -type TrueColor "PNG24:$work/phone.png"
heif-enc -q 90 -o "$photos/phone.heic" "$work/phone.png" >/dev/null 2>&1 \
  || { echo "FAIL: heif-enc could not write the HEIC"; exit 1; }
stored=$(pixel "$photos/wide.jpg" 200 150)
near "$stored" "#65A847" 6 || fail "the Adobe RGB photo stores $stored, not the washed-out #65A847"
mkdir -p "$work/out"
xvfb_start

start_program

page_click 80 82 1.5      # step 1
page_click 87 131 1.5     # the template in slot 1
page_click 49 445 1.5     # template OK
page_click 80 170 2.5     # step 2: the photos, wide.jpg in slot 1 and phone.heic in slot 2
shot "$work/photos.png"
slot1=$(pixel "$work/photos.png" $((wx + 596 + 87)) $((wy + 74 + 131)))
slot2=$(pixel "$work/photos.png" $((wx + 596 + 87)) $((wy + 74 + 216)))
near "$slot1" "#28AA3C" 12 && pass "the Adobe RGB photo's thumbnail is $slot1" \
  || fail "the Adobe RGB photo's thumbnail is $slot1, not #28AA3C"
near "$slot2" "#1E3CDC" 12 && pass "the HEIC is listed, its thumbnail $slot2" \
  || fail "slot 2 shows $slot2, not the HEIC's #1E3CDC"

# The canvas (528 x 327 at window 47, 91) shows the 900 x 600 template fitted:
# 490 x 327 from canvas x 19; the hole's centre is at 245, 163 of that.
hole_x=$((wx + 47 + 19 + 245)); hole_y=$((wy + 91 + 163))

page_click 87 216 1.5     # the HEIC
page_click 49 445 1.5     # photo OK
shot "$work/heic.png"
got=$(pixel "$work/heic.png" "$hole_x" "$hole_y")
near "$got" "#1E3CDC" 12 && pass "the HEIC shows in the hole ($got)" \
  || fail "the hole shows $got, not the HEIC's #1E3CDC"

page_click 80 170 2       # step 2 again
page_click 87 131 1.5     # the Adobe RGB photo
page_click 49 445 1.5     # photo OK
shot "$work/wide.png"
on_canvas=$(pixel "$work/wide.png" "$hole_x" "$hole_y")
near "$on_canvas" "#28AA3C" 8 && pass "the Adobe RGB photo shows #28AA3C on the canvas ($on_canvas)" \
  || fail "the canvas shows $on_canvas for the Adobe RGB photo, not #28AA3C"

page_click 129 413 1      # Save as
if ! type_into_dialog "$work/out/wide.png"; then
  fail "no save dialog"
else
  if wait_file "$work/out/wide.png" 100; then
    sleep 0.5
    in_file=$(pixel "$work/out/wide.png" 450 300)
    near "$in_file" "$on_canvas" 3 && near "$in_file" "#28AA3C" 4 \
      && pass "the saved picture has the canvas's colour ($in_file)" \
      || fail "the saved picture has $in_file in the hole; the canvas $on_canvas"
    identify -verbose "$work/out/wide.png" 2>/dev/null | grep -q -i -e 'sRGB' -e 'icc' \
      && pass "the saved picture says sRGB" || fail "the saved picture carries no sRGB tag"
  else
    fail "Save as wrote no wide.png (out: $(ls "$work/out" | tr '\n' ' '))"
  fi
fi

close_discarding
await_program_end any

xvfb_finish "phone photo"
