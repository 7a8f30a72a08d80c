#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each for SECONDS
# (default 60), two at a time, and prints executions, executions per second
# and coverage per target. Inputs that crash, leak, run out of memory or take
# too long are findings; they land in build-fuzz/findings/<target>/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET ...]
#
# The limits per input are the decode budget's (the targets set it lower
# still): PJ_FUZZ_RSS_MB (default 512), PJ_FUZZ_MALLOC_MB (largest single
# allocation, default 512) and PJ_FUZZ_TIMEOUT (seconds per input, default 5,
# wall clock: raise it on a machine busy with other work); a larger default
# lets a 1 GB, 60-second decode pass as clean. PJ_FUZZ_PARALLEL (default 2) sets how many
# targets run at once. The corpus each run grows is kept in
# build-fuzz/corpus/<target>/ and reused by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
rss_mb=${PJ_FUZZ_RSS_MB:-512}
malloc_mb=${PJ_FUZZ_MALLOC_MB:-512}
per_input=${PJ_FUZZ_TIMEOUT:-5}
parallel=${PJ_FUZZ_PARALLEL:-2}

scripts/deps.sh fuzz

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"
fi

# The seed corpora are drawn from the bundled content of the ordinary build.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build build -j2 --target pj_fuzz_seeds

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPICJESTER_FUZZ=ON -DPICJESTER_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j2 --target fuzz-all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build-fuzz/fuzz/fuzz-*; do targets+=("${exe##*/fuzz-}"); done
fi

mkdir -p build-fuzz/logs
run_one() {
  local t=$1
  local corpus=build-fuzz/corpus/$t findings=build-fuzz/findings/$t
  mkdir -p "$corpus" "$findings"
  local inputs=("$corpus" "build/fuzz-seeds/$t")
  [ -d "tests/fuzz/regressions/$t" ] && inputs+=("tests/fuzz/regressions/$t")
  # Leak checks stay on; the system's decoders are not instrumented, so the
  # memory and time bounds per input are what catches them misbehaving.
  QT_QPA_PLATFORM=offscreen nice -n 19 "build-fuzz/fuzz/fuzz-$t" "${inputs[@]}" \
    -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -malloc_limit_mb="$malloc_mb" -timeout="$per_input" \
    -print_final_stats=1 -artifact_prefix="$findings/" >"build-fuzz/logs/$t.log" 2>&1 || true
}
export -f run_one
export seconds rss_mb malloc_mb per_input
# A small quarantine and no fill of fresh blocks: the readers allocate and
# free a lot per input, and the default 256 MB quarantine turns every
# allocation into fresh pages (2 to 3 times fewer executions per second).
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

status=0
printf '%-18s %14s %10s %8s %8s %s\n' target executions exec/s cov ft findings
for t in "${targets[@]}"; do
  log=build-fuzz/logs/$t.log
  # A run that stopped at a finding prints no final statistics.
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
  found=$(find "build-fuzz/findings/$t" -type f ! -name 'slow-unit-*' | wc -l)
  printf '%-18s %14s %10s %8s %8s %s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$found"
  [ "$found" -eq 0 ] && [ -n "$execs" ] || status=1
done
exit $status
