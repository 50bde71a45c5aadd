#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, AddressSanitizer + UndefinedBehaviorSanitizer) and runs every one
# of them for [seconds] (default 60), two at a time. Each keeps its corpus and any failing input under
# build-fuzz/fuzz/work/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
status=0
TIDEWICK_FUZZ_SECONDS=$seconds ctest --preset fuzz -j 2 --timeout $((seconds + 600)) || status=$?
cat build-fuzz/fuzz/work/*/summary
exit "$status"
