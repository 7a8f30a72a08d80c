# Shared pieces of the Xvfb checks: sourced, never run on its own.
#
# A check does
#   . "$(dirname "$0")/../../support/xvfb_lib.sh"
#   xvfb_require Xvfb xdotool convert   # exits 77 when a tool is missing
#   xvfb_begin                          # $work, cleanup on exit, fail/pass
#   xvfb_start                          # a private display in $DISPLAY
# and then uses program_windows, wait_window, wait_file, shot, pixel, area
# and near.
# The program it starts goes into app_pid so the cleanup ends it.
# XVFB_KEEP=1 keeps the scratch folder (screenshots, logs) of a passing run.

# Exits 77 (skipped) when one of the named tools is missing.
xvfb_require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"
      exit 77
    fi
  done
}

# A scratch folder in $work, removed on exit unless a check failed.
xvfb_begin() {
  work=$(mktemp -d)
  xvfb_pid=
  app_pid=
  failures=0
  keep_work=${XVFB_KEEP:-0}
  trap xvfb_cleanup EXIT
}

xvfb_cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  # A check may keep its screenshots elsewhere before the folder goes.
  if declare -F xvfb_on_exit >/dev/null; then xvfb_on_exit; fi
  if [ "${keep_work:-0}" = 1 ]; then echo "kept: $work"; else rm -rf "$work"; fi
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); keep_work=1; }
pass() { echo "ok: $*"; }

# Xvfb on the first free display number (Xvfb picks it, so parallel checks
# never collide); DISPLAY points at it afterwards. -noreset keeps the server
# as it is when a check's program closes and the next one starts.
# XVFB_SCREEN sets another screen (e.g. 2048x1536x24 for a window at scale 2).
xvfb_start() {
  # One Xvfb at a time looks for its display number: two probing at once can
  # take each other's socket, and a check's program then cannot connect.
  exec 4>"${TMPDIR:-/tmp}/picjester-xvfb-start.lock"
  flock -w 60 4 || true
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -br -noreset >"$work/xvfb.log" 2>&1 4>&- &
  xvfb_pid=$!
  exec 3>&-
  local _
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  flock -u 4; exec 4>&-
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  # The program's thumbnails go to the check's own cache, not the user's.
  export XDG_CACHE_HOME="$work/cache"
}

# One line "id x y width height" per visible window of the program.
program_windows() {
  local id X Y WIDTH HEIGHT
  for id in $(xdotool search --onlyvisible --classname '^picjester$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    echo "$id $X $Y $WIDTH $HEIGHT"
  done
}

# Waits up to ten seconds for a program window of the given WxH; prints
# "id x y".
wait_window() {
  local size=$1 line _
  for _ in $(seq 100); do
    line=$(program_windows | awk -v w="${size%x*}" -v h="${size#*x}" '$4 == w && $5 == h {print $1, $2, $3; exit}')
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until the file exists and is not empty.
wait_file() {
  local _
  for _ in $(seq "${2:-100}"); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# A program folder of the check's own at $2, copied from the built one at $1:
# empty MyTemplate and MyPhoto folders, no containers, and a settings file
# that lists just those two folders (English, not the first run).
bare_program_folder() {
  local src=$1 prog=$2
  mkdir -p "$prog"
  cp -r "$src"/. "$prog"/
  rm -rf "$prog/PhotoTemplates" "$prog/Mask" "$prog/Temp"
  mkdir -p "$prog/PhotoTemplates/MyTemplate" "$prog/PhotoTemplates/MyPhoto" "$prog/Mask" "$prog/Temp"
  cat >"$prog/config.ini" <<'INI'
[Options]
Language=1
IsFirst=0

[Template]
Count=1
Template1=MyTemplate

[Photo]
Template1=MyPhoto

[TemplateFiles]
Count=0

[SmallIndex]

[PhotoFiles]
Count=0
INI
}

shot() { import -window root "$1" 2>/dev/null; }
# #RRGGBB of one pixel of a picture file.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr a-f A-F; }
# A fingerprint of a rectangle x y w h of a picture file.
area() { convert "$1" -crop "$4x$5+$2+$3" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }

# Whether two #RRGGBB colours are within the tolerance (12) per channel.
near() {
  local a=$1 b=$2 tol=${3:-12} i
  for i in 1 3 5; do
    local x=$((16#${a:$i:2})) y=$((16#${b:$i:2}))
    [ $(( x > y ? x - y : y - x )) -le "$tol" ] || return 1
  done
}


# The one-template scene several checks share, in a program folder of its
# own: the template 900 x 600, red, hole 1 the box 300,150 .. 599,449, packed
# with picjester-pjt; and one 400 x 300 photo drawn by ImageMagick from
# PHOTO (e.g. xc:'#1E3CDC').
box_scene_folder() {
  local src=$1 prog=$2 scratch=$3 photo=$4
  bare_program_folder "$src" "$prog"
  convert -size 900x600 xc:'#C81E28' "$prog/PhotoTemplates/MyTemplate/scene.jpg"
  convert -size 900x600 xc:white -fill black -draw 'rectangle 300,150 599,449' -type TrueColor \
    "PNG24:$scratch/scene.msk1"
  "$src/picjester-pjt" pack "$prog/PhotoTemplates/MyTemplate/scene.pjt" "$scratch/scene.msk1" \
    || { echo "FAIL: could not pack the mask"; exit 1; }
  convert -size 400x300 "$photo" "$prog/PhotoTemplates/MyPhoto/photo.jpg"
}

# Any other program window than the main window and the splash (a dialog),
# leaving out the window ids listed in SKIP; prints its id. Waits up to
# DIALOG_TRIES tenths of a second (100 unless set).
wait_dialog() {
  local id
  for _ in $(seq "${DIALOG_TRIES:-100}"); do
    # Neither the window nor the splash, at scale 1 or 2.
    id=$(program_windows | awk -v skip="${1:-}" '!($4 % 800 == 0 && $5 == $4 * 3 / 4) \
      && !($4 % 529 == 0 && $5 == $4 * 331 / 529) && $4 > 200 && index(skip, $1) == 0 {print $1; exit}')
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# A click at page pixels (X, Y) of the page stack (596, 74 in the window),
# then a pause (0.8 s unless given).
page_click() { xdotool mousemove $((wx + 596 + $1)) $((wy + 74 + $2)) click 1; sleep "${3:-0.8}"; }

# Starts "$prog/picjester" (output in $work/run.log), clicks its splash away
# and waits for the main window. Sets app_pid, win, wx and wy; ends the check
# when either window does not come.
start_program() {
  "$prog/picjester" >"$work/run.log" 2>&1 &
  app_pid=$!
  await_main_window
}

# For a program a check started itself: clicks its splash away and waits for
# the main window; sets win, wx and wy. Ends the check, showing the program's
# log ($1, $work/run.log unless given), when either window does not come.
await_main_window() {
  local log=${1:-$work/run.log} splash main _ sx sy
  splash=$(wait_window 529x331) || { fail "no splash"; cat "$log"; exit 1; }
  read -r _ sx sy <<<"$splash"
  xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  main=$(wait_window 800x600) || { fail "no main window"; cat "$log"; exit 1; }
  read -r win wx wy <<<"$main"
  sleep 0.5
}

# Answers the question before unsaved work is lost with "Don't save"
# (Ctrl+D), when it comes.
answer_dont_save() {
  local dialog
  if dialog=$(wait_dialog); then
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    sleep 0.3
    xdotool key ctrl+d
    sleep 1
  fi
}

# The close button (at scale $1, 1 by default). A composition changed since
# it was last saved makes the program ask first; the check's work is not
# kept, so the question is answered "Don't save" (Ctrl+D).
close_discarding() {
  local s=${1:-1} _ dialog
  xdotool mousemove $((wx + 763 * s)) $((wy + 30 * s)) click 1
  for _ in $(seq 10); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.1; done
  if dialog=$(wait_dialog); then
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    sleep 0.3
    xdotool key ctrl+d
  fi
}

# Ends the check at once when the built program folder ($src) lacks one of
# the named programs (picjester, picjester-pjt, ...).
xvfb_need_built() {
  local name
  for name in "$@"; do
    [ -x "$src/$name" ] || { echo "FAIL: no $name at $src/$name"; exit 1; }
  done
}

# On exit, copies the check's screenshots to PJ_SHOT_DIR when that is set.
xvfb_keep_shots() {
  xvfb_on_exit() {
    if [ -n "${PJ_SHOT_DIR:-}" ]; then mkdir -p "$PJ_SHOT_DIR" && cp "$work"/*.png "$PJ_SHOT_DIR"/ 2>/dev/null; fi
  }
}

# From here on shot, pixel and area take a screenshot's name in $work
# ("shot photo" makes $work/photo.png) instead of a file path.
xvfb_named_shots() {
  shot() { import -window root "$work/$1.png" 2>/dev/null; }
  pixel() { convert "$work/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr a-f A-F; }
  area() { convert "$work/$1.png" -crop "$4x$5+$2+$3" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
}

# page_click with the shorter pause (0.6 s unless given) most page checks use.
click_page() { page_click "$1" "$2" "${3:-0.6}"; }
# A fingerprint of the canvas (528 x 327 at 47, 91 in the window) in the
# named screenshot (see xvfb_named_shots).
canvas() { area "$1" $((wx + 47)) $((wy + 91)) 528 327; }

# The one-hole stage several page checks share, in a program folder of its
# own at $2 (copied from $1; the mask drawn in $3): the template stage.png,
# 600 x 400 green, its hole the box 200,100 .. 399,299; and one 300 x 400
# photo running from red on the left to blue on the right.
stage_scene_folder() {
  local src=$1 prog=$2 scratch=$3
  bare_program_folder "$src" "$prog"
  local tpl="$prog/PhotoTemplates/MyTemplate/stage.png"
  convert -size 600x400 xc:'#3C8C50' "$tpl"
  convert -size 600x400 xc:white -fill black -draw 'rectangle 200,100 399,299' -type TrueColor "PNG24:$scratch/stage.msk1"
  "$src/picjester-pjt" pack "${tpl%.png}.pjt" "$scratch/stage.msk1" >/dev/null \
    || { echo "FAIL: could not pack the mask"; exit 1; }
  convert -size 300x400 gradient:red-blue -rotate 90 -type TrueColor "$prog/PhotoTemplates/MyPhoto/photo.png"
}

# The start the stage checks share: the scratch folder with screenshots kept,
# the stage program folder at $prog (from the built folder $1), the display,
# and named screenshots.
xvfb_stage_session() {
  xvfb_begin
  xvfb_keep_shots
  prog="$work/picjester"
  stage_scene_folder "$1" "$prog" "$work"
  xvfb_start
  xvfb_named_shots
}

# The face checks' start: skipped without python3-skimage's astronaut in
# $2; the scratch folder with screenshots kept; a bare program folder at
# $prog (from the built folder $1) holding the bundled template $3 (a path
# below the built folder) with its masks, which must be there.
xvfb_face_session() {
  local src=$1 samples=$2 bundled="$1/$3"
  xvfb_require Xvfb xdotool import convert
  [ -f "$samples/astronaut.png" ] || { echo "SKIP: python3-skimage is not installed (no $samples/astronaut.png)"; exit 77; }
  xvfb_need_built picjester
  [ -f "$bundled" ] && [ -f "${bundled%.jpg}.pjt" ] || { echo "FAIL: no bundled template at $bundled"; exit 1; }
  xvfb_begin
  xvfb_keep_shots
  prog="$work/picjester"
  bare_program_folder "$src" "$prog"
  cp "$bundled" "${bundled%.jpg}.pjt" "$prog/PhotoTemplates/MyTemplate/"
}

# Waits up to five seconds for the program to end once asked to close: a
# failure when it does not (the cleanup then ends it), or when it ends with
# another status than 0 unless "any" is given.
await_program_end() {
  local _ rc
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program did not end"
    return
  fi
  wait "$app_pid"; rc=$?
  app_pid=
  [ "${1:-}" = any ] || [ $rc = 0 ] || fail "the program ended with $rc"
}

# The check's last lines: the count of failed checks (exit 1), or that all
# the checks of "$1" passed.
xvfb_finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots and logs in $work"
    exit 1
  fi
  echo "all $1 checks passed"
}

# Steps 1 and 2 from the hub: the template in slot 1, OK; the photo in slot
# 1, OK; the hub shows again.
template_and_photo_in_slot_1() {
  page_click 80 82 1.5      # step 1
  page_click 87 131 1.5     # the template in slot 1
  page_click 49 445 1.5     # template OK
  page_click 80 170 1.5     # step 2
  page_click 87 131 1.5     # the photo in slot 1
  page_click 49 445 1       # photo OK
}

# Waits for the next dialog (a file dialog), types the path $1 over the name
# it proposes and accepts it with Return; with $2, "shot $2" first takes a
# screenshot of the dialog. Leaves the dialog's id in $dialog; returns 1
# when no dialog comes.
type_into_dialog() {
  dialog=$(wait_dialog) || return 1
  sleep 0.5
  [ -n "${2:-}" ] && shot "$2"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# Waits up to $2 tenths of a second (100 unless given) for a visible window
# titled exactly $1; prints its id.
wait_titled_window() {
  local id _
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
