#!/usr/bin/env bash
# Undo and redo in the real program under a virtual X display: a photo put
# into the template's hole, moved with the Edit page's "move right" button,
# then Ctrl+Z shows the canvas exactly as before the move and Ctrl+Y exactly
# as after it; a second Ctrl+Z after a run of arrow keys takes the whole run
# back at once.
#
# Usage: xvfb_undo_check.sh <built program folder>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool import convert
xvfb_need_built picjester picjester-pjt

xvfb_stage_session "$src"
keys() { xdotool key --window "$win" "$@"; sleep 0.6; }

start_program

# Step 1 (template), step 2 (the photo into the hole), step 3.
click_page 80 82 1
click_page 88 131 1
click_page 49 445 1
click_page 80 170 1
shot empty_hole
click_page 88 131 1
shot photo_in
[ "$(canvas empty_hole)" != "$(canvas photo_in)" ] && pass "the photo went into the hole" || fail "no photo in the hole"
click_page 49 445 1
click_page 80 258 1
shot before_move

# "Move right" (page 119, 110; 46 x 42), one click.
click_page $((119 + 23)) $((110 + 21))
shot moved
[ "$(canvas before_move)" != "$(canvas moved)" ] && pass "the button moved the photo" || fail "the button left the canvas as it was"

keys ctrl+z
shot undone
[ "$(canvas undone)" = "$(canvas before_move)" ] && pass "Ctrl+Z shows the canvas as before the move" \
  || fail "after Ctrl+Z the canvas is not as before the move"
keys ctrl+y
shot redone
[ "$(canvas redone)" = "$(canvas moved)" ] && pass "Ctrl+Y shows the canvas as after the move" \
  || fail "after Ctrl+Y the canvas is not as after the move"

# A run of arrow keys, then one Ctrl+Z takes all of it back.
keys Right Right Right Down Down
shot keyed
[ "$(canvas keyed)" != "$(canvas redone)" ] && pass "the arrow keys moved the photo" || fail "the arrow keys did nothing"
keys ctrl+z
shot keys_undone
[ "$(canvas keys_undone)" = "$(canvas redone)" ] && pass "one Ctrl+Z takes the run of keys back" \
  || fail "one Ctrl+Z did not take the whole run of keys back"
keys ctrl+z
shot all_undone
[ "$(canvas all_undone)" = "$(canvas before_move)" ] && pass "a second Ctrl+Z takes the button's move back" \
  || fail "the second Ctrl+Z did not reach the state before the move"

close_discarding
await_program_end
xvfb_finish "undo"
