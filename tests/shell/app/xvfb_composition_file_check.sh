#!/usr/bin/env bash
# Saves a composition from the real program through the options menu, ends
# the program, starts it again with the file on its command line, and checks
# that the canvas shows the same composite, then that picjester-render writes
# the picture from that file.
#
# Usage: xvfb_composition_file_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert identify import compare
xvfb_need_built picjester picjester-pjt
[ -x "$src/picjester-render" ] || { echo "FAIL: no picjester-render at $src"; exit 1; }

xvfb_begin

# One template (900 x 600, red, hole 1 the box 300,150 .. 599,449) and one
# photo with a gradient, so that a moved or lost photo shows.
prog="$work/picjester"
box_scene_folder "$src" "$prog" "$work" gradient:'#1E3CDC-#F0E020'

xvfb_start

# Starts the program with the given arguments, clicks the splash away and
# sets wx, wy to the main window's place.
start_program() {
  "$prog/picjester" "$@" >>"$work/run.log" 2>&1 &
  app_pid=$!
  local splash main
  if splash=$(wait_window 529x331); then
    read -r _ sx sy <<<"$splash"
    xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  else
    fail "no splash"; cat "$work/run.log"; exit 1
  fi
  main=$(wait_window 800x600) || { fail "no main window"; cat "$work/run.log"; exit 1; }
  read -r _ wx wy <<<"$main"
  sleep 1
}
close_program() {
  close_discarding
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end"
  app_pid=
}
canvas_of() { convert "$1" -crop "528x327+$((wx + 47))+$((wy + 91))" +repage "$2"; }

start_program
template_and_photo_in_slot_1
shot "$work/before.png"
canvas_of "$work/before.png" "$work/canvas-before.png"

# Options, then the menu's sixth entry: "Save composition..." (after Submit,
# Help, Demo, home page and About).
pjc="$work/mine.pjc"
xdotool mousemove $((wx + 68 + 20)) $((wy + 480 + 10)) click 1
sleep 0.8
shot "$work/menu.png"
xdotool key Down Down Down Down Down Down Return
type_into_dialog "$pjc" && pass "Save composition opens a file dialog" || fail "no file dialog"
wait_file "$pjc" && pass "the composition file was written" || fail "nothing written to $pjc"
sleep 0.5
close_program

start_program "$pjc"
shot "$work/after.png"
canvas_of "$work/after.png" "$work/canvas-after.png"
differing=$(compare -metric AE -fuzz 3% "$work/canvas-before.png" "$work/canvas-after.png" null: 2>&1 | cut -d' ' -f1)
if [ "${differing:-x}" = 0 ] || { [ "${differing:-x}" != x ] && [ "${differing%.*}" -lt 50 ] 2>/dev/null; }; then
  pass "the reopened canvas shows the composite ($differing pixels differ)"
else
  fail "the reopened canvas differs from the saved one in $differing pixels"
fi
hole=$(pixel "$work/canvas-after.png" 264 163)
near "$hole" "#C81E28" 40 && fail "the hole shows the template, not the photo ($hole)" || pass "the hole shows the photo ($hole)"
close_program

# Hostile files given to the window: a composition that is a link to
# /dev/zero, and one whose photo is a pipe. Each is refused or reported in a
# message box at once; the window neither hangs in open() nor runs out of
# memory, and stays usable.
mkfifo "$work/pipe.jpg"
sed -E 's#"path": "[^"]*photo[^"]*"#"path": "'"$work"'/pipe.jpg"#' "$pjc" >"$work/pipe-photo.pjc"
grep -q pipe.jpg "$work/pipe-photo.pjc" || fail "the photo path was not replaced in the copy"
ln -s /dev/zero "$work/zero.pjc"
for hostile in zero.pjc pipe-photo.pjc; do
  start_program "$work/$hostile"
  if box=$(wait_dialog); then
    sleep 0.5
    shot "$work/$hostile-message.png"
    pass "$hostile: the window says so in a message box"
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    sleep 0.5
  else
    fail "$hostile: no message box"
  fi
  kill -0 "$app_pid" 2>/dev/null && pass "$hostile: the window is still running" || fail "$hostile: the window ended"
  close_program
done
grep -q "bad_alloc" "$work/run.log" && fail "the window aborted: $(grep bad_alloc "$work/run.log")"

out="$work/rendered.png"
if "$src/picjester-render" "$pjc" -o "$out" 2>"$work/render.log"; then
  size=$(identify -format '%wx%h' "$out" 2>/dev/null)
  [ "$size" = "900x600" ] && pass "picjester-render writes the picture ($size)" || fail "rendered picture is $size"
  outside=$(pixel "$out" 100 550)
  near "$outside" "#C81E28" && pass "outside the hole is the template" || fail "outside shows $outside"
else
  fail "picjester-render failed: $(cat "$work/render.log")"
fi

xvfb_finish "composition file"
