#!/usr/bin/env bash
# The render workload side by side, each figure a ratio measured in one run:
# three 6000 x 4000 photos into a 6000 x 4000 three-hole template, one JPEG
# q90 out (picjester-render --per-output 3), against the decode-and-encode
# floor (libjpeg-turbo and libpng, streamed) and ImageMagick 6 doing the same
# fitted work; then 20 photos of 12 megapixels into one hole, one output each,
# against ImageMagick run two at a time by xargs -P2.
#
# Usage: scripts/bench-render.sh [BUILD_DIR]   (needs imagemagick: apt-get install imagemagick)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tool="$build/picjester/picjester-render"
floor="$build/picjester-render-floor"
[ -x "$tool" ] && [ -x "$floor" ] || { echo "build picjester-render and picjester-render-floor first" >&2; exit 2; }
command -v convert >/dev/null || { echo "ImageMagick's convert is missing" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall seconds, peak resident megabytes and CPU seconds (user + system) of
# one command, best of three. On a shared machine the wall times swing with
# the others' load; the CPU seconds much less.
measure() {
  local best="" mb=0 cpu="" t kb u s
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" >/dev/null 2>&1
    read -r t kb u s <"$work/time"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    c=$(awk "BEGIN{print $u + $s}")
    if [ -z "$cpu" ] || awk "BEGIN{exit !($c < $cpu)}"; then cpu=$c; fi
    [ "$kb" -gt "$mb" ] && mb=$kb
  done
  echo "$best $((mb / 1024)) $cpu"
}

mkdir -p "$work/three"
mapfile -t geometry < <("$floor" make "$work/three" 3)
cd "$work/three"
read -r tFloor mFloor cFloor < <(measure "$floor" floor "$work/floor.jpg" stage.jpg photo01.jpg photo02.jpg photo03.jpg m1.png m2.png m3.png)
# The same fitted work as ImageMagick's: the plain fit, no face search. The
# smart fit (the default) is timed beside it: its search for a face, and on
# these faceless photos the finer search for a small one, is work ImageMagick
# does not do.
read -r tOurs mOurs cOurs < <(measure "$tool" --overwrite --no-face-fit --template stage.jpg -o "$work/ours" --per-output 3 photo01.jpg photo02.jpg photo03.jpg)
read -r tSmart mSmart cSmart < <(measure "$tool" --overwrite --template stage.jpg -o "$work/smart" --per-output 3 photo01.jpg photo02.jpg photo03.jpg)
im=(convert stage.jpg)
for i in 1 2 3; do
  g=${geometry[$((i - 1))]}
  im+=('(' "photo0$i.jpg" -resize "${g%%+*}!" ')' '(' "m$i.png" -negate ')' -geometry "+${g#*+}" -composite)
done
im+=(-quality 90 "$work/im.jpg")
read -r tIm mIm cIm < <(measure "${im[@]}")
echo "ImageMagick: ${im[*]}"
printf 'picjester-render %.2f s %d MB, floor %.2f s %d MB, ImageMagick %.2f s %d MB\n' "$tOurs" "$mOurs" "$tFloor" "$mFloor" "$tIm" "$mIm"
printf 'CPU seconds: picjester-render %.2f, floor %.2f, ImageMagick %.2f\n' "$cOurs" "$cFloor" "$cIm"
awk "BEGIN{printf \"ratio Render/Floor: %.2f (CPU %.2f)\nratio Render/ImageMagick: %.2f (CPU %.2f)\npeak picjester-render MB: %d\n\", \
  $tOurs/$tFloor, $cOurs/$cFloor, $tOurs/$tIm, $cOurs/$cIm, $mOurs}"
awk "BEGIN{printf \"with the smart fit: %.2f s, CPU %.2f s, %d MB; ratio SmartRender/ImageMagick: %.2f (CPU %.2f)\n\", \
  $tSmart, $cSmart, $mSmart, $tSmart/$tIm, $cSmart/$cIm}"

# The batch: 20 phone photos into hole 1, one output each.
mkdir -p "$work/batch"
mapfile -t geometry < <("$floor" make "$work/batch" 20 4000 3000)
cd "$work/batch"
start=$(date +%s.%N)
"$tool" --no-face-fit --template stage.jpg -o "$work/ours-batch" photo*.jpg >/dev/null 2>&1
tBatch=$(echo "$(date +%s.%N) - $start" | bc)
mkdir -p "$work/im-batch"
start=$(date +%s.%N)
ls photo*.jpg | xargs -P2 -I{} convert stage.jpg \( {} -resize "${geometry[0]%%+*}!" \) \( m1.png -negate \) \
  -geometry "+${geometry[0]#*+}" -composite -quality 90 "$work/im-batch/{}"
tImBatch=$(echo "$(date +%s.%N) - $start" | bc)
awk "BEGIN{printf \"batch of 20: picjester-render %.1f s, ImageMagick xargs -P2 %.1f s\nratio Batch/ImageMagick: %.2f\n\", $tBatch, $tImBatch, $tBatch/$tImBatch}"
