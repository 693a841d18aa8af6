#!/usr/bin/env bash
# Builds the fuzz harnesses with clang (build-fuzz/) and runs each for a
# bounded time, several at once. A finding fails the run: its log and the
# input, as hex, are printed, and the input stays in build-fuzz/findings/.
#
#   bash fuzz/run.sh [HARNESS...]     all harnesses when none is named
#
# VASP_FUZZ_SECONDS  time per harness (default 30)
# VASP_JOBS          harnesses run at once, and build jobs (default: the cores)
# Keep an input that failed, once fixed, as fuzz/regressions/<harness>/<name>:
# the ordinary tests run it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh
vasp_install_missing_fuzz_packages

seconds="${VASP_FUZZ_SECONDS:-30}"
jobs="${VASP_JOBS:-$(nproc)}"
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVASP_FUZZ=ON -DVASP_WITH_QT=OFF \
  -DVASP_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target vasp_fuzzers

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for dir in fuzz/corpus/*/; do harnesses+=("$(basename "$dir")"); done
fi

root="$PWD"
findings="$root/$build/findings"
logs="$root/$build/logs"
mkdir -p "$findings" "$logs"
# The harnesses' own files go to a memory file system when there is one.
scratch="$(mktemp -d /dev/shm/vasp-fuzz-run.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local name="$1" corpus="$root/$build/corpus/$1" seeds=("$root/fuzz/corpus/$1")
  [ -d "$root/fuzz/regressions/$name" ] && seeds+=("$root/fuzz/regressions/$name")
  mkdir -p "$corpus" "$findings/$name" "$scratch/$name"
  # New inputs go to the first folder; the seeds are only read.
  TMPDIR="$scratch/$name" "$root/$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$name/" \
    "$corpus" "${seeds[@]}" >"$logs/$name.log" 2>&1 && echo 0 >"$logs/$name.rc" || echo $? >"$logs/$name.rc"
}

echo "==> fuzzing ${harnesses[*]} for ${seconds} s each, ${jobs} at a time"
failed=()
for name in "${harnesses[@]}"; do
  [ -x "$build/fuzz/fuzz_$name" ] || { echo "error: no fuzz harness named $name" >&2; exit 2; }
  rm -f "$findings/$name"/* "$logs/$name.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$name" &
done
wait
for name in "${harnesses[@]}"; do
  if [ "$(cat "$logs/$name.rc" 2>/dev/null)" = 0 ]; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || echo '?')"
    echo "ok   $name ($runs runs)"
  else
    failed+=("$name")
  fi
done

for name in "${failed[@]}"; do
  echo
  echo "FAIL $name:"
  # The harness's own complaint and the sanitizer's verdict, then the end of the log.
  grep -a -m 8 -E "^$name: |ERROR: |SUMMARY: " "$logs/$name.log" || true
  echo "--- $logs/$name.log ends:"
  tail -n 60 "$logs/$name.log"
  for input in "$findings/$name"/*; do
    [ -f "$input" ] || continue
    echo "--- $input ($(wc -c <"$input") bytes), as hex:"
    od -An -tx1 -v "$input"
    echo "--- reproduce: $build/fuzz/fuzz_$name $input"
  done
done
[ ${#failed[@]} -eq 0 ] || { echo; echo "fuzzing found ${#failed[@]} failing harness(es): ${failed[*]}" >&2; exit 1; }
echo "==> fuzzing found nothing"
