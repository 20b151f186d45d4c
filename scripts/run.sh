#!/usr/bin/env bash
# Installs what is missing, builds, and runs Trevelyx under Wine in a virtual desktop: on your X
# display when there is one; otherwise headless on an Xvfb of its own, beside Wine's Notepad, where
# it moves the pointer, checks the screen for the crosshair, the tray icon and the start-up notice,
# and writes a screenshot whose path it prints. Exits non-zero, saying why, when Trevelyx did not
# come up. Stops what it started (its Xvfb, its programs, its prefix's wineserver), nothing else.
#   TREVELYX_DISPLAY  the first display number to try for the headless run (default :78)
#   TREVELYX_PREFIX   the Wine prefix (default build/wine)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" Trevelyx >/dev/null
exe="$root/build/x64/Trevelyx.exe"
export TREVELYX_PREFIX=${TREVELYX_PREFIX:-$root/build/wine}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Trevelyx runs in the Wine desktop on $DISPLAY. Right-click its tray icon and choose Exit to end it."
  exec "$root/scripts/wine-env.sh" "$exe"
fi
unset DISPLAY

# Time limits, in seconds.
display_limit=20
prepare_limit=600  # a new prefix: 10 to 60 s on two cores, more on a busy machine
window_limit=30
# Screen layout: the 1280 x 800 desktop, Notepad where the registry puts it, the pointer inside it.
width=1280 height=800
notepad_x=60 notepad_y=40 notepad_w=820 notepad_h=560
pointer_stops=("700 250" "440 330")
blue="0 0 255"

xvfb="" jobs_started=()
stop() {
  local code=$?
  trap - EXIT INT TERM
  for pid in "${jobs_started[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Wine's processes belong to this run's prefix; its wineserver ends them all.
  WINEPREFIX=$TREVELYX_PREFIX /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  exit "$code"
}
trap stop EXIT
trap 'echo "run.sh: interrupted" >&2; exit 130' INT TERM
fail() {
  echo "run.sh: $*" >&2
  exit 1
}

# An Xvfb of our own on the first free display number from TREVELYX_DISPLAY on.
n=${TREVELYX_DISPLAY:-:78}
n=${n#:}
for _ in $(seq 20); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    Xvfb ":$n" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 </dev/null &
    xvfb=$!
    end=$((SECONDS + display_limit))
    until DISPLAY=:$n xdpyinfo >/dev/null 2>&1 || ! kill -0 "$xvfb" 2>/dev/null || [ $SECONDS -ge $end ]; do
      sleep 0.05
    done
    DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && break
    kill "$xvfb" 2>/dev/null || true
    xvfb=""
  fi
  n=$((n + 1))
done
[ -n "$xvfb" ] || fail "found no free X display to start Xvfb on (tried 20 numbers)"
export DISPLAY=:$n TREVELYX_DISPLAY=:$n

# Runs a step in the background so that Ctrl+C is heard at once, and waits for it.
in_background() {
  "$@" &
  local pid=$!
  jobs_started+=("$pid")
  wait "$pid"
}

# The prefix and the desktop (made when missing), and Notepad's window place.
reg=$(mktemp --suffix=.reg)
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Notepad]\r\n"iWindowPosX"=dword:%08x\r\n"iWindowPosY"=dword:%08x\r\n"iWindowPosDX"=dword:%08x\r\n"iWindowPosDY"=dword:%08x\r\n' \
  $notepad_x $notepad_y $notepad_w $notepad_h >"$reg"
started=$SECONDS
in_background timeout "$prepare_limit" "$root/scripts/wine-env.sh" regedit /S "$reg" ||
  fail "could not prepare Wine (prefix, desktop) in $TREVELYX_PREFIX: see the message above"
rm -f "$reg"
echo "Wine prefix and desktop ready after $((SECONDS - started)) s."

# The screen, as raw RGB, in $raw.
raw=$(mktemp --suffix=.rgb)
grab() { import -window root -depth 8 "rgb:$raw"; }
pixel() { od -An -tu1 -j $((($2 * width + $1) * 3)) -N3 "$raw" | xargs; }
# How many of the w x h pixels at (x, y) satisfy an awk condition on r, g, b.
count_pixels() {
  local x=$1 y=$2 w=$3 h=$4 cond=$5 row total=0
  for ((row = y; row < y + h; row++)); do
    total=$((total + $(od -An -tu1 -v -w3 -j $(((row * width + x) * 3)) -N $((w * 3)) "$raw" |
      awk "{ r = \$1; g = \$2; b = \$3 } $cond { n++ } END { print n + 0 }")))
  done
  echo "$total"
}
# Waits until a check of the screen holds; fails naming what did not appear.
wait_for() {
  local what=$1 check=$2 end=$((SECONDS + window_limit))
  until grab && $check; do
    [ $SECONDS -ge $end ] && fail "$what did not appear within ${window_limit} s"
    sleep 0.1
  done
}

sample="$root/build/trevelyx-sample.txt"
sed 's/$/\r/' "$root/README.md" >"$sample"
"$root/scripts/wine-env.sh" notepad.exe "Z:${sample//\//\\}" >/dev/null 2>&1 &
jobs_started+=("$!")
notepad_shown() {
  [ "$(count_pixels $((notepad_x + 200)) $((notepad_y + 300)) 300 20 'r == 255 && g == 255 && b == 255')" -gt 3000 ]
}
wait_for "Wine's Notepad" notepad_shown

xdotool mousemove ${pointer_stops[0]}
"$root/scripts/wine-env.sh" "$exe" &
app=$!
jobs_started+=("$app")
lines_at() {
  kill -0 "$app" 2>/dev/null || { wait "$app" && code=0 || code=$?; fail "Trevelyx.exe ended with exit code $code before its crosshair showed"; }
  [ "$(pixel "$1" $(($2 - 40)))" = "$blue" ] && [ "$(pixel "$1" $(($2 + 40)))" = "$blue" ] &&
    [ "$(pixel $(($1 - 40)) "$2")" = "$blue" ] && [ "$(pixel $(($1 + 40)) "$2")" = "$blue" ]
}
for stop_at in "${pointer_stops[@]}"; do
  xdotool mousemove $stop_at
  # shellcheck disable=SC2086
  wait_for "Trevelyx's crosshair at the pointer ($stop_at)" "lines_at ${stop_at}"
done
tray_icon_shown() { [ "$(count_pixels 1250 782 30 17 'r == 0 && g == 0 && b == 255')" -gt 5 ]; }
wait_for "Trevelyx's tray icon" tray_icon_shown
# The notice's light blue, above the taskbar at the bottom-right corner.
notice_shown() { [ "$(count_pixels 940 700 330 60 'b > 200 && r < 225 && r > 120')" -gt 2000 ]; }
notice="and the start-up notice"
notice_shown || notice="(the start-up notice had already gone)"

shot="$root/build/trevelyx-screenshot.png"
convert -size "${width}x${height}" -depth 8 "rgb:$raw" "$shot"
rm -f "$raw"
echo "Trevelyx ran headless on Xvfb $DISPLAY: its crosshair follows the pointer over Notepad, with the tray icon $notice."
echo "Screenshot: $shot"
