#!/usr/bin/env bash
# Drives the real program under a virtual X display into a photo folder of
# 2 000 pictures and checks that the window stays usable: the Photo page
# opens, its four thumbnails appear, a burst of arrow clicks and a jump to
# the end of the track are answered and the thumbnails of the new place
# show, and the thumbnails went to the shared thumbnail cache (private
# files named by the picture URI's MD5).
#
# Usage: xvfb_big_folder_check.sh <built program folder>
# Set PJ_SHOT_DIR to keep the screenshots there.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool import convert identify md5sum
xvfb_need_built picjester picjester-pjt

xvfb_begin
# Seconds since a time taken with date +%s.%N, two decimals.
since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'; }
xvfb_keep_shots

prog="$work/picjester"
bare_program_folder "$src" "$prog"
tpl="$prog/PhotoTemplates/MyTemplate/stage.png"
convert -size 600x400 xc:'#3C8C50' "$tpl"
convert -size 600x400 xc:white -fill black -draw 'rectangle 200,100 399,299' -type TrueColor "PNG24:$work/stage.msk1"
"$src/picjester-pjt" pack "${tpl%.png}.pjt" "$work/stage.msk1" >/dev/null || { echo "FAIL: could not pack the mask"; exit 1; }

# 2 000 photos, p0000.bmp ... p1999.bmp, each one colour of its own that
# gives back its number: red, green and blue steps of 32, 32 and 8. Small
# BMPs written by the shell's own printf, so making them takes a moment.
count=2000
started=$(date +%s.%N)
# BITMAPFILEHEADER and BITMAPINFOHEADER of an 8 x 6, 24-bit picture (198 bytes).
header='\x42\x4d\xc6\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x08\x00\x00\x00\x06\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x90\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
for ((i = 0; i < count; i++)); do
  printf -v bgr '\\x%02x\\x%02x\\x%02x' $(((i / 64) * 8 + 4)) $(((i / 8 % 8) * 32 + 16)) $((i % 8 * 32 + 16))
  printf -v name '%s/PhotoTemplates/MyPhoto/p%04d.bmp' "$prog" "$i"
  pixels=$bgr$bgr$bgr$bgr$bgr$bgr$bgr$bgr
  printf "$header$pixels$pixels$pixels$pixels$pixels$pixels" >"$name"
done
echo "made $(ls "$prog/PhotoTemplates/MyPhoto" | wc -l) photos in $(since "$started") s"

xvfb_start

snap() { shot "$work/$1.png"; }
# The colours (#RRGGBB) in the middles of the four slots, read in one go.
slot_colours() {
  local tops=(98 183 270 354) format='' t
  for t in "${tops[@]}"; do format+="#%[hex:p{$((wx + 596 + 53 + 34)),$((wy + 74 + t + 33))}] "; done
  convert "$work/$1.png" -format "$format" info: 2>/dev/null | sed 's/#\([0-9A-Fa-f]\{6\}\)[0-9A-Fa-f]*/#\1/g' | tr a-f A-F
}
# The photo number a #RRGGBB slot colour stands for, or -1.
photo_number() {
  local c=$1 r g b
  [[ $c =~ ^#[0-9A-F]{6}$ ]] || { echo -1; return; }
  r=$((16#${c:1:2})); g=$((16#${c:3:2})); b=$((16#${c:5:2}))
  if (( (r - 16) % 32 || (g - 16) % 32 || (b - 4) % 8 || r < 16 || g < 16 || b < 4 )); then echo -1; return; fi
  echo $(((r - 16) / 32 + (g - 16) / 32 * 8 + (b - 4) / 8 * 64))
}
# The number of the photo in slot 1 when the four slots show four photos in
# a row; -1 otherwise (a slot still black, or a mixture).
page_index() {
  local shown first k
  read -r -a shown <<<"$(slot_colours "$1")"
  [ "${#shown[@]}" -eq 4 ] || { echo -1; return; }
  first=$(photo_number "${shown[0]}")
  [ "$first" -ge 0 ] || { echo -1; return; }
  for k in 1 2 3; do
    [ "$(photo_number "${shown[$k]}")" -eq $((first + k)) ] || { echo -1; return; }
  done
  echo "$first"
}
# Waits up to $2 seconds for the four slots to show a page whose index is
# not $3; prints the index and the seconds waited.
wait_page() {
  local name=$1 limit=$2 not=${3:--2} t0 idx
  t0=$(date +%s.%N)
  while :; do
    snap "$name"
    idx=$(page_index "$name")
    if [ "$idx" -ge 0 ] && [ "$idx" -ne "$not" ]; then
      echo "$idx $(since "$t0")"
      return 0
    fi
    awk -v s="$(since "$t0")" -v l="$limit" 'BEGIN { exit !(s > l) }' && { echo "-1 $limit"; return 1; }
    sleep 0.1
  done
}

start_program

# Step 1: the template in slot 1, OK. Step 2 opens the 2 000 photos.
click_page 80 82 1
click_page 88 131 1
click_page 49 445 1
opened=$(date +%s.%N)
xdotool mousemove $((wx + 596 + 80)) $((wy + 74 + 170)) click 1
read -r first waited < <(wait_page opened 10)
echo "the first four thumbnails showed $(since "$opened") s after the click"
[ "$first" = 0 ] && pass "the Photo page opens on 2 000 photos with p0000 .. p0003 shown" \
  || fail "the Photo page did not show the first four photos (slot 1 index $first)"

# A burst of 120 clicks on the down arrow (page 134, 401), as fast as
# xdotool sends them; then the thumbnails of wherever the list stands.
xdotool mousemove $((wx + 596 + 134 + 8)) $((wy + 74 + 401 + 8))
burst=$(date +%s.%N)
xdotool click --repeat 120 --delay 15 1
echo "sent 120 arrow clicks in $(since "$burst") s"
read -r moved waited < <(wait_page burst 5 0)
[ "$moved" -gt 0 ] && pass "after the burst the list moved to p$moved and its thumbnails show (${waited} s after the last click)" \
  || fail "after the burst no new page of thumbnails showed within 5 s"

# The track near its bottom end (page 136 + 12, 126 + 260): the knob jumps near the
# end of the list, whose thumbnails nobody has asked for yet.
before=$(page_index burst)
xdotool mousemove $((wx + 596 + 136 + 12)) $((wy + 74 + 126 + 260)) click 1
read -r jumped waited < <(wait_page jumped 5 "$before")
[ "$jumped" -gt "$moved" ] && pass "a jump down the track to p$jumped shows its thumbnails ${waited} s after the click" \
  || fail "the jump to the end showed no new thumbnails within 5 s"
knob=$(area "$work/opened.png" $((wx + 596 + 137)) $((wy + 74 + 126)) 22 270)
[ "$(area "$work/jumped.png" $((wx + 596 + 137)) $((wy + 74 + 126)) 22 270)" != "$knob" ] \
  && pass "the knob moved down the track" || fail "the knob stayed where it was"

# The thumbnails went to the shared cache: PNGs in normal/ named by the MD5
# of the photo's URI, readable by the owner only.
cache="$XDG_CACHE_HOME/thumbnails/normal"
uri="file://$prog/PhotoTemplates/MyPhoto/p0000.bmp"
entry="$cache/$(printf '%s' "$uri" | md5sum | cut -d' ' -f1).png"
if [ -s "$entry" ]; then
  pass "p0000's thumbnail is in the shared cache under the MD5 of its URI"
  [ "$(stat -c %a "$entry")" = 600 ] && pass "the entry is mode 0600" || fail "the entry is mode $(stat -c %a "$entry")"
  identify -format '%[Thumb::URI]' "$entry" 2>/dev/null | grep -qF "$uri" \
    && pass "the entry names the photo's URI" || fail "the entry does not carry Thumb::URI $uri"
else
  fail "no cache entry at $entry ($(ls "$cache" 2>/dev/null | wc -l) entries in $cache)"
fi
echo "$(ls "$cache" 2>/dev/null | wc -l) thumbnails cached"

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; screenshots in $work"; exit 1; }
echo "all big-folder checks passed"
