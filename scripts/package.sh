#!/usr/bin/env bash
# Makes the release package build/Trevelyx-1.0-win32.zip: the 32-bit Trevelyx.exe (built into
# build/win32, stripped by the build, and checked by tests/release/check_release.py) and README.md,
# both at the top of the zip. The same commit gives the same bytes, the exe and the zip alike: the
# zip's entries carry the commit's time (SOURCE_DATE_EPOCH when set), fixed permissions and a fixed
# order. Prints the SHA-256 of the exe and of the zip, then the zip's path, on stdout; everything
# else goes to stderr.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
"$root/scripts/deps.sh" >&2

# The same 32-bit release build as scripts/build.sh, without the 64-bit test build.
cmake -S "$root" -B "$root/build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >&2
cmake --build "$root/build/win32" -j"$jobs" >&2
exe="$root/build/win32/Trevelyx.exe"
python3 "$root/tests/release/check_release.py" "$exe" >&2

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
zip="$root/build/Trevelyx-1.0-win32.zip"
# README.md with CRLF line ends, so that Notepad on older Windows shows its lines.
python3 - "$zip" "$SOURCE_DATE_EPOCH" "$exe" "$root/README.md" <<'PY'
import sys, time, zipfile
zip_path, epoch, exe, readme = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
# A zip keeps local time to two seconds, from 1980 on; UTC, so that no time zone shows in it.
stamp = time.gmtime(max(epoch, 315532800))[:6]
def entry(name):
    info = zipfile.ZipInfo(name, date_time=stamp)
    info.create_system = 3  # Unix, for the permissions below
    info.external_attr = 0o100644 << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info
with open(exe, "rb") as f:
    program = f.read()
with open(readme, "rb") as f:
    text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
with zipfile.ZipFile(zip_path, "w") as z:
    z.writestr(entry("Trevelyx.exe"), program, compresslevel=9)
    z.writestr(entry("README.md"), text, compresslevel=9)
PY
(cd "$(dirname "$exe")" && sha256sum Trevelyx.exe)
(cd "$(dirname "$zip")" && sha256sum "$(basename "$zip")")
echo "$zip"
