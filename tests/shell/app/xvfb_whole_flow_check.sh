#!/usr/bin/env bash
# The whole flow in the real program under a virtual X display, twice in one
# run. Round one: a template with two holes, a photo into each, Mirror on
# hole 1 and the saturation knob on hole 2, a caption typed on the Text page
# and dragged on the canvas, then "Save as", "Print..." to a PDF file through
# Qt's print dialog and "E-mail" to a recording mail launcher. Round two:
# step 1 again, another template, a photo, "Save as" once more. Every
# written file is read back.
#
# Usage: xvfb_whole_flow_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or poppler is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
xvfb_require Xvfb xdotool convert identify import pdfinfo pdftoppm od
xvfb_need_built picjester picjester-pjt
xvfb_begin

red='#C81E28' teal='#1EA0A0' blue='#1E3CDC' yellow='#E6D21E' green='#28B43C'

# A program folder of our own. Template a_scene: 600 x 400 red, hole 1 the box
# 40,60 .. 259,299, hole 2 the box 340,60 .. 559,299, a red strip below them.
# Template b_square: 500 x 500 teal, one hole 150,150 .. 349,349. Photo p1 has
# a blue left half and a yellow right half (so Mirror shows), p2 is green.
prog="$work/picjester"
bare_program_folder "$src" "$prog"
tdir="$prog/PhotoTemplates/MyTemplate"
convert -size 600x400 "xc:$red" "$tdir/a_scene.jpg"
convert -size 600x400 xc:white -fill black -draw 'rectangle 40,60 259,299' -type TrueColor "PNG24:$work/a1.png"
convert -size 600x400 xc:white -fill black -draw 'rectangle 340,60 559,299' -type TrueColor "PNG24:$work/a2.png"
"$src/picjester-pjt" pack "$tdir/a_scene.pjt" "$work/a1.png" "$work/a2.png" >/dev/null \
  || { echo "FAIL: could not pack the masks of a_scene"; exit 1; }
convert -size 500x500 "xc:$teal" "$tdir/b_square.jpg"
convert -size 500x500 xc:white -fill black -draw 'rectangle 150,150 349,349' -type TrueColor "PNG24:$work/b1.png"
"$src/picjester-pjt" pack "$tdir/b_square.pjt" "$work/b1.png" >/dev/null \
  || { echo "FAIL: could not pack the mask of b_square"; exit 1; }
convert -size 165x360 "xc:$blue" -size 165x360 "xc:$yellow" +append "$prog/PhotoTemplates/MyPhoto/p1.jpg"
convert -size 330x360 "xc:$green" "$prog/PhotoTemplates/MyPhoto/p2.jpg"

# The desktop's mail program: records each argument on a line of its own.
mkdir "$work/bin"
cat >"$work/bin/xdg-email" <<EOF
#!/bin/sh
printf '%s\n' "\$@" > "$work/mail.args"
EOF
chmod +x "$work/bin/xdg-email"

xvfb_start

# Pointer positions: the page stack lies at 596, 74 in the window, the
# canvas (528 x 327) at 47, 91.
page_click() { xdotool mousemove $((wx + 596 + $1)) $((wy + 74 + $2)) click 1; sleep "${3:-1}"; }
canvas_shot() { shot "$work/$1.png"; }
# Blue caption pixels (red and green under 16, blue from 240) in a rectangle
# of a picture file.
caption_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" -depth 8 txt:- 2>/dev/null | awk '{print $3}' | grep -c '^#0[0-9A-F]0[0-9A-F]F'
}
# Largest difference between the channels of #RRGGBB: 0 for grey.
spread() {
  local c=$1 r g b
  r=$((16#${c:1:2})); g=$((16#${c:3:2})); b=$((16#${c:5:2}))
  local hi=$r lo=$r v
  for v in $g $b; do [ "$v" -gt $hi ] && hi=$v; [ "$v" -lt $lo ] && lo=$v; done
  echo $((hi - lo))
}
# Checks the colour of one pixel of a file.
expect_colour() {
  local file=$1 x=$2 y=$3 colour=$4 what=$5 got
  got=$(pixel "$file" "$x" "$y")
  if near "${got:-#000000}" "$colour" 20; then pass "$what ($got)"; else fail "$what: $got at $x,$y, not $colour"; fi
}
# "Save as" from the Main page, the name typed into the save dialog.
save_as() {
  local out=$1 dialog
  page_click 129 413 1.5
  dialog=$(program_windows | awk '!($4 == 800 && $5 == 600) && $4 > 200 {print $1; exit}')
  if [ -z "$dialog" ]; then fail "Save as shows no dialog"; return 1; fi
  shot "$work/save-dialog-$(basename "$out" .jpg).png"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$out"
  xdotool key Return
  if wait_file "$out"; then sleep 0.5; pass "Save as wrote $(basename "$out")"; else fail "nothing was written to $out"; return 1; fi
}

(cd "$work" && HOME="$work" PATH="$work/bin:$PATH" exec "$prog/picjester" >"$work/stdout.log" 2>"$work/stderr.log") &
app_pid=$!
await_main_window "$work/stderr.log"

# ---- Round one ------------------------------------------------------------
page_click 80 82 1.5      # step 1
page_click 87 131 1.5     # a_scene, slot 1
canvas_shot r1-template
page_click 49 445 1.5     # template OK
page_click 80 170 1.5     # step 2
page_click 87 131 1.5     # p1 into hole 1
page_click 119 29 1       # hole 2
page_click 87 216 1.5     # p2 into hole 2
canvas_shot r1-photos
page_click 49 445 1.5     # photo OK
page_click 80 258 1.5     # step 3
page_click 85 29 1        # hole 1
page_click 90 131 1.5     # Mirror
canvas_shot r1-mirror
page_click 119 29 1       # hole 2
kx=$((wx + 596 + 16 + 76 + 5)); ky=$((wy + 74 + 340 + 52 + 6))
xdotool mousemove $kx $ky mousedown 1
for step in $(seq 1 12); do xdotool mousemove $((kx - 6 * step)) $ky; sleep 0.02; done
xdotool mouseup 1
sleep 1
canvas_shot r1-grey
page_click 49 445 1.5     # Edit OK
page_click 81 345 1.5     # step 4: the Text page
page_click 89 352 0.5     # the caption text box
xdotool type --delay 60 "Hello"
sleep 0.8
canvas_shot r1-typed
# The caption follows a drag on the canvas: 60 right and 130 down.
cx=$((wx + 47 + 264)); cy=$((wy + 91 + 100))
xdotool mousemove $cx $cy mousedown 1
for step in $(seq 1 10); do xdotool mousemove $((cx + 6 * step)) $((cy + 13 * step)); sleep 0.03; done
xdotool mouseup 1
sleep 0.8
canvas_shot r1-dragged
page_click 49 445 1.5     # Text OK
canvas_shot r1-hub

out1="$work/round1.jpg"
if save_as "$out1"; then
  size=$(identify -format '%wx%h' "$out1" 2>/dev/null)
  [ "$size" = 600x400 ] && pass "the first picture has a_scene's size" || fail "the first picture is $size, not 600x400"
  expect_colour "$out1" 300 30 "$red" "the template shows around the holes"
  expect_colour "$out1" 70 120 "$yellow" "Mirror put the photo's right half on hole 1's left"
  expect_colour "$out1" 230 120 "$blue" "and its left half on hole 1's right"
  grey=$(pixel "$out1" 450 180)
  if [ "$(spread "${grey:-#FF0000}")" -le 16 ]; then pass "the saturation knob greyed hole 2 ($grey)"
  else fail "hole 2 shows $grey, not grey"; fi
  below=$(caption_pixels "$out1" 0 300 600 100)
  hole_area=$(caption_pixels "$out1" 40 60 220 240)
  [ "${below:-0}" -gt 30 ] && pass "the dragged caption lies below the holes ($below pixels)" \
    || fail "no caption below the holes ($below pixels)"
  [ "${hole_area:-0}" -lt 5 ] && pass "no caption left where it was typed" \
    || fail "$hole_area caption pixels remain in hole 1"
fi
# The hub lays the captions on once: it shows them as the Text page did
# (laid on twice, their soft edges come out darker).
convert "$work/r1-dragged.png" "$work/r1-hub.png" -crop "528x327+$((wx + 47))+$((wy + 91))" +repage \
  -compose difference -composite "$work/r1-text-vs-hub.png" 2>/dev/null
worst=$(convert "$work/r1-text-vs-hub.png" -format '%[fx:round(maxima*255)]' info: 2>/dev/null)
[ "${worst:-255}" -le 2 ] && pass "the hub shows the caption as the Text page did" \
  || fail "the hub's caption differs from the Text page's by up to ${worst:-?}"
typed_on_canvas=$(caption_pixels "$work/r1-typed.png" $((wx + 47)) $((wy + 91)) 528 327)
[ "${typed_on_canvas:-0}" -gt 30 ] && pass "the caption shows on the canvas while typing" \
  || fail "no caption on the canvas while typing"

# Print...: the button's menu, its first item, Qt's print dialog printing to
# a PDF file (HOME is the scratch folder, so the dialog offers print.pdf there).
page_click 86 453 1
menu=$(program_windows | awk -v w="$win" '$1 != w && $4 < 400 {print $2, $3; exit}')
if [ -z "$menu" ]; then
  fail "the Print button shows no menu"
else
  read -r mx my <<<"$menu"
  xdotool mousemove $((mx + 40)) $((my + 12)) click 1
  sleep 1.5
  dialog=$(program_windows | awk -v w="$win" '$1 != w && $4 > 300 {print $1; exit}')
  if [ -z "$dialog" ]; then
    fail "Print... shows no print dialog"
  else
    shot "$work/print-dialog.png"
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    sleep 0.3
    xdotool key Return
    pdf="$work/print.pdf"
    if wait_file "$pdf" 50; then
      sleep 1
      pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
      [ "$pages" = 1 ] && pass "the print is one page" || fail "the print has ${pages:-no} pages"
      pdftoppm -r 100 -png -singlefile "$pdf" "$work/printed" 2>/dev/null
      # The picture at its resolution: 600 x 400 pixels at the saved dpi.
      dpi=$(identify -units PixelsPerInch -format '%x' "$out1" 2>/dev/null | cut -d. -f1)
      dpi=${dpi:-96}; [ "$dpi" -gt 0 ] || dpi=96
      want_w=$((600 * 100 / dpi)) want_h=$((400 * 100 / dpi))
      read -r bw bh bx by <<<"$(convert "$work/printed.png" -fuzz 5% -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')"
      echo "printed picture: ${bw}x${bh} at $bx,$by (expected ${want_w}x${want_h} from $dpi dpi)"
      if [ -n "${bw:-}" ] && [ $((bw - want_w)) -le 3 ] && [ $((want_w - bw)) -le 3 ] \
        && [ $((bh - want_h)) -le 3 ] && [ $((want_h - bh)) -le 3 ]; then
        pass "the picture prints unscaled"
      else
        fail "the printed picture is ${bw:-?}x${bh:-?}, not ${want_w}x${want_h}"
      fi
      [ "${bx:-999}" -le 100 ] && [ "${by:-999}" -le 100 ] && pass "the picture sits at the page's top-left" \
        || fail "the picture starts at ${bx:-?},${by:-?}"
      expect_colour "$work/printed.png" $((bx + 2)) $((by + 2)) "$red" "the page shows the template's corner"
      [ -e "$prog/Temp/Print.bmp" ] && fail "the print's temporary picture is left behind" \
        || pass "the print's temporary picture is gone"
    else
      fail "nothing was printed to $pdf"
    fi
  fi
fi

# E-mail: the recording launcher gets the subject and the attachment.
page_click 49 413 1.5
if wait_file "$work/mail.args" 50; then
  args=$(tr '\n' ' ' <"$work/mail.args")
  echo "mail arguments: $args"
  grep -A1 -x -- '--subject' "$work/mail.args" | tail -n1 | grep -q 'picjester' \
    && pass "the mail has the subject" || fail "no subject in: $args"
  attach=$(grep -A1 -x -- '--attach' "$work/mail.args" | tail -n1)
  if [ -n "$attach" ] && [ -s "$attach" ]; then
    pass "the attachment exists after the launch"
    [ "$(identify -format '%wx%h' "$attach" 2>/dev/null)" = 600x400 ] && pass "the attachment is the full-size picture" \
      || fail "the attachment is $(identify -format '%wx%h' "$attach" 2>/dev/null)"
  else
    fail "the attachment '$attach' does not exist"
  fi
else
  fail "E-mail did not start the mail program"
fi

# ---- Round two: another template in the same run ---------------------------
canvas_of() { area "$work/$1.png" $((wx + 47)) $((wy + 91)) 528 327; }
canvas_shot r2-start
# A template looked at and cancelled leaves the composite as it was.
page_click 80 82 1.5      # step 1
page_click 87 216 1.5     # b_square, slot 2
page_click 129 445 1.5    # template Cancel
canvas_shot r2-cancelled
[ "$(canvas_of r2-cancelled)" = "$(canvas_of r2-start)" ] && pass "Template Cancel restores the composite" \
  || fail "Template Cancel left another canvas"
page_click 80 82 1.5      # step 1
page_click 87 216 1.5     # b_square, slot 2
canvas_shot r2-template
page_click 49 445 1.5     # template OK
page_click 80 170 1.5     # step 2
page_click 87 131 1.5     # p1 into hole 1
canvas_shot r2-p1
page_click 129 445 1.5    # photo Cancel
page_click 80 170 1.5     # step 2 again
canvas_shot r2-photo-again
[ "$(canvas_of r2-photo-again)" != "$(canvas_of r2-p1)" ] && pass "Photo Cancel takes the photo out again" \
  || fail "the cancelled photo is still in the hole"
page_click 87 216 1.5     # p2 into hole 1
canvas_shot r2-photo
page_click 49 445 1.5     # photo OK
out2="$work/round2.jpg"
if save_as "$out2"; then
  size=$(identify -format '%wx%h' "$out2" 2>/dev/null)
  [ "$size" = 500x500 ] && pass "the second picture has b_square's size" || fail "the second picture is $size, not 500x500"
  expect_colour "$out2" 450 50 "$teal" "the second picture shows the second template"
  expect_colour "$out2" 300 300 "$green" "the second template's hole shows its photo"
  expect_colour "$out2" 100 450 "$teal" "nothing of the first template's holes is left"
fi

# The close button ends the program.
close_discarding
await_program_end

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed; screenshots and logs in $work"
  cat "$work/stderr.log"
  exit 1
fi
echo "all whole-flow checks passed"
