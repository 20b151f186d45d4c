#!/usr/bin/env bash
# Installs what building and testing Trevelyx needs on Debian 12, and nothing that is there already.
# Where the machine runs 32-bit x86 code, that includes wine32:i386, which runs the 32-bit release
# under test; where it does not, says so and goes on (those tests are then skipped).
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in cmake make python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 wine xvfb xdotool imagemagick x11-utils x11-xserver-utils googletest zip gcc libx11-dev libxext-dev libxtst-dev; do
  have "$p" || need+=("$p")
done

# Whether the kernel runs 32-bit x86 programs: a 93-byte static i386 ELF that only calls exit(0).
runs_i386() {
  local probe
  probe=$(mktemp)
  printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\3\0\1\0\0\0\124\200\4\010\064\0\0\0\0\0\0\0\0\0\0\0\064\0\040\0\1\0\0\0\0\0\0\0'\
'\1\0\0\0\0\0\0\0\0\200\4\010\0\200\4\010\135\0\0\0\135\0\0\0\5\0\0\0\0\020\0\0'\
'\270\1\0\0\0\061\333\315\200' >"$probe"
  chmod +x "$probe"
  local rc=0
  "$probe" 2>/dev/null || rc=$?
  rm -f "$probe"
  return $rc
}
wine32=no
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  if runs_i386; then
    wine32=yes
    have wine32:i386 || need+=("wine32:i386")
  else
    echo "deps.sh: this machine does not run 32-bit x86 code (the kernel refuses i386 programs), so wine32 cannot" >&2
    echo "         run here either: the tests of the 32-bit release Trevelyx.exe will be skipped." >&2
  fi
fi
[ ${#need[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${need[*]}"
if [ "$wine32" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
