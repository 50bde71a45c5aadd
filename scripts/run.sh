#!/usr/bin/env bash
# Builds Tidewick and starts it. With no service configured (no TIDEWICK_URL at configure time) it starts the
# local demo service and points the program at it. Without a display it runs under Xvfb, writes a snapshot of
# the page, says where, and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

build=$PWD/build
run=$build/run
rm -rf "$run"
mkdir -p "$run/bin" "$run/share/tidewick"
# The program reads its service address from share/tidewick/info.json beside its own bin/ folder.
cp "$build/bin/tidewick" "$run/bin/tidewick"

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
  rm -f "$run/demo.port"
  "$build/tools/demo-service/tidewick-demo-service" --port 0 --port-file "$run/demo.port" \
    --log "$run/demo-service.log" >/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$run/demo.port" ] && break; sleep 0.1; done
  port=$(cat "$run/demo.port")
  printf '{"TidewickURL": "http://127.0.0.1:%s/"}\n' "$port" > "$run/share/tidewick/info.json"
  echo "Demo service: http://127.0.0.1:$port/ (request log: $run/demo-service.log)"
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting Tidewick. Closing the window only hides it; quit with Ctrl+Q."
  "$run/bin/tidewick" "$@"
else
  shot=$run/tidewick.png
  rm -f "$shot"
  echo "No display: running Tidewick under Xvfb and writing a snapshot of the page."
  # In a process group of its own, so that stopping it stops the X server and the bus with it.
  setsid xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$run/bin/tidewick" --snapshot "$shot" \
    >"$run/tidewick.log" 2>&1 &
  groups+=($!)
  for _ in $(seq 600); do [ -s "$shot" ] && break; sleep 0.1; done
  if [ -s "$shot" ]; then
    sleep 1
    echo "Snapshot written: $shot"
  else
    echo "No snapshot after 60 s; see $run/tidewick.log" >&2
    exit 1
  fi
fi
