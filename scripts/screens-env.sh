#!/usr/bin/env bash
# Runs a Windows test program on a screen the shared test desktop cannot give, on an X display and
# in a Wine prefix of its own, and stops what it started when the program ends (the prefix stays).
#   scripts/screens-env.sh dpi <dots per inch> prog.exe [args...]
#       the 1280x800 Wine desktop of wine-env.sh, at that DPI
#   scripts/screens-env.sh theme off prog.exe [args...]
#       the 1280x800 Wine desktop of wine-env.sh, in a prefix with the visual style switched off
#       (the classic look)
#   scripts/screens-env.sh monitors <right|left> prog.exe [args...]
#       two 1280x800 monitors side by side, the second right or left of the primary, and no Wine
#       desktop (a Wine desktop is always one monitor); the program runs alone on the X screen
# Environment: TREVELYX_DISPLAY and TREVELYX_PREFIX (required). Returns the program's exit code.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=no-aslr.sh
source "$here/no-aslr.sh"
mode=${1:?mode: dpi, theme or monitors}
setting=${2:?dpi: dots per inch; theme: off; monitors: right or left}
shift 2
export DISPLAY=${TREVELYX_DISPLAY:?} WINEPREFIX=${TREVELYX_PREFIX:?}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
xvfb_pid=

fail() {
  echo "screens-env.sh: $*" >&2
  exit 125
}

stop() {
  # Until the server is gone: a program of the next run must not find this one's dying server.
  "$wineserver" -k >/dev/null 2>&1 || true
  timeout 30 "$wineserver" -w >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap stop EXIT

# An X screen of the given size; one already there is used if it has that size.
start_display() {
  if xdpyinfo >/dev/null 2>&1; then
    xdpyinfo | grep -q "dimensions: *$1 pixels" && return
    echo "$DISPLAY is running with another size than $1" >&2
    exit 1
  fi
  # -noreset: without it the monitors set below vanish when the last X client leaves.
  Xvfb "$DISPLAY" -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.05; done
  fail "Xvfb did not start on $DISPLAY"
}

# Wine reads the monitors through Xinerama (not RandR), the first one listed being the primary;
# without a window manager, Managed=N lets it place and maximize windows itself.
ensure_monitors_prefix() {
  [ -f "$WINEPREFIX/.trevelyx-monitors-ready" ] && return
  mkdir -p "$WINEPREFIX"
  (
    set -e
    trap '[ $? -eq 0 ] || echo "screens-env.sh: making the two-monitor prefix $WINEPREFIX failed at: $BASH_COMMAND" >&2' EXIT
    exec 9>"$WINEPREFIX.lock"
    flock 9
    [ -f "$WINEPREFIX/.trevelyx-monitors-ready" ] && exit 0
    # A prefix without the marker was left unfinished: make it again from nothing.
    find "$WINEPREFIX" -mindepth 1 -delete
    # Whatever server answers for this directory is not ours (see wine-env.sh's make_prefix).
    "$wineserver" -k >/dev/null 2>&1 9>&- || true
    timeout 60 "$wineserver" -w >/dev/null 2>&1 9>&- || true
    log=$(mktemp)
    timeout 300 "$wine" wineboot -i >"$log" 2>&1 9>&- || { tail -n 5 "$log" >&2; rm -f "$log"; false; }
    rm -f "$log"
    reg=$(mktemp --suffix=.reg)
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"UseXRandR"="N"\r\n"Managed"="N"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n' > "$reg"
    timeout 120 "$wine" regedit "$reg" >/dev/null 2>&1 9>&-
    rm -f "$reg"
    timeout 120 "$wineserver" -w 9>&-
    touch "$WINEPREFIX/.trevelyx-monitors-ready"
  )
}

case "$mode" in
  dpi)
    start_display 1280x800
    rc=0
    TREVELYX_DPI=$setting "$here/wine-env.sh" "$@" || rc=$?
    exit $rc
    ;;
  theme)
    [ "$setting" = off ] || { echo "theme: off, not $setting" >&2; exit 2; }
    start_display 1280x800
    rc=0
    TREVELYX_THEME=off "$here/wine-env.sh" "$@" || rc=$?
    exit $rc
    ;;
  monitors)
    case "$setting" in
      right) primary=+0+0 second=+1280+0 ;;
      left) primary=+1280+0 second=+0+0 ;;
      *) echo "monitors: right or left, not $setting" >&2; exit 2 ;;
    esac
    start_display 2560x800
    # Wine reads the layout when its server starts.
    "$wineserver" -k >/dev/null 2>&1 || true
    xrandr --delmonitor MON0 >/dev/null 2>&1 || true
    xrandr --delmonitor MON1 >/dev/null 2>&1 || true
    xrandr --setmonitor MON0 "1280/339x800/212$primary" screen ||
      fail "xrandr could not set the first monitor on $DISPLAY"
    xrandr --setmonitor MON1 "1280/339x800/212$second" none ||
      fail "xrandr could not set the second monitor on $DISPLAY"
    ensure_monitors_prefix
    # Wine's own Marlett, for the system's caption glyphs (see wine-env.sh).
    [ -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ] || cp /usr/share/wine/fonts/marlett.ttf \
      "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    rc=0
    "$here/wine-env.sh" --as-is "$@" || rc=$?
    exit $rc
    ;;
  *)
    echo "mode: dpi, theme or monitors, not $mode" >&2
    exit 2
    ;;
esac
