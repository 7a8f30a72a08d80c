#!/usr/bin/env bash
# Drives the real program under a virtual X display to "Save as" into a
# folder on a full disk (a small tmpfs, filled up): the user must get the
# full-disk message, and nothing may be left on the disk.
#
# Usage: xvfb_disk_full_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing, or when
# the machine does not let us mount a small filesystem (the write seam of the
# disk-full unit test covers that case).
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert identify import
xvfb_need_built picjester picjester-pjt

xvfb_begin

full="$work/full"
mkdir -p "$full"
if ! mount -t tmpfs -o size=1m tmpfs "$full" 2>/dev/null; then
  echo "SKIP: no small filesystem can be mounted here"
  exit 77
fi
# Unmounted before the work folder goes.
xvfb_on_exit() { umount -l "$full" 2>/dev/null; }
echo "old picture" >"$full/old.jpg"
old_sum=$(md5sum <"$full/old.jpg")
head -c 2000000 /dev/zero >"$full/filler" 2>/dev/null

prog="$work/picjester"
box_scene_folder "$src" "$prog" "$work" xc:'#1E3CDC'

xvfb_start

# Any other program window (a dialog) not in the list given; prints its id.

start_program

template_and_photo_in_slot_1
page_click 129 413 1      # Save as

out="$full/saved.jpg"
type_into_dialog "$out" && pass "Save as opens the save dialog" || fail "no save dialog"
sleep 1
# The save dialog has gone; a message box must have come in its place.
for _ in $(seq 50); do
  message=$(program_windows | awk -v d="$dialog" '!($4 == 800 && $5 == 600) && $1 != d && $4 > 150 {print $1; exit}')
  [ -n "$message" ] && break
  sleep 0.1
done
shot "$work/message.png"
if [ -n "${message:-}" ]; then
  pass "a message tells the user the picture was not saved"
  xdotool windowfocus --sync "$message" 2>/dev/null
  xdotool key Return
else
  fail "no message after saving onto a full disk"; cat "$work/run.log"
fi
[ ! -e "$out" ] && pass "no half picture was left" || fail "$out exists after a failed save"
left=$(find "$full" -name '.*.pjtmp-*' | wc -l)
[ "$left" -eq 0 ] && pass "no temporary was left" || fail "$left temporaries left on the full disk"
[ "$(md5sum <"$full/old.jpg")" = "$old_sum" ] && pass "the other file on the disk is untouched" \
  || fail "old.jpg changed"

sleep 0.5
close_discarding
await_program_end any

xvfb_finish "full-disk save"
