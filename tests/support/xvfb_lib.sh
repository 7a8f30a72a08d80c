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
  local splash main _ sx sy
  "$prog/picjester" >"$work/run.log" 2>&1 &
  app_pid=$!
  splash=$(wait_window 529x331) || { fail "no splash"; cat "$work/run.log"; exit 1; }
  read -r _ sx sy <<<"$splash"
  xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  main=$(wait_window 800x600) || { fail "no main window"; cat "$work/run.log"; exit 1; }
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
