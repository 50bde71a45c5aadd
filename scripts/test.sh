#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a few seconds. Each is a workflow of
# CMakePresets.json: configure, build and test with the presets of its name. Every one of them treats a warning as
# an error.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The tree is formatted as .clang-format says; the layers are checked by CTest (test "layers").
bash tools/check_format.sh

# A workflow takes no -j; cmake --build and ctest read these instead.
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs
# The default build with warnings as errors (preset "ci"), so that a warning fails the run.
cmake --workflow --preset ci
# Under the sanitizers the build preset makes only what the unit-labelled tests need.
cmake --workflow --preset asan
# The fuzz targets over the core (clang): each replays its seeds and fuzzes for a few seconds.
cmake --workflow --preset fuzz
