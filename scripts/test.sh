#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a few seconds. Each is a workflow of
# CMakePresets.json: configure, build and test with the presets of its name.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The tree is formatted as .clang-format says; the layers are checked by CTest (test "layers").
bash tools/check_format.sh

# A workflow takes no -j; cmake --build and ctest read these instead.
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs
cmake --workflow --preset default
# Under the sanitizers the build preset makes only what the unit-labelled tests need.
cmake --workflow --preset asan
# The fuzz targets over the core (clang): each replays its seeds and fuzzes for a few seconds.
cmake --workflow --preset fuzz
