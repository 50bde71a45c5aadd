#!/usr/bin/env bash
# Builds the program and the demo service with AddressSanitizer and UndefinedBehaviorSanitizer (preset "asan",
# build-asan/) and runs every end-to-end suite against that build. Every instrumented process (the program, the demo
# service) writes what the sanitizers find to build-asan/sanitizer-reports/: a report there, or a failed suite, fails
# the run. WebKit's own processes are not instrumented; leaks of the libraries the program loads that are not its
# doing are suppressed in tools/lsan.supp, each with its reason.
#
#   bash scripts/asan_e2e.sh                  # every suite
#   bash scripts/asan_e2e.sh 'e2e.(stop|tray)$'   # those whose CTest name matches
set -euo pipefail
cd "$(dirname "$0")/.."

filter=${1:-}
cmake --preset asan >/dev/null
# Everything: the package suite installs what the build tree installs (icons, launcher, metadata), not only the two
# programs.
cmake --build build-asan -j "${JOBS:-$(nproc)}"

reports=$PWD/build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# The session harness hands every *SAN_OPTIONS variable on to what it starts. Reports go to files, one per process,
# so that none is lost in a log the tests do not read. Leaks are looked for at every exit: a polite stop ends the
# program through main(), as "Quit Tidewick" does.
# Whole stacks (the libraries are built without frame pointers), so that a report names the code that asked. Freed
# memory is held back for use-after-free checks up to 8 MiB rather than ASan's 256: the faults suite bounds how
# much the program may grow while it reads and drops 50 MB documents.
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
ASAN_OPTIONS+=":fast_unwind_on_malloc=0:malloc_context_size=40:quarantine_size_mb=8"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"

status=0
ctest --test-dir build-asan -L e2e ${filter:+-R "$filter"} --output-on-failure || status=$?

found=$(find "$reports" -type f | sort)
if [ -n "$found" ]; then
  for report in $found; do
    echo "=== $report"
    cat "$report"
  done
  echo "The sanitizers reported $(echo "$found" | wc -l) time(s): see above."
  status=1
fi
exit "$status"
