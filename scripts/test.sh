#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test under Wine, on displays of its
# own (the tests move the pointer and press keys), and stops what it started, by process id.
# Three desktops work side by side: the main one, the soak test's and the 32-bit release's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"

export TREVELYX_DISPLAY=${TREVELYX_DISPLAY:-:77}
export TREVELYX_PREFIX=${TREVELYX_PREFIX:-$root/build/wine}
export TREVELYX_LINGER=${TREVELYX_LINGER:-60}
# Keeps each test desktop open from one test program to the next (see tests/keeper).
export TREVELYX_DESKTOP_KEEPER=$root/build/x64/desktop_keeper.exe
# scripts/wine-env.sh writes the PID of every Xvfb it starts here.
TREVELYX_STARTED_DIR=$(mktemp -d)
export TREVELYX_STARTED_DIR
warming=()
cleanup() {
  for pid in "${warming[@]}"; do kill "$pid" 2>/dev/null || true; done
  # The prefixes are this build's own: the main one and those of the desktops beside it (whose
  # desktop keepers would otherwise hold their servers).
  for prefix in "$TREVELYX_PREFIX" "$root"/build/x64/wine-*/; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  done
  for file in "$TREVELYX_STARTED_DIR"/*.pid; do
    [ -f "$file" ] && kill "$(cat "$file")" 2>/dev/null || true
  done
  rm -rf "$TREVELYX_STARTED_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# First start of a new prefix takes a while; do it before the clock of the first test runs, for
# every desktop whose tests take turns, side by side: the two of the end-to-end tests, the
# in-process tests' and the 32-bit release's (displays and prefixes as in tests/CMakeLists.txt).
cached() { sed -n "s/^$1:STRING=//p" "$root/build/x64/CMakeCache.txt"; }
warm() {  # display prefix
  TREVELYX_DISPLAY=$1 TREVELYX_PREFIX=$2 "$root/scripts/wine-env.sh" cmd.exe /c exit >/dev/null ||
    { echo "test.sh: could not prepare Wine in $2 (see above)" >&2; return 1; }
}
win32_display=$(cached TREVELYX_WIN32_DISPLAY)
unit_display=$(cached TREVELYX_UNIT_DISPLAY)
e2e2_display=$(cached TREVELYX_E2E2_DISPLAY)
warm "${win32_display:-:76}" "$root/build/x64/wine-win32" &
warming+=($!)
warm "${unit_display:-:75}" "$root/build/x64/wine-unit" &
warming+=($!)
warm "${e2e2_display:-:74}" "$root/build/x64/wine-e2e2" &
warming+=($!)
warm "$TREVELYX_DISPLAY" "$TREVELYX_PREFIX" || exit 1
# A desktop beside the main one that could not be had now is made by its first test, as the soak's
# and the screens' are; said here, so that a failure of that test is not a mystery.
for pid in "${warming[@]}"; do
  wait "$pid" || echo "test.sh: one of the desktops beside the main one is not ready (see above); its first test makes it" >&2
done
warming=()

cd "$root/build/x64"
# Each desktop runs one test at a time, and the desktops run side by side: the in-process tests',
# the two of the end-to-end tests, the soak test's, the 32-bit release's and the screens' (another
# DPI, two monitors, no visual style). Most of their time is spent waiting for the screen.
ctest --output-on-failure --timeout 300 -j5 "$@"
