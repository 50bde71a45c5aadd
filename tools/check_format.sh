#!/bin/bash
# Fails when a C++ source under src, tests, bench, tools or fuzz differs from what .clang-format asks for.
# Usage: tools/check_format.sh [clang-format binary], from anywhere in the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${1:-clang-format-14}"
folders=()
for folder in src tests bench tools fuzz; do
  [ -d "$folder" ] && folders+=("$folder")
done
[ ${#folders[@]} -gt 0 ] || exit 0
find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cc' \) -print0 | sort -z |
  xargs -0 --no-run-if-empty "$formatter" --dry-run --Werror
