#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test under Wine, on a display of
# its own (the tests move the pointer and press keys), and stops what it started.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"

export TREVELYX_DISPLAY=${TREVELYX_DISPLAY:-:77}
export TREVELYX_PREFIX=${TREVELYX_PREFIX:-$root/build/wine}
export TREVELYX_LINGER=${TREVELYX_LINGER:-60}
cleanup() {
  # The soak test runs in a desktop of its own: prefix build/x64/wine-soak on display :79.
  for prefix in "$TREVELYX_PREFIX" "$root/build/x64/wine-soak"; do
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  done
  for display in "$TREVELYX_DISPLAY" :79; do pkill -f "Xvfb $display " >/dev/null 2>&1 || true; done
}
trap cleanup EXIT
# First start of a new prefix takes a while; do it before the clock of the first test runs.
"$root/scripts/wine-env.sh" cmd.exe /c exit >/dev/null 2>&1 || true

cd "$root/build/x64"
# Two at a time: the soak test beside the rest, which take turns on the shared desktop.
ctest --output-on-failure --timeout 300 -j2 "$@"
