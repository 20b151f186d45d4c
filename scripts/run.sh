#!/usr/bin/env bash
# Installs what is missing, builds, and runs Trevelyx under Wine in a virtual desktop: on your X
# display when there is one; otherwise headless on Xvfb, where it moves the pointer around and
# writes a screenshot whose path it prints.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" >/dev/null
exe="$root/build/x64/Trevelyx.exe"
export TREVELYX_PREFIX=${TREVELYX_PREFIX:-$root/build/wine}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Trevelyx runs in the Wine desktop on $DISPLAY. Right-click its tray icon and choose Exit to end it."
  exec "$root/scripts/wine-env.sh" "$exe"
fi

export TREVELYX_DISPLAY=:78
unset DISPLAY
stop() {
  WINEPREFIX=$TREVELYX_PREFIX /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  pkill -f "Xvfb $TREVELYX_DISPLAY " >/dev/null 2>&1 || true
}
trap stop EXIT
"$root/scripts/wine-env.sh" "$exe" &
export DISPLAY=$TREVELYX_DISPLAY
sleep 3
for p in "300 200" "900 500" "640 400"; do
  xdotool mousemove $p
  sleep 0.5
done
shot="$root/build/trevelyx-screenshot.png"
import -window root "$shot"
echo "No display: Trevelyx ran headless on Xvfb; screenshot: $shot"
