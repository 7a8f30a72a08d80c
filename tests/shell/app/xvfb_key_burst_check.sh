#!/usr/bin/env bash
# Drives the real program under a virtual X display to the Edit page with a
# 24-megapixel photo in the hole and sends 300 placement keys at once: 150
# Home (enlarge) mixed with Page Down, Page Up and the arrows. The window must
# catch up within a few seconds (it once took half a minute and more), and
# the canvas it settles on must be the one the same keys give pressed one at
# a time, in a second run of the program.
#
# Usage: xvfb_key_burst_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert import
xvfb_need_built picjester picjester-pjt

xvfb_begin
prog="$work/picjester"
box_scene_folder "$src" "$prog" "$work" xc:'#1E3CDC'
# A camera-sized photo with marks that show any shift or turn.
convert -size 6000x4000 gradient:'#1E3CDC'-'#DCC81E' -fill white -draw 'rectangle 2700,1700 3300,2300' \
  -fill black -draw 'rectangle 2900,1500 3000,2500' -fill '#28B428' -draw 'circle 1500,1000 1500,1400' \
  -quality 90 "$prog/PhotoTemplates/MyPhoto/photo.jpg"
xvfb_start

# 150 Home, then a mix: the keys as one string for xdotool.
keys=$(printf 'Home %.0s' $(seq 150))
for _ in $(seq 25); do keys+="Next Left Up Home Prior Right "; done

# Starts the program and opens the Edit page with the photo in hole 1.
open_edit_page() {
  "$prog/picjester" >"$work/run-$1.log" 2>&1 &
  app_pid=$!
  await_main_window "$work/run-$1.log"
  page_click 80 82 1.5      # step 1
  page_click 87 131 1.5     # the template
  page_click 49 445 1.5     # OK
  page_click 80 170 1.5     # step 2
  page_click 87 131 3       # the photo into hole 1
  page_click 49 445 1.5     # OK
  page_click 80 258 1.5     # step 3, the Edit page
  xdotool mousemove $((wx + 300)) $((wy + 560))
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  sleep 0.5
}
canvas() { shot "$work/$1.png"; area "$work/$1.png" $((wx + 47)) $((wy + 91)) 528 327; }
close_program() { kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=; }

open_edit_page burst
before=$(canvas burst-start)
start=$(date +%s.%N)
# shellcheck disable=SC2086
xdotool key --delay 0 $keys
# Settled: two screenshots a quarter second apart show the same canvas.
last=$(canvas burst-0); settled=""
for i in $(seq 1 120); do
  sleep 0.25
  now=$(canvas "burst-$i")
  if [ "$now" = "$last" ] && [ "$now" != "$before" ]; then settled=$i; break; fi
  last=$now
done
took=$(echo "$(date +%s.%N) - $start" | bc)
burst=$now
if [ -n "$settled" ] && awk "BEGIN{exit !($took < 8)}"; then
  pass "300 keys sent at once were drawn within $took s"
else
  fail "the canvas had not settled $took s after 300 keys"
fi
close_program

open_edit_page single
# shellcheck disable=SC2086
xdotool key --delay 40 $keys
sleep 1.5
single=$(canvas single-end)
[ "$burst" = "$single" ] && pass "the burst ends on the canvas the same keys give one at a time" \
  || fail "the burst and the keys one at a time end on different canvases"
close_program

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed; screenshots and logs in $work"
  exit 1
fi
echo "all checks passed"
