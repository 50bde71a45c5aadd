#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The tree is formatted as .clang-format says; the layers are checked by CTest (test "layers").
bash tools/check_format.sh

jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

# Under the sanitizers only what the unit-labelled tests need is built: the display-free logic, the controller and
# the HTTP client with its worker.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target tidewick_unit_tests tidewick_controller_tests tidewick_demo_service_tests \
  tidewick_gtk_tests
ctest --preset asan -j "$jobs"

# The fuzz targets over the core (clang): each replays its seeds and fuzzes for a few seconds.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
