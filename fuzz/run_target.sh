#!/usr/bin/env bash
# Runs one fuzz target: replays its seeds and its corpus, then fuzzes until TIDEWICK_FUZZ_SECONDS (default 5) have
# passed, or for TIDEWICK_FUZZ_RUNS inputs when that is set. New inputs and any crash go under the work folder, and
# a one-line summary (runs, coverage, time) to <work folder>/summary.
# Usage: run_target.sh <fuzz binary> <seed folder> <work folder> [libFuzzer flags...]
set -uo pipefail
binary=$1 seeds=$2 work=$3
shift 3
name=$(basename "$binary")
mkdir -p "$work/corpus" "$work/artifacts"
args=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/")
if [ -n "${TIDEWICK_FUZZ_RUNS:-}" ]; then
  args+=(-runs="$TIDEWICK_FUZZ_RUNS")
else
  args+=(-max_total_time="${TIDEWICK_FUZZ_SECONDS:-5}")
fi
args+=("$@")
"$binary" "${args[@]}" "$work/corpus" "$seeds" 2>&1 | tee "$work/last.log"
status=${PIPESTATUS[0]}

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/last.log")
seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$work/last.log")
coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/last.log" | tail -n 1)
if [ "$status" -eq 0 ]; then
  echo "$name: ${runs:-?} runs in ${seconds:-?} s, $coverage" | tee "$work/summary"
else
  echo "$name: FAILED after ${runs:-?} runs, $coverage; inputs in $work/artifacts" | tee "$work/summary"
fi
exit "$status"
