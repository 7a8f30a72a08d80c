#!/usr/bin/env bash
# The render workload side by side, each figure a ratio measured in one run:
# three 6000 x 4000 photos into a 6000 x 4000 three-hole template, one JPEG
# q90 out (picjester-render --per-output 3), against the decode-and-encode
# floor (libjpeg-turbo and libpng, streamed), ImageMagick 6 and libvips (a
# small C program, bench/VipsRender.c, built here against libvips-dev:
# shrink-on-load, the inverted masks as alpha, composite, JPEG Q 90) doing
# the same fitted work; then 20 photos of 12 megapixels into one hole, one output each,
# against ImageMagick run two at a time by xargs -P2.
#
# The commands take turns (floor, ours, smart, ImageMagick, floor, ...) for
# ROUNDS rounds (default 5), so that a burst of load on the machine falls on
# all of them alike; every ratio is the median of the per-round ratios, with
# the lowest and highest round beside it. The renders spread over threads, so
# ratios are of wall time, with the ratio of CPU seconds (user + system) after
# the semicolon: on a shared machine that one swings much less.
#
# Usage: ROUNDS=5 scripts/bench-render.sh [BUILD_DIR]   (scripts/deps.sh bench installs imagemagick and libvips-dev)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${ROUNDS:-5}
tool="$build/picjester/picjester-render"
floor="$build/picjester-render-floor"
[ -x "$tool" ] && [ -x "$floor" ] || { echo "build picjester-render and picjester-render-floor first" >&2; exit 2; }
command -v convert >/dev/null || { echo "ImageMagick's convert is missing" >&2; exit 2; }
pkg-config --exists vips || { echo "libvips-dev is missing" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck disable=SC2046
cc -O2 -o "$work/vips-render" "$here/bench/VipsRender.c" $(pkg-config --cflags --libs vips)

# One run of a command, its "wall CPU MB" appended to $work/NAME.runs.
run() {
  local name=$1 t kb u s
  shift
  if ! /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" >"$work/out" 2>&1; then
    echo "$name failed: $*" >&2
    cat "$work/out" >&2
    exit 1
  fi
  read -r t kb u s <"$work/time"
  awk -v t="$t" -v u="$u" -v s="$s" -v kb="$kb" 'BEGIN{printf "%s %s %d\n", t, u + s, kb / 1024}' >>"$work/$name.runs"
}

# The median of column COL of NAME's runs.
median() {
  sort -g <(cut -d' ' -f"$2" "$work/$1.runs") | awk '{v[NR]=$1} END{print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'
}

# "ratio A/B: median (low-high, N rounds, wall; CPU median)" from the
# per-round ratios of A's runs to B's.
ratio() {
  local label=$1 a=$2 b=$3
  paste -d' ' "$work/$a.runs" "$work/$b.runs" | awk -v label="$label" -v dash="–" '
    function med(x, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && x[j-1] > x[j]; j--) { t = x[j]; x[j] = x[j-1]; x[j-1] = t }
      return (n % 2) ? x[(n+1)/2] : (x[n/2] + x[n/2+1]) / 2
    }
    { w[NR] = $1 / $4; c[NR] = $2 / $5; if (NR == 1 || w[NR] < lo) lo = w[NR]; if (NR == 1 || w[NR] > hi) hi = w[NR] }
    END { printf "ratio %s: %.2f (%.2f%s%.2f, %d rounds, wall; CPU %.2f)\n", label, med(w, NR), lo, dash, hi, NR, med(c, NR) }'
}

# NAME's medians: "W s, CPU C s, M MB" (the peak is the highest round's).
figures() {
  printf '%.2f s, CPU %.2f s, %d MB' "$(median "$1" 1)" "$(median "$1" 2)" "$(sort -n <(cut -d' ' -f3 "$work/$1.runs") | tail -1)"
}

mkdir -p "$work/three"
mapfile -t geometry < <("$floor" make "$work/three" 3)
cd "$work/three"
im=(convert stage.jpg)
for i in 1 2 3; do
  g=${geometry[$((i - 1))]}
  im+=('(' "photo0$i.jpg" -resize "${g%%+*}!" ')' '(' "m$i.png" -negate ')' -geometry "+${g#*+}" -composite)
done
im+=(-quality 90 "$work/im.jpg")
vips=("$work/vips-render" "$work/vips.jpg" stage.jpg)
for i in 1 2 3; do
  vips+=("photo0$i.jpg" "m$i.png" "${geometry[$((i - 1))]}")
done
echo "ImageMagick: ${im[*]}"
echo "libvips: ${vips[*]}"
echo "load before: $(uptime)"
for ((r = 1; r <= rounds; r++)); do
  run floor "$floor" floor "$work/floor.jpg" stage.jpg photo01.jpg photo02.jpg photo03.jpg m1.png m2.png m3.png
  # The same fitted work as ImageMagick's: the plain fit, no face search.
  run ours "$tool" --overwrite --no-face-fit --template stage.jpg -o "$work/ours" --per-output 3 photo01.jpg photo02.jpg photo03.jpg
  # As users run it: the smart fit searches each photo for a face.
  run smart "$tool" --overwrite --template stage.jpg -o "$work/smart" --per-output 3 photo01.jpg photo02.jpg photo03.jpg
  run im "${im[@]}"
  run vips "${vips[@]}"
done
echo "picjester-render $(figures ours); with the smart fit $(figures smart)"
echo "floor $(figures floor); ImageMagick $(figures im); libvips $(figures vips)"
ratio Render/Floor ours floor
ratio Render/ImageMagick ours im
ratio SmartRender/ImageMagick smart im
ratio Render/Vips ours vips
echo "$(ratio SmartRender/Vips smart vips)   aim: at most 1.00 (wall)"
echo "$(ratio SmartRender/PlainRender smart ours)   aim: at most 1.15"
echo "peak picjester-render MB: $(sort -n <(cut -d' ' -f3 "$work/ours.runs") | tail -1)"
echo "peak picjester-render with the smart fit MB: $(sort -n <(cut -d' ' -f3 "$work/smart.runs") | tail -1)   aim: at most 250"

# The batch: 20 phone photos into hole 1, one output each.
mkdir -p "$work/batch" "$work/im-batch"
mapfile -t geometry < <("$floor" make "$work/batch" 20 4000 3000)
cd "$work/batch"
cat >"$work/im-batch.sh" <<EOF
ls photo*.jpg | xargs -P2 -I{} convert stage.jpg \( {} -resize "${geometry[0]%%+*}!" \) \( m1.png -negate \) \
  -geometry "+${geometry[0]#*+}" -composite -quality 90 "$work/im-batch/{}"
EOF
for ((r = 1; r <= rounds; r++)); do
  run batch "$tool" --overwrite --no-face-fit --template stage.jpg -o "$work/ours-batch" photo*.jpg
  run imbatch bash "$work/im-batch.sh"
done
echo "batch of 20: picjester-render $(figures batch); ImageMagick xargs -P2 $(figures imbatch)"
ratio Batch/ImageMagick batch imbatch
echo "load after: $(uptime)"
