#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests; then says how many
# tests were skipped and why (from CTest's JUnit results).
# VASP_SANITIZE=1 builds a separate tree with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh
vasp_install_missing_packages
jobs="${VASP_JOBS:-$(nproc)}"
if [ "${VASP_SANITIZE:-0}" = 1 ]; then
  dir=build-sanitize; extra=(-DVASP_SANITIZE=ON -DVASP_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug)
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
else
  dir=build; extra=()
fi
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
results="$PWD/$dir/ctest-results.xml"
rm -f "$results"
status=0
ctest --test-dir "$dir" --output-on-failure -j"$jobs" --output-junit "$results" || status=$?
bash scripts/skipped-tests.sh "$results" || status=1
exit "$status"
