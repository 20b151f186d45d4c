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
win32=""
cleanup() {
  [ -n "$win32" ] && kill "$win32" 2>/dev/null || true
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
# the main desktop and, side by side, the 32-bit release's (display and prefix as in
# tests/CMakeLists.txt).
win32_display=$(sed -n 's/^TREVELYX_WIN32_DISPLAY:STRING=//p' "$root/build/x64/CMakeCache.txt")
TREVELYX_DISPLAY=${win32_display:-:76} TREVELYX_PREFIX=$root/build/x64/wine-win32 \
  "$root/scripts/wine-env.sh" cmd.exe /c exit >/dev/null &
win32=$!
"$root/scripts/wine-env.sh" cmd.exe /c exit >/dev/null ||
  { echo "test.sh: could not prepare Wine in $TREVELYX_PREFIX (see above)" >&2; exit 1; }
wait "$win32" || { echo "test.sh: could not prepare Wine in $root/build/x64/wine-win32 (see above)" >&2; exit 1; }

cd "$root/build/x64"
# Three at a time: the soak test and the 32-bit release's tests beside the rest, each in a desktop of
# its own; the tests of one desktop take turns.
ctest --output-on-failure --timeout 300 -j3 "$@"
