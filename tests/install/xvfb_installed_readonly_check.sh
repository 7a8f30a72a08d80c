#!/usr/bin/env bash
# Installs the build into a scratch prefix, takes every write permission off
# the installed program folder (chmod -R a-w, as an installation under /usr is
# for a user) and runs the installed program once through the launcher link
# under a virtual display: click the splash, see the window, close it. The
# settings must come from the user's folders (config.ini copied from the
# installed default into XDG_CONFIG_HOME, the first-run flag written there),
# the scratch and mask folders must be made in XDG_CACHE_HOME and
# XDG_DATA_HOME, and nothing in the program folder may change.
#
# The program counts a folder without any write permission as not writable
# even for root, so the check holds when the tests run as root too.
#
# Usage: xvfb_installed_readonly_check.sh <build folder>
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
. "$(dirname "$0")/../support/xvfb_lib.sh"

build=${1:?build folder}
xvfb_require Xvfb xdotool
xvfb_begin

prefix="$work/prefix"
prog="$prefix/lib/picjester"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; echo "FAIL: install"; exit 1; }
chmod -R a-w "$prog"
# Let the scratch folder go afterwards.
xvfb_on_exit() { chmod -R u+w "$prog" 2>/dev/null; }
listing() { (cd "$prog" && find . -printf '%p %y %s %T@ %m\n' | sort); }
listing >"$work/before.txt"

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/xdg/config" XDG_DATA_HOME="$work/xdg/data" XDG_CACHE_HOME="$work/xdg/cache"
mkdir -p "$HOME"
user_config="$XDG_CONFIG_HOME/Picjester/config.ini"

xvfb_start
"$prefix/bin/picjester" >"$work/run.log" 2>&1 &
app_pid=$!

if splash=$(wait_window 529x331); then
  pass "the installed program starts and shows its splash"
else
  fail "no splash from the installed program"; cat "$work/run.log"; exit 1
fi
read -r _ sx sy <<<"$splash"
xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
if main=$(wait_window 800x600); then
  pass "the main window opens"
else
  fail "no main window"; cat "$work/run.log"; exit 1
fi
read -r _ wx wy <<<"$main"
sleep 0.5
command -v import >/dev/null 2>&1 && shot "$work/installed.png"

if [ -f "$user_config" ]; then
  pass "config.ini is in the user's configuration folder"
else
  fail "no config.ini under $XDG_CONFIG_HOME"
fi
grep -q '^IsFirst=0' "$user_config" 2>/dev/null && pass "the first-run flag was written there" \
  || fail "the user's config.ini does not hold IsFirst=0"
grep -q '^Template2=Fun' "$user_config" 2>/dev/null && pass "it started as a copy of the installed default" \
  || fail "the user's config.ini is not the installed default"
[ -d "$XDG_CACHE_HOME/Picjester/Temp" ] && pass "Temp is in the user's cache folder" || fail "no Temp under $XDG_CACHE_HOME"
[ -d "$XDG_DATA_HOME/Picjester/Mask" ] && pass "Mask is in the user's data folder" || fail "no Mask under $XDG_DATA_HOME"

# The close button: window (750 + 13, 17 + 13).
xdotool mousemove $((wx + 763)) $((wy + 30)) click 1
rc=running
for _ in $(seq 100); do
  if ! kill -0 "$app_pid" 2>/dev/null; then wait "$app_pid"; rc=$?; app_pid=; break; fi
  sleep 0.1
done
[ "$rc" = 0 ] && pass "the close button ends it with 0" || { fail "the program ended with $rc"; cat "$work/run.log"; }

listing >"$work/after.txt"
if cmp -s "$work/before.txt" "$work/after.txt"; then
  pass "nothing in the program folder changed"
else
  fail "the program folder changed:"; diff "$work/before.txt" "$work/after.txt" | head -20
fi

# As root the folder counts as read-only by its permission bits alone; run
# once more as an ordinary user, whom the system itself refuses, headless.
# The program waits at its splash there, so it is ended once the settings
# have been written.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
  chmod 755 "$work"
  other="$work/other"
  mkdir -p "$other"
  chown "$(id -u nobody):$(id -g nobody)" "$other"
  setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups \
    env -i PATH="$PATH" HOME="$other" XDG_CONFIG_HOME="$other/config" XDG_DATA_HOME="$other/data" \
    XDG_CACHE_HOME="$other/cache" XDG_RUNTIME_DIR="$other" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/picjester" >"$work/nobody.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do
    grep -q '^IsFirst=0' "$other/config/Picjester/config.ini" 2>/dev/null && break
    sleep 0.1
  done
  kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=
  grep -q '^IsFirst=0' "$other/config/Picjester/config.ini" 2>/dev/null \
    && pass "as user nobody the settings go to that user's configuration folder" \
    || { fail "as user nobody no config.ini was written under $other/config"; cat "$work/nobody.log"; }
  listing >"$work/after-nobody.txt"
  cmp -s "$work/before.txt" "$work/after-nobody.txt" && pass "and the program folder stays as installed" \
    || fail "the program folder changed in the run as nobody"
else
  echo "note: not root or no setpriv: the run as an ordinary user is left out"
fi

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed; logs in $work"
  exit 1
fi
echo "all installed-program checks passed"
