#!/usr/bin/env bash
# Another process holding the settings' lock (a stopped instance, a stuck
# script) must not keep the window from coming: the first settings write
# waits a bounded time, the program says once that its changes are not saved
# this run, and goes on; config.ini stays as it was.
#
# Usage: xvfb_settings_held_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or flock is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool flock
xvfb_need_built picjester

xvfb_begin
prog="$work/picjester"
bare_program_folder "$src" "$prog"
# A first run writes IsFirst=0 while it starts.
sed -i 's/^IsFirst=.*/IsFirst=1/' "$prog/config.ini"
cp "$prog/config.ini" "$work/config.before"
xvfb_start

# This shell holds the lock; the program must not inherit the descriptor
# (it would share the lock then).
exec 5>"$prog/.config.ini.lock"
flock -x 5 || { echo "FAIL: could not take the lock"; exit 1; }

"$prog/picjester" >"$work/run.log" 2>&1 5>&- &
app_pid=$!
# The message comes within the bounded wait, before the splash.
if dialog=$(wait_dialog); then
  pass "a message says the settings are held"
  [ -n "$(command -v import)" ] && shot "$work/held.png"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  sleep 0.3
  xdotool key --window "$dialog" Return
else
  fail "no message while the settings are held"; cat "$work/run.log"
fi
if splash=$(wait_window 529x331); then
  read -r _ sx sy <<<"$splash"
  xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  if wait_window 800x600 >/dev/null; then
    pass "the window comes although the settings are held"
  else
    fail "no main window"; cat "$work/run.log"
  fi
else
  fail "no splash while the settings are held"; cat "$work/run.log"
fi
# No second message for the same cause (the first-run flag, the language).
sleep 1
if program_windows | awk '$4 > 200 && !($4 == 800 && $5 == 600) && !($4 == 529 && $5 == 331)' | grep -q .; then
  fail "a second message about the held settings"
fi
if cmp -s "$prog/config.ini" "$work/config.before"; then
  pass "config.ini is unchanged"
else
  fail "config.ini was written while another process held its lock"
fi
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
[ "$failures" -eq 0 ]
