#!/usr/bin/env bash
# Installs what is missing, builds, and prints every benchmark figure (nothing here is a test):
# in-process costs of the crosshair and the tick, then the real Trevelyx.exe measured from outside.
#   scripts/bench.sh [seconds per CPU phase, default 30]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" >/dev/null
export TREVELYX_DISPLAY=${TREVELYX_DISPLAY:-:80}
export TREVELYX_PREFIX=${TREVELYX_PREFIX:-$root/build/wine-bench}
TREVELYX_STARTED_DIR=$(mktemp -d)  # scripts/wine-env.sh writes the PID of an Xvfb it starts here
export TREVELYX_STARTED_DIR
stop() {
  WINEPREFIX=$TREVELYX_PREFIX /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  for file in "$TREVELYX_STARTED_DIR"/*.pid; do
    [ -f "$file" ] && kill "$(cat "$file")" 2>/dev/null || true
  done
  rm -rf "$TREVELYX_STARTED_DIR"
}
trap stop EXIT
"$root/scripts/wine-env.sh" cmd.exe /c exit >/dev/null

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(free -g | awk '/Mem:/{print $2}') GiB; $(/usr/lib/wine/wine64 --version 2>/dev/null || true)"
echo "executables: release (i686) $(stat -c %s "$root/build/win32/Trevelyx.exe") bytes, test build (x86_64) $(stat -c %s "$root/build/x64/Trevelyx.exe") bytes"
"$root/scripts/wine-env.sh" "$root/build/x64/bench_tick.exe"
"$root/scripts/wine-env.sh" "$root/build/x64/bench_process.exe" "${1:-30}"
"$root/scripts/wine-env.sh" "$root/build/x64/bench_switch.exe"
"$root/scripts/wine-env.sh" "$root/build/x64/bench_follow.exe" "${1:-30}"
