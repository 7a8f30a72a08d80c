#!/usr/bin/env bash
# Photos over the decode budget, opened through the Photo page's Open in
# the real program under a virtual X display. Each is a few bytes made
# here: a JPEG of hundreds of scans (within the pixels, beyond the work a
# decode may do), a PNG whose header claims 12 000 x 10 000 pixels, and an
# icon named .png that holds a PNG claiming 13 000 x 13 000. Each brings a
# warning (kept as a screenshot), and the photo already in the hole stays
# as it was: nothing listed, nothing placed.
#
# Usage: xvfb_budget_photo_check.sh <built program folder> <budget-picture>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
maker=${2:?budget-picture}
xvfb_require Xvfb xdotool import convert
xvfb_need_built picjester picjester-pjt

xvfb_stage_session "$src"
"$maker" scans "$work/scans.jpg" && "$maker" claims120mp "$work/claims.png" && "$maker" ico "$work/icon.png" \
  || { echo "FAIL: budget-picture could not write the photos"; exit 1; }

start_program
template_and_photo_in_slot_1
click_page 80 170 1.5     # step 2 again: the photo page, the photo in the hole
shot before

# Open (page 130, 64; 32 x 21), the file typed into its dialog; then the
# warning, kept as a screenshot and closed with Return.
warned_with() {
  local file=$1 name=$2 box
  click_page 146 74 1
  if ! type_into_dialog "$file"; then
    fail "$name: Open brought no file dialog"
    return
  fi
  if ! box=$(DIALOG_TRIES=200 wait_dialog "$dialog"); then
    fail "$name: no warning"
    return
  fi
  sleep 0.5
  shot "$name"
  xdotool windowfocus --sync "$box" 2>/dev/null
  sleep 0.3
  xdotool key Return
  sleep 1
  DIALOG_TRIES=5 wait_dialog >/dev/null && fail "$name: the warning stayed open" \
    || pass "$name: a warning came and closed (see $name.png)"
  shot "$name-after"
  [ "$(canvas before)" = "$(canvas "$name-after")" ] && pass "$name: the hole is as it was" \
    || fail "$name: the canvas changed (see $name-after.png)"
  # The photo list is as it was too: slot 1 still shows the photo.
  [ "$(area before $((wx + 596)) $((wy + 74 + 100)) 180 300)" = \
    "$(area "$name-after" $((wx + 596)) $((wy + 74 + 100)) 180 300)" ] \
    && pass "$name: the photo list is as it was" || fail "$name: the photo list changed (see $name-after.png)"
}

warned_with "$work/scans.jpg" scans
warned_with "$work/claims.png" claims
warned_with "$work/icon.png" icon

close_discarding
await_program_end any

xvfb_finish "budget photo"
