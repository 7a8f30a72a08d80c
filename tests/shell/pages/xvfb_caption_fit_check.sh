#!/usr/bin/env bash
# Button captions in the real window fit their buttons in every language: the
# program is started in each of the five languages, the Temple page opened,
# and its small Open button ("Laden" in German, the longest) read off the
# screen: the caption is there, and the button's dark outline is whole on both
# sides, with no caption pixel over it.
#
# Usage: xvfb_caption_fit_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool import convert
xvfb_need_built picjester
xvfb_begin
prog="$work/picjester"
cp -r "$src" "$prog"
sed -i -e 's/^IsFirst=.*/IsFirst=0/' "$prog/config.ini"
xvfb_start

# The button's pixels as lines "x y brightness" (brightness 0..255), read
# from the screenshot in one go.
button_pixels() {
  convert "$1" -crop "32x21+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4 \5/p' |
    awk '{ print $1, $2, int(($3 + $4 + $5) / 3) }'
}

names=(English French German Italian Spanish)
for language in 1 2 3 4 5; do
  name=${names[$((language - 1))]}
  sed -i -e "s/^Language=.*/Language=$language/" "$prog/config.ini"
  "$prog/picjester" >"$work/run$language.log" 2>&1 &
  app_pid=$!
  splash=$(wait_window 529x331) || { fail "$name: no splash"; cat "$work/run$language.log"; exit 1; }
  read -r _ sx sy <<<"$splash"
  xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  main=$(wait_window 800x600) || { fail "$name: no main window"; exit 1; }
  read -r _ wx wy <<<"$main"
  sleep 0.5
  # "Select the template" opens the Temple page; the pointer then rests
  # away from the buttons so that none shows its lit look.
  xdotool mousemove $((wx + 596 + 80)) $((wy + 74 + 82)) click 1
  sleep 1
  xdotool mousemove $((wx + 300)) $((wy + 300))
  sleep 0.5
  shot "$work/$name.png"
  # The Open button: 32 x 21 at (130, 64) of the page, the page at (596, 74).
  bx=$((wx + 596 + 130)); by=$((wy + 74 + 64))
  convert "$work/$name.png" -crop "32x21+$bx+$by" +repage -scale 400% "$work/$name-open.png" 2>/dev/null
  button_pixels "$work/$name.png" "$bx" "$by" >"$work/$name-pixels.txt"
  # The outline columns 1 and 30 stay dark along the middle rows.
  bright_outline=$(awk '($1 == 1 || $1 == 30) && $2 >= 6 && $2 <= 14 && $3 > 60 { print $1 "," $2 "=" $3 }' \
                     "$work/$name-pixels.txt" | tr "\n" " ")
  [ -z "$bright_outline" ] && pass "$name: the Open button's outline is whole" \
    || fail "$name: the Open button's caption runs over its outline ($bright_outline; see $name-open.png)"
  light=$(awk '$1 >= 3 && $1 <= 28 && $2 >= 4 && $2 <= 16 && $3 >= 200' "$work/$name-pixels.txt" | wc -l)
  [ "$light" -ge 8 ] && pass "$name: the caption is on the button ($light light pixels)" \
    || fail "$name: no caption on the Open button"
  kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=
done
[ "$failures" -eq 0 ] || exit 1
