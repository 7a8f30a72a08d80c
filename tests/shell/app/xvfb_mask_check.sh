#!/usr/bin/env bash
# The Mask page in the real program under a virtual X display: a bundled
# template's Mask page opened by a double-click on its thumbnail, a hole
# drawn with the add lasso, part of it taken away with the subtract lasso,
# a brush stroke, Smooth Edge, a zoom in and out, OK; then a new run picks
# the template again and shows the new hole.
#
# Usage: xvfb_mask_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool import convert
xvfb_need_built picjester

xvfb_begin

prog="$work/picjester"
cp -r "$src" "$prog"
sed -i -e 's/^IsFirst=.*/IsFirst=0/' -e 's/^Language=.*/Language=1/' "$prog/config.ini"
# The first template of the first folder, in name order.
templ=$(ls "$prog/PhotoTemplates/MyTemplate/"*.jpg | sort | head -n1)
container="${templ%.*}.pjt"
[ -f "$container" ] || { echo "FAIL: no bundled container beside $templ"; exit 1; }
cp "$container" "$work/original.pjt"

xvfb_start

# A pixel's #rrggbb as ImageMagick writes it (only compared with another).
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1; }

# Starts the program and clicks the splash away; sets wx, wy.
start_window() {
  "$prog/picjester" >"$work/run$1.log" 2>&1 &
  app_pid=$!
  local splash main
  splash=$(wait_window 529x331) || { fail "no splash (run $1)"; cat "$work/run$1.log"; exit 1; }
  read -r _ sx sy <<<"$splash"
  xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  main=$(wait_window 800x600) || { fail "no main window (run $1)"; exit 1; }
  read -r _ wx wy <<<"$main"
  sleep 0.5
}
click_at() { xdotool mousemove $((wx + $1)) $((wy + $2)); sleep 0.1; xdotool click 1; sleep "${3:-0.3}"; }
# A point of the canvas (canvas pixels) in window pixels: the canvas lies at (47, 91).
canvas_click() { click_at $((47 + $1)) $((91 + $2)) 0.15; }
page() { echo $((596 + $1)) $((74 + $2)); }

# Lasso box in canvas pixels, right of the canvas middle.
lx0=330; ly0=120; lx1=430; ly1=220

# ---- first run: draw and save ----
start_window 1
click_at $(page 80 82)           # step 1, "Select the Template"
click_at $(page 87 131) 1        # thumbnail 1: loads the template
shot "$work/template1.png"
before=$(pixel "$work/template1.png" $((wx + 47 + 350)) $((wy + 91 + 200)))
xdotool mousemove $((wx + 596 + 87)) $((wy + 74 + 131)); sleep 0.1
xdotool click --repeat 2 --delay 80 1   # double-click: the Mask page
sleep 1
shot "$work/mask_page.png"

# Add lasso: four corners, then a press on the start.
for p in "$lx0 $ly0" "$lx1 $ly0" "$lx1 $ly1" "$lx0 $ly1" "$((lx0 + 1)) $((ly0 + 1))"; do
  canvas_click $p
done
sleep 0.5
shot "$work/after_add.png"
added=$(pixel "$work/after_add.png" $((wx + 47 + 350)) $((wy + 91 + 200)))
[ "$added" != "$before" ] && pass "the add lasso tints the new hole ($before -> $added)" \
  || fail "the lasso area looks as before ($added)"

# Subtract lasso on the right part of the box.
click_at $(page 69 78)
for p in "400 100" "450 100" "450 240" "400 240" "401 101"; do canvas_click $p; done
sleep 0.5
shot "$work/after_subtract.png"
cut=$(pixel "$work/after_subtract.png" $((wx + 47 + 415)) $((wy + 91 + 170)))
kept=$(pixel "$work/after_subtract.png" $((wx + 47 + 350)) $((wy + 91 + 200)))
[ "$cut" != "$added" ] && [ "$kept" = "$added" ] && pass "the subtract lasso takes part of the hole away" \
  || fail "subtract: cut $cut, kept $kept, hole $added"

# Brush: a short stroke left of the box.
click_at $(page 108 78)
xdotool mousemove $((wx + 47 + 300)) $((wy + 91 + 150)); sleep 0.1
xdotool mousedown 1
for x in 305 310 315 320 325; do xdotool mousemove $((wx + 47 + x)) $((wy + 91 + 150)); sleep 0.05; done
xdotool mouseup 1
sleep 0.3
# Smooth Edge, then zoom in twice and out twice.
click_at $(page 90 157) 1
shot "$work/smoothed.png"
click_at 500 440 1
click_at 500 440 1
shot "$work/zoomed.png"
[ "$(area "$work/zoomed.png" $((wx + 47)) $((wy + 91)) 528 327)" != "$(area "$work/smoothed.png" $((wx + 47)) $((wy + 91)) 528 327)" ] \
  && pass "Zoom + brings the hole closer" || fail "the canvas did not change on Zoom +"
click_at 544 440 1
click_at 544 440 1
shot "$work/unzoomed.png"

click_at $(page 49 445) 2        # OK
shot "$work/after_ok.png"
cmp -s "$container" "$work/original.pjt" && fail "the container was not rewritten" \
  || pass "OK rewrites the template's container"
ls "${templ%.*}".msk* >/dev/null 2>&1 && fail "temporary mask files are left" || pass "no temporary mask files"
close_discarding
sleep 1

# ---- second run: the template keeps the new hole ----
start_window 2
click_at $(page 80 82)
click_at $(page 87 131) 1
click_at $(page 49 445) 1        # template OK
shot "$work/second.png"
again=$(pixel "$work/second.png" $((wx + 47 + 350)) $((wy + 91 + 200)))
[ "$again" != "$before" ] && pass "after a restart the template shows the drawn hole" \
  || fail "after a restart the lasso area shows $again as before"
close_discarding
sleep 1

[ "$failures" = 0 ] || { echo "$failures check(s) failed; screenshots in $work"; exit 1; }
echo "all mask checks passed"
