#!/usr/bin/env bash
# Builds both targets: the 32-bit release Trevelyx.exe (build/win32) and the 64-bit build with its
# tests and benchmarks (build/x64). With target names, builds only those, in build/x64.
#   scripts/build.sh [target...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$root/build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$root/build/win32" -j"$jobs"
fi
cmake -S "$root" -B "$root/build/x64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DTREVELYX_TESTS=ON \
  -DTREVELYX_RELEASE_EXE="$root/build/win32/Trevelyx.exe" >/dev/null
cmake --build "$root/build/x64" -j"$jobs" ${1:+--target "$@"}
