#!/usr/bin/env bash
# Starts the real program under a virtual X display and checks the start and
# the end as a user sees them: the splash comes first, a click on it shows the
# shaped main window, the first run types the demo label (a later run does
# not), the close button ends the process with status 0 and the mask
# containers no list names are gone.
#
# Usage: xvfb_startup_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool
have_im=1
command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 || have_im=0
xvfb_need_built picjester

xvfb_begin

# A program folder of our own: a first run, English, one listed container.
prog="$work/picjester"
cp -r "$src" "$prog"
rm -f "$prog"/Mask/*.pjt
sed -i -e 's/^IsFirst=.*/IsFirst=1/' -e 's/^Language=.*/Language=1/' "$prog/config.ini"
sed -i '/^\[SmallIndex\]/a File1=listed.pjt' "$prog/config.ini"
echo pjt > "$prog/Mask/listed.pjt"
echo pjt > "$prog/Mask/stray.pjt"
grep -q '^File1=listed.pjt' "$prog/config.ini" || { echo "FAIL: could not list the container"; exit 1; }

# A display of its own with a black root, so that what lies outside the
# window's outline is known: the skin there is white.
xvfb_start

start_program() {
  "$prog/picjester" >"$work/run$1.log" 2>&1 &
  app_pid=$!
}
# Waits for the program to end; sets rc to its exit status (or "running").
# Not run in a subshell: only this shell can wait for its own child, and a
# subshell that forked before the program ended never learns its status.
wait_exit() {
  for _ in $(seq 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"; rc=$?; app_pid=; return
    fi
    sleep 0.1
  done
  rc=running
}

# ---- first run ----
start_program 1
if splash=$(wait_window 529x331); then
  pass "the splash shows"
else
  fail "no splash window"; cat "$work/run1.log"; exit 1
fi
sleep 0.5
if program_windows | awk '$4 == 800 && $5 == 600' | grep -q .; then
  fail "the main window shows before the splash is clicked"
else
  pass "the main window waits for the splash"
fi
read -r _ sx sy <<<"$splash"
[ $have_im = 1 ] && shot "$work/splash.png"
xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
if main=$(wait_window 800x600); then
  pass "a click on the splash shows the main window"
else
  fail "no main window after the splash click"; cat "$work/run1.log"; exit 1
fi
read -r _ wx wy <<<"$main"
if program_windows | awk '$4 == 529 && $5 == 331' | grep -q .; then
  fail "the splash is still shown"
fi
# Away from the label, so that the pointer does not light it.
xdotool mousemove $((wx + 300)) $((wy + 470))
sleep 0.6

# The demo label inside the canvas frame: window (46 + 416, 89 + 312), 105 x 13.
lx=$((wx + 462)); ly=$((wy + 401))
if [ $have_im = 1 ]; then
  shot "$work/main1.png"
  outside=$(pixel "$work/main1.png" $((wx + 2)) $((wy + 2)))
  bay=$(pixel "$work/main1.png" $((wx + 13)) $((wy + 69)))
  inside=$(pixel "$work/main1.png" $((wx + 300)) $((wy + 470)))
  echo "outside corner $outside, bay $bay, inside $inside"
  [ "$outside" = "#000000" ] && pass "outside the rounded corner is the root background" \
    || fail "outside the rounded corner shows $outside, not the black root"
  [ "$bay" = "#000000" ] && pass "the bay beside the title strip is cut away" || fail "the bay shows $bay"
  [ "$inside" = "#FFF1DA" ] && pass "inside the outline is the skin" || fail "inside the outline shows $inside"
  early=$(area "$work/main1.png" $lx $ly 105 13)
  sleep 2
  shot "$work/main2.png"
  later=$(area "$work/main2.png" $lx $ly 105 13)
  [ "$early" != "$later" ] && pass "the first run types the demo label" || fail "the demo label does not change"
  sleep 5   # the text and its blanks take under 6 s at 300 ms a character
  shot "$work/main3.png"
  typed=$(area "$work/main3.png" $lx $ly 105 13)
  sleep 1
  shot "$work/main4.png"
  [ "$typed" = "$(area "$work/main4.png" $lx $ly 105 13)" ] && pass "the typing ends" \
    || fail "the demo label is still changing"
else
  echo "note: ImageMagick missing, outline and label pixels not checked"
fi
grep -q '^IsFirst=0' "$prog/config.ini" && pass "the first-run flag is written back as 0" \
  || fail "IsFirst is not 0 after the first start"

# The close button: window (750 + 13, 17 + 13).
xdotool mousemove $((wx + 763)) $((wy + 30)) click 1
wait_exit
[ "$rc" = 0 ] && pass "the close button ends the program with 0" || fail "the program ended with $rc"
[ ! -e "$prog/Mask/stray.pjt" ] && pass "the unlisted container is pruned" || fail "Mask/stray.pjt is still there"
[ -e "$prog/Mask/listed.pjt" ] && pass "the listed container stays" || fail "Mask/listed.pjt was deleted"

# ---- second run: no first-run label ----
start_program 2
if splash=$(wait_window 529x331); then
  read -r _ sx sy <<<"$splash"
  xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  if main=$(wait_window 800x600); then
    read -r _ wx wy <<<"$main"
    lx=$((wx + 462)); ly=$((wy + 401))
    xdotool mousemove $((wx + 300)) $((wy + 470))
    if [ $have_im = 1 ]; then
      sleep 0.6
      shot "$work/second1.png"
      sleep 1.5
      shot "$work/second2.png"
      first=$(area "$work/second1.png" $lx $ly 105 13)
      [ "$first" = "$(area "$work/second2.png" $lx $ly 105 13)" ] && [ "$first" != "$typed" ] \
        && pass "a later run shows no demo label" || fail "the demo label shows on a later run"
    fi
    xdotool mousemove $((wx + 763)) $((wy + 30)) click 1
    wait_exit
    [ "$rc" = 0 ] || fail "the second run ended with $rc"
  else
    fail "no main window on the second run"
  fi
else
  fail "no splash on the second run"
fi

# ---- a damaged setting: its message, then the window without the splash ----
sed -i '/^\[Template\]/,/^\[/ s/^Count=.*/Count=abc/' "$prog/config.ini"
grep -q '^Count=abc' "$prog/config.ini" || fail "could not damage the template count"
start_program 3
box=
for _ in $(seq 100); do
  box=$(program_windows | awk '!($4 == 800 && $5 == 600) && !($4 == 529 && $5 == 331) {print $1; exit}')
  [ -n "$box" ] && break
  sleep 0.1
done
if [ -n "$box" ]; then
  pass "a damaged setting shows a message first"
  # There is no window manager: give the message the keyboard, then OK it.
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return 2>/dev/null
  if main=$(wait_window 800x600); then
    pass "the window still opens after the message"
    read -r _ wx wy <<<"$main"
    xdotool mousemove $((wx + 763)) $((wy + 30)) click 1
    wait_exit
    [ "$rc" = 0 ] || fail "the run with a damaged setting ended with $rc"
  else
    fail "no main window after the message"
  fi
else
  fail "no message for Count=abc"
fi

xvfb_finish "start-up"
