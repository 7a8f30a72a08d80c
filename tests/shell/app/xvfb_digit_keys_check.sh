#!/usr/bin/env bash
# Drives the real program under a virtual X display to the Photo page and
# picks holes with the digit row's keys: Shift+2 and Shift+1 on a US layout
# (they type @ and !), then the unshifted keys of a French AZERTY layout
# (they type é and &). Each key must give the hole selector row the look of
# that hole's selection, compared on screenshots.
#
# Usage: xvfb_digit_keys_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool, setxkbmap or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool setxkbmap import convert
xvfb_need_built picjester

xvfb_begin

# A program folder of our own whose first template folder holds templates
# with holes, and no first run.
prog="$work/picjester"
cp -r "$src" "$prog"
sed -i -e 's/^IsFirst=.*/IsFirst=0/' -e 's/^Language=.*/Language=1/' \
  -e '/^\[Template\]/,/^\[/ s/^Template1=.*/Template1=Frames/' "$prog/config.ini"

xvfb_start
setxkbmap us || { echo "SKIP: no keyboard layouts on this display"; exit 77; }

start_program

px=$((wx + 596)); py=$((wy + 74))   # the page stack's origin on screen
# Page-relative centre of a control, clicked with a pause for the work it starts.
click_page() { xdotool mousemove $((px + $1)) $((py + $2)) click 1; sleep "${3:-1}"; }

click_page 80 82 2       # step 1, "Select the Template"
click_page 87 131 2      # the first thumbnail
click_page 49 445 1      # OK
click_page 80 170 2      # step 2, "Select the photos"
xdotool mousemove $((wx + 300)) $((wy + 500))   # away from the buttons' hot look
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 0.5

# The hole selector row, page (72, 16) to (165, 42).
row() { shot "$work/$1.png"; area "$work/$1.png" $((px + 72)) $((py + 16)) 93 26; }
key() { xdotool key --clearmodifiers "$1"; sleep 0.7; }

hole1=$(row start)
key shift+2
hole2=$(row us-shift2)
[ "$hole2" != "$hole1" ] && pass "Shift+2 (typing @) selects hole 2" || fail "Shift+2 changed nothing"
key shift+1
[ "$(row us-shift1)" = "$hole1" ] && pass "Shift+1 (typing !) selects hole 1 again" || fail "Shift+1 did not select hole 1"
key 3
hole3=$(row us-3)
[ "$hole3" != "$hole1" ] && [ "$hole3" != "$hole2" ] && pass "3 selects hole 3" || fail "3 did not select hole 3"

setxkbmap fr || { fail "no French layout"; exit 1; }
sleep 0.5
key eacute
[ "$(row fr-eacute)" = "$hole2" ] && pass "AZERTY key 2 (typing é) selects hole 2" || fail "é did not select hole 2"
key ampersand
[ "$(row fr-ampersand)" = "$hole1" ] && pass "AZERTY key 1 (typing &) selects hole 1" || fail "& did not select hole 1"
key KP_3
[ "$(row fr-keypad)" = "$hole1" ] && pass "the keypad's 3 selects nothing" || fail "the keypad's 3 changed the hole"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
