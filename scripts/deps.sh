#!/usr/bin/env bash
# Installs what building and testing Trevelyx needs on Debian 12, and nothing that is there already.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in cmake make python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 wine xvfb xdotool imagemagick x11-utils x11-xserver-utils googletest zip; do
  have "$p" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${need[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
