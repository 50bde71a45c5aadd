#!/usr/bin/env bash
# Builds Tidewick. The desktop program itself is not part of the build yet: this prints what will be started.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

echo
echo "Built the core library, the unit tests and the benchmarks in build/."
echo "Bundle information: build/share/tidewick/info.json"
echo "Not built yet: the desktop program (build/tidewick), which this command will start against the local"
echo "demo service once it lands."
