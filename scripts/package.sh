#!/usr/bin/env bash
# Makes the release package build/Trevelyx-1.0-win32.zip: the 32-bit Trevelyx.exe (built into
# build/win32, stripped by the build, and checked by tests/release/check_release.py) and README.md,
# both at the top of the zip. Prints the zip's path on stdout; everything else goes to stderr.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
"$root/scripts/deps.sh" >&2

# The same 32-bit release build as scripts/build.sh, without the 64-bit test build.
cmake -S "$root" -B "$root/build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >&2
cmake --build "$root/build/win32" -j"$jobs" >&2

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$root/build/win32/Trevelyx.exe" "$stage/Trevelyx.exe"
python3 "$root/tests/release/check_release.py" "$stage/Trevelyx.exe" >&2
cp "$root/README.md" "$stage/README.md"

zip="$root/build/Trevelyx-1.0-win32.zip"
rm -f "$zip"
# README.md with CRLF line ends (-l), so that Notepad on older Windows shows its lines.
(cd "$stage" && zip -q -X "$zip" Trevelyx.exe && zip -q -X -l "$zip" README.md)
echo "$zip"
