#!/usr/bin/env bash
# Builds Tidewick and starts it. With no service configured (no TIDEWICK_URL at configure time) it starts the
# local demo service and points the program at it. Without a display it runs under Xvfb with a stand-in panel,
# with the demo signing in on its own: it writes a snapshot of the page, says where, prints the tray item's menu,
# and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=$PWD/build
mkdir -p "$build"
# Another run command may be building the same tree: one build at a time.
exec {build_lock}>"$build/.run-build.lock"
flock "$build_lock"
# A configured tree reconfigures itself when the build files change; configuring again only costs time.
[ -f build/CMakeCache.txt ] || cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
flock -u "$build_lock"
exec {build_lock}>&-

# Each run has a folder of its own under build/run/, so that two runs at once never share one. A run holds the
# lock on its folder while it lasts (and so do the processes it starts); the folders of runs that have ended go.
runs=$build/run
mkdir -p "$runs"
for earlier in "$runs"/*; do
  [ -e "$earlier" ] || continue
  if [[ $(basename "$earlier") =~ ^run-[0-9]{8}-[0-9]{6}-.{4}$ ]]; then
    # One just made has no lock yet: it stays too.
    [ -f "$earlier/.lock" ] && { flock -n "$earlier/.lock" rm -rf "$earlier" || true; }
  else
    rm -rf "$earlier" # what the run command left when all runs shared build/run
  fi
done
run=$(mktemp -d "$runs/run-$(date +%Y%m%d-%H%M%S)-XXXX")
exec {run_lock}>"$run/.lock"
flock "$run_lock"
mkdir -p "$run/bin" "$run/share/tidewick"
# The program reads its service address from share/tidewick/info.json beside its own bin/ folder.
cp "$build/bin/tidewick" "$run/bin/tidewick"
# Its icons beside it too, which it names to the panel, and its translations.
cp -r "$build/share/icons" "$run/share/icons"
# And its settings schema, compiled, which it looks for there before the system's.
cp -r "$build/share/glib-2.0" "$run/share/glib-2.0"
cp -r "$build/share/locale" "$run/share/locale"

headless=true
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && headless=false

pids=()
groups=()
cleanup() {
  for group in "${groups[@]}"; do kill -- "-$group" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

if grep -q '"TidewickURL"' "$build/share/tidewick/info.json"; then
  cp "$build/share/tidewick/info.json" "$run/share/tidewick/info.json"
  echo "Using the configured service: $(cat "$build/share/tidewick/info.json" | tr -d '\n ')"
else
  demo=("$build/tools/demo-service/tidewick-demo-service" --port 0 --port-file "$run/demo.port"
        --log "$run/demo-service.log")
  # Nobody is there to sign in: the demo does it, and the window opens on the chat.
  $headless && demo+=(--sign-in-as "Demo user")
  "${demo[@]}" >/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$run/demo.port" ] && break; sleep 0.1; done
  port=$(cat "$run/demo.port")
  home="http://127.0.0.1:$port/"
  $headless && home+="#chat"
  printf '{"TidewickURL": "%s"}\n' "$home" > "$run/share/tidewick/info.json"
  echo "Demo service: http://127.0.0.1:$port/ (request log: $run/demo-service.log)"
fi

if ! $headless; then
  echo "Starting Tidewick. Closing the window only hides it; quit with Ctrl+Q."
  "$run/bin/tidewick" "$@"
else
  echo "No display: running Tidewick under Xvfb with a stand-in panel, and writing a snapshot of the page."
  # In a process group of its own, so that stopping it stops the X server and the bus with it. What the bus and
  # the services it starts print goes to the log; the script reports on descriptors 3 and 4.
  NO_AT_BRIDGE=1 setsid xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
    /usr/bin/python3 -m scripts.headless_run --report-fd 3 --error-fd 4 \
    "$run/bin/tidewick" "$run/tidewick.png" "$run/tidewick.log" 3>&1 4>&2 >>"$run/tidewick.log" 2>&1 &
  groups+=($!)
  wait "$!"
fi
