#!/usr/bin/env bash
# The real program at scale 1 and at QT_SCALE_FACTOR=2 under one large
# virtual screen. At scale 2 the window must be 1600 x 1200 device pixels,
# the skin drawn from its SVG at that resolution (a crisp edge stays as narrow
# in device pixels as at scale 1; a stretched picture would double it), the
# shaped outline must still fit the skin, and the canvas keeps its design
# pixels, scaled smoothly.
#
# The edge measured is the dark rule under the title strip (window y 67.5 to
# 70.5): both of its edges fall between pixel rows at scale 1, so each shows
# one blended row there; drawn again at scale 2 they fall on row boundaries.
#
# Usage: xvfb_hidpi_check.sh <built program folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../../support/xvfb_lib.sh"

src=${1:?program folder}
probe=${2:-}
xvfb_require Xvfb xdotool import convert compare
xvfb_need_built picjester
xvfb_begin
prog="$work/picjester"
bare_program_folder "$src" "$prog"
# One template with one hole, so that the Photo page's canvas shows its cursor.
tdir="$prog/PhotoTemplates/MyTemplate"
convert -size 600x400 'xc:#C81E28' "$tdir/a_scene.jpg"
convert -size 600x400 xc:white -fill black -draw 'rectangle 40,60 259,299' -type TrueColor "PNG24:$work/a1.png"
"$src/picjester-pjt" pack "$tdir/a_scene.pjt" "$work/a1.png" >/dev/null \
  || { echo "FAIL: could not pack the mask of a_scene"; exit 1; }

XVFB_SCREEN=2048x1536x24 xvfb_start

# Starts the program at a scale, clicks the splash away and screenshots the
# Main page (main<S>.png) and the Temple page (temple<S>.png); then goes on to
# the Photo page and reads the canvas cursor (cursor<S>.txt). Sets wx wy.
run_at_scale() {
  local s=$1 splash main
  if [ "$s" = 1 ]; then unset QT_SCALE_FACTOR; else export QT_SCALE_FACTOR=$s; fi
  "$prog/picjester" >"$work/run$s.log" 2>&1 &
  app_pid=$!
  if ! splash=$(wait_window "$((529 * s))x$((331 * s))"); then
    fail "no splash of $((529 * s))x$((331 * s)) at scale $s"; program_windows; cat "$work/run$s.log"; return 1
  fi
  read -r _ sx sy <<<"$splash"
  xdotool mousemove $((sx + 40 * s)) $((sy + 40 * s)) click 1
  if ! main=$(wait_window "$((800 * s))x$((600 * s))"); then
    fail "no window of $((800 * s))x$((600 * s)) at scale $s"; program_windows; cat "$work/run$s.log"; return 1
  fi
  read -r _ wx wy <<<"$main"
  pass "at scale $s the window is $((800 * s))x$((600 * s)) device pixels"
  # The pointer away from every button, so that nothing is lit.
  xdotool mousemove $((wx + 300 * s)) $((wy + 500 * s))
  sleep 0.8
  shot "$work/main$s.png"
  page_at $s 80 82 1.5      # step 1: the Temple page
  xdotool mousemove $((wx + 300 * s)) $((wy + 500 * s))
  sleep 0.5
  shot "$work/temple$s.png"
  page_at $s 87 131 1.5     # the template
  page_at $s 49 445 1.5     # OK
  page_at $s 80 170 1.5     # step 2: the Photo page
  xdotool mousemove $((wx + 300 * s)) $((wy + 250 * s))
  sleep 0.5
  shot "$work/photo$s.png"
  if [ -n "$probe" ] && [ -x "$probe" ]; then "$probe" >"$work/cursor$s.txt" 2>/dev/null; fi
  close_discarding "$s"
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$app_pid" 2>/dev/null; local rc=$?; app_pid=
  [ "$rc" = 0 ] || fail "the program at scale $s ended with $rc"
  unset QT_SCALE_FACTOR
}
# A click on the page stack (window 596, 74) at a scale.
page_at() { xdotool mousemove $((wx + ($1) * (596 + $2))) $((wy + ($1) * (74 + $3))) click 1; sleep "${4:-1}"; }

# Blended pixels across the rule's two edges: those of the column (window
# x 400, rows 60 to 78 at the scale) that are near neither the colour above
# the rule, its dark, nor the colour below (24 per channel).
blended() {
  local file=$1 s=$2
  convert "$file" -crop "1x$((18 * s + 1))+$((wx + 400 * s))+$((wy + 60 * s))" -depth 8 txt:- 2>/dev/null |
    awk -F'[()]' '
      function far(p, q,   x, y, i) {
        split(p, x, ","); split(q, y, ",")
        for (i = 1; i <= 3; i++) if (x[i] - y[i] > 24 || y[i] - x[i] > 24) return 1
        return 0
      }
      function level(p,   x) { split(p, x, ","); return x[1] + x[2] + x[3] }
      NR > 1 { v[++n] = $2 }
      END {
        dark = v[1]
        for (i = 1; i <= n; i++) if (level(v[i]) < level(dark)) dark = v[i]
        for (i = 1; i <= n; i++) if (far(v[i], v[1]) && far(v[i], dark) && far(v[i], v[n])) count++
        print count + 0
      }'
}

# Pixels of a rectangle (x y w h, device pixels) near neither of two colours
# (given as R,G,B): the blended rim of a caption drawn in one colour on a
# flat face.
rim_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" -depth 8 txt:- 2>/dev/null |
    awk -F'[()]' -v a="$6" -v b="$7" '
      function near(p, q,   x, y, i) {
        split(p, x, ","); split(q, y, ",")
        for (i = 1; i <= 3; i++) if (x[i] - y[i] > 24 || y[i] - x[i] > 24) return 0
        return 1
      }
      NR > 1 { if (!near($2, a) && !near($2, b)) n++ } END { print n + 0 }'
}

run_at_scale 1 || exit 1
w1x=$wx; w1y=$wy
blend1=$(blended "$work/main1.png" 1)
run_at_scale 2 || exit 1
blend2=$(blended "$work/main2.png" 2)
echo "blended device pixels across the rule's edges: scale 1 $blend1, scale 2 $blend2"

# At scale 1 each edge blends one row: the measure sees what it should.
[ "$blend1" -ge 2 ] && pass "at scale 1 the rule's edges blend $blend1 rows" \
  || fail "at scale 1 the rule's edges blend only $blend1 rows; the measure would not tell crisp from stretched"
# Drawn from the SVG the edges land on device rows; a stretched bitmap gives
# twice the blended rows of scale 1, a smoothed one more.
[ "$blend2" -le 2 ] && [ "$blend2" -lt $((2 * blend1)) ] && pass "at scale 2 the edges stay crisp ($blend2 blended device rows)" \
  || fail "at scale 2 the edges blend $blend2 device rows (scale 1: $blend1): the skin is stretched"

# The outline fits the skin: outside the rounded corner and in the bay beside
# the title strip the root shows; inside, the body colour.
corner=$(pixel "$work/main2.png" $((wx + 4)) $((wy + 4)))
bay=$(pixel "$work/main2.png" $((wx + 26)) $((wy + 138)))
inside=$(pixel "$work/main2.png" $((wx + 600)) $((wy + 940)))
echo "scale 2: corner $corner, bay $bay, inside $inside"
[ "$corner" = "#000000" ] && [ "$bay" = "#000000" ] && pass "at scale 2 the outline cuts the corner and the bay" \
  || fail "at scale 2 the outline does not cut away the corner ($corner) or the bay ($bay)"
[ "$inside" = "#FFF1DA" ] && pass "inside the outline is the skin" || fail "inside the outline shows $inside"
# Along both sides and round the rounded corners no white of the picture
# outside the drawn body shows through the outline. Window masks are in
# window pixels, so the outline has steps of two device pixels: an
# anti-aliased pixel of the skin's rim may sit in a step (one shows beside
# the ornament over the logo), a misfit would show along a whole side.
white=0
for y in 14 20 26 32 100 300 450 560 575 582; do
  for x in 0 1540; do
    n=$(convert "$work/main2.png" -crop "60x1+$((wx + x))+$((wy + 2 * y))" -depth 8 txt:- 2>/dev/null |
        awk -F'[()]' 'NR > 1 {split($2, c, ","); if (c[1] >= 250 && c[2] >= 250 && c[3] >= 250) n++} END {print n + 0}')
    white=$((white + n))
  done
done
[ "$white" -le 2 ] && pass "the outline fits the skin at scale 2 ($white white pixels in 20 rows of its rim)" \
  || fail "$white white pixels show round the outline at scale 2"

# Captions drawn into button pictures are drawn again at the device ratio:
# the blended rim round the white "OK" on the Temple page's button face
# grows with the glyphs' outline (about twice the pixels at scale 2), not
# with their area (four times, when the scale-1 picture is stretched).
# The button lies at page 16, 432 (window 612, 506); its face without the
# outline and the shade line is the rectangle 10, 4 .. 57, 17.
rim1=$(rim_pixels "$work/temple1.png" $((w1x + 622)) $((w1y + 510)) 48 14 82,56,194 255,255,255)
rim2=$(rim_pixels "$work/temple2.png" $((wx + 2 * 622)) $((wy + 2 * 510)) 96 28 82,56,194 255,255,255)
echo "blended pixels round the OK caption: scale 1 $rim1, scale 2 $rim2"
if [ "$rim1" -ge 10 ] && [ $((rim2 * 10)) -lt $((rim1 * 30)) ]; then
  pass "the button captions are drawn at scale 2, not stretched ($rim2 against $rim1 rim pixels)"
else
  fail "the OK caption's rim has $rim2 pixels at scale 2 against $rim1 at scale 1: stretched"
fi

# The canvas keeps its 528 x 327 design pixels and is scaled smoothly: at
# scale 2 it matches a bilinear enlargement of the scale-1 canvas far better
# than a pixel-doubling one.
convert "$work/main1.png" -crop "528x327+$((w1x + 47))+$((w1y + 91))" +repage "$work/canvas1.png"
convert "$work/main2.png" -crop "1056x654+$((wx + 94))+$((wy + 182))" +repage "$work/canvas2.png"
convert "$work/canvas1.png" -filter Triangle -resize 200% "$work/canvas1-smooth.png"
convert "$work/canvas1.png" -filter point -resize 200% "$work/canvas1-doubled.png"
smooth=$(compare -metric MAE "$work/canvas1-smooth.png" "$work/canvas2.png" null: 2>&1 | cut -d' ' -f1)
doubled=$(compare -metric MAE "$work/canvas1-doubled.png" "$work/canvas2.png" null: 2>&1 | cut -d' ' -f1)
echo "canvas at scale 2 against the scale-1 canvas enlarged: smoothly $smooth, doubled $doubled (mean error)"
if awk -v a="$smooth" -v b="$doubled" 'BEGIN {exit !(a * 4 < b)}'; then
  pass "the canvas keeps its design pixels, scaled smoothly"
else
  fail "the canvas at scale 2 is not a smooth enlargement of its design pixels"
fi

# The canvas cursor on the Photo page ("Cur_handopen", 32 x 32, hot spot
# 15, 15) is drawn at the device ratio: 64 x 64 device pixels, hot spot 30, 30.
if [ -n "$probe" ] && [ -x "$probe" ]; then
  c1=$(cat "$work/cursor1.txt" 2>/dev/null); c2=$(cat "$work/cursor2.txt" 2>/dev/null)
  echo "canvas cursor: scale 1 $c1, scale 2 $c2"
  [ "$c1" = "32x32 15,15" ] && pass "the canvas cursor at scale 1 is 32x32, hot spot 15,15" || fail "the canvas cursor at scale 1 is '$c1'"
  [ "$c2" = "64x64 30,30" ] && pass "the canvas cursor at scale 2 is 64x64, hot spot 30,30" || fail "the canvas cursor at scale 2 is '$c2'"
else
  echo "note: no cursor probe (libxfixes-dev missing at build time), cursors not checked"
fi

xvfb_finish "HiDPI"
