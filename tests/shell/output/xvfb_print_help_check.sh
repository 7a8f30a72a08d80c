#!/usr/bin/env bash
# The real program under a virtual X display, as far as the Main page's
# output buttons: F1 opens the help on the Main, Template and Photo pages
# (and says so when no browser can show it);
# after a template and a photo the Print button opens its menu at the
# button's top-right corner; "Print setup" shows Qt's print dialog titled
# "Print Setup", and cancelling it writes "Failure" on the standard output.
# The desktop's opener is replaced by a recording script in PATH.
#
# Usage: xvfb_print_help_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool
xvfb_need_built picjester

xvfb_begin

prog="$work/picjester"
cp -r "$src" "$prog"
sed -i -e 's/^IsFirst=.*/IsFirst=0/' -e 's/^Language=.*/Language=1/' "$prog/config.ini"

# The desktop's openers, recording what they are asked to open.
mkdir "$work/bin"
for opener in xdg-open xdg-email; do
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$opener" "$work/opened.log" > "$work/bin/$opener"
  chmod +x "$work/bin/$opener"
done
: > "$work/opened.log"

xvfb_start

# Waits until the log holds n lines.
wait_opened() {
  for _ in $(seq 50); do
    [ "$(wc -l < "$work/opened.log")" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }

(cd "$work" && PATH="$work/bin:$PATH" exec "$prog/picjester" >"$work/stdout.log" 2>"$work/stderr.log") &
app_pid=$!

splash=$(wait_window 529x331) || { echo "FAIL: no splash"; cat "$work/stderr.log"; exit 1; }
read -r _ sx sy <<<"$splash"
click $((sx + 40)) $((sy + 40)) 0.2
main=$(wait_window 800x600) || { echo "FAIL: no main window"; exit 1; }
read -r win wx wy <<<"$main"

# F1 on a page: the window gets the keyboard, the help page is handed on.
help_on() {
  local n=$1 page=$2
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key F1
  if wait_opened "$n" && sed -n "${n}p" "$work/opened.log" | grep -q "^xdg-open .*$prog/help/index.html\$"; then
    pass "F1 opens the help on the $page page"
  else
    fail "F1 on the $page page opened: $(sed -n "${n}p" "$work/opened.log")"
  fi
}

help_on 1 Main
# Step 1, the first template, OK.
click $((wx + 596 + 80)) $((wy + 74 + 82)) 2
help_on 2 Template
click $((wx + 683)) $((wy + 206)) 2
click $((wx + 642)) $((wy + 518)) 1.5
# Step 2, the first photo into hole 1, OK.
click $((wx + 676)) $((wy + 244)) 3
help_on 3 Photo
click $((wx + 683)) $((wy + 206)) 2
click $((wx + 642)) $((wy + 518)) 1.5

# The Print button (page 56, 440; 67 x 26) opens PopupMenu2 at its top-right.
click $((wx + 596 + 56 + 30)) $((wy + 74 + 440 + 13)) 1
menu=$(program_windows | awk -v w="$win" '$1 != w && $4 < 400 {print $2, $3; exit}')
expected="$((wx + 596 + 56 + 67)) $((wy + 74 + 440))"
if [ "$menu" = "$expected" ]; then
  pass "the print menu opens at the button's top-right corner"
else
  fail "the print menu is at '$menu', expected '$expected'"
fi
# Its second item is "Print setup" (a separator, "Print...", "Print setup").
read -r mx my <<<"$menu"
click $((mx + 40)) $((my + 32)) 1.5
if dialog=$(wait_titled_window 'Print Setup' 30); then
  pass "Print setup shows the print dialog"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key Escape
  sleep 1
  grep -qx 'Failure' "$work/stdout.log" && pass "cancelling it writes Failure" \
    || fail "no Failure line after the cancel: $(cat "$work/stdout.log")"
else
  fail "no Print Setup dialog"
fi

# No browser set up: xdg-open exits 3, as xdg-utils does when it finds no
# method; F1 then says so in a warning box instead of nothing.
printf '#!/bin/sh\necho "xdg-open $*" >> "%s"\necho "xdg-open: no method available for opening $1" >&2\nexit 3\n' \
  "$work/opened.log" > "$work/bin/xdg-open"
lines=$(wc -l < "$work/opened.log")
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key F1
wait_opened $((lines + 1)) || fail "F1 did not reach xdg-open"
if box=$(wait_dialog); then
  shot "$work/no-browser.png"
  title=$(xdotool getwindowname "$box" 2>/dev/null)
  [ "$title" = "Warning" ] && pass "a help page no browser can show is said in a warning box" \
    || fail "a box titled '$title' came"
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  sleep 1
else
  fail "no warning when xdg-open found no browser"
fi

# The close button ends the program (answering "Don't save" if it asks).
close_discarding
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the program is still running"
else
  wait "$app_pid"; rc=$?; app_pid=
  [ "$rc" = 0 ] && pass "the close button ends the program with 0" || fail "the program ended with $rc"
fi

[ $failures = 0 ] || { cat "$work/stderr.log"; exit 1; }
