#!/bin/bash
# Runs the real-desktop scenarios of tests/realdesk/ through the shared real-desktop command, each on the desktop
# its file names ("desktop: kde-wayland" in its docstring), one session each: all of them, or those named.
#
#   bash scripts/realdesk.sh                       # every scenario
#   bash scripts/realdesk.sh kde_hot_key_toggles   # one, by its file's name
#
# REAL_DESKTOP names the command (default /work/shared/desktops/real-desktop, or ../shared/desktops/real-desktop
# beside the checkout). Not part of the test command: a first run builds the desktops' roots, for some minutes.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
real_desktop=${REAL_DESKTOP:-}
if [[ -z $real_desktop ]]; then
  for candidate in /work/shared/desktops/real-desktop "$top/../shared/desktops/real-desktop"; do
    [[ -x $candidate ]] && real_desktop=$candidate && break
  done
fi
[[ -n $real_desktop && -x $real_desktop ]] || { echo "realdesk: no real-desktop command (set REAL_DESKTOP)" >&2; exit 2; }

scenarios=()
if (($#)); then
  for name in "$@"; do
    file=tests/realdesk/${name%.py}.py
    [[ -f $file ]] || { echo "realdesk: no scenario $file" >&2; exit 2; }
    scenarios+=("$file")
  done
else
  for file in tests/realdesk/*.py; do
    [[ $(basename "$file") == _* ]] || scenarios+=("$file")
  done
fi

failed=()
for file in "${scenarios[@]}"; do
  name=$(basename "$file" .py)
  desktops=$(sed -n 's/^desktop: *\([a-z0-9 -]*\).*/\1/p' "$file" | head -n 1)
  [[ -n $desktops ]] || { echo "realdesk: $file names no desktop" >&2; failed+=("$name"); continue; }
  # A scenario may name several desktops ("desktop: gnome-wayland gnome-x11"): it runs on each.
  for desktop in $desktops; do
    run=$name
    [[ $desktops == "$desktop" ]] || run=$name@$desktop
    out=${XDG_CACHE_HOME:-$HOME/.cache}/tidewick-desktops/realdesk/$run
    # A folder given with --out is not emptied by real-desktop, and what a run left there is handed back to us.
    rm -rf "$out"
    echo "== $run on $desktop (pictures and logs: $out)"
    if "$real_desktop" "$desktop" --out "$out" -- python3 "$file"; then
      echo "== $run: passed"
    else
      echo "== $run: FAILED"
      failed+=("$run")
    fi
  done
done
if ((${#failed[@]})); then
  echo "realdesk: failed: ${failed[*]}"
  exit 1
fi
echo "realdesk: all ${#scenarios[@]} passed"
