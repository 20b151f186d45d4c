#!/usr/bin/env bash
# Runs a Windows program under wine64 inside the Trevelyx test desktop, creating what is missing:
# an X display (Xvfb, when $DISPLAY is not set or not reachable), the Wine prefix, and the
# 1280x800 virtual desktop. Returns the program's own exit code.
#   scripts/wine-env.sh prog.exe [args...]
# Environment: TREVELYX_PREFIX (default: <repo>/.wine); TREVELYX_DISPLAY, an X display to use
# (started as Xvfb when it is not there); without it $DISPLAY is used, or :77 when there is none;
# TREVELYX_DPI, the DPI a new prefix gets (96 when unset).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${TREVELYX_PREFIX:-$here/../.wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
desk=Trevelyx
wine=/usr/lib/wine/wine64

ensure_display() {
  if [ -n "${TREVELYX_DISPLAY:-}" ]; then
    export DISPLAY=$TREVELYX_DISPLAY
  elif [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return
  else
    export DISPLAY=:77
  fi
  if ! xdpyinfo >/dev/null 2>&1; then
    local n=${DISPLAY#:}
    rm -f "/tmp/.X${n}-lock" "/tmp/.X11-unix/X${n}"
    setsid Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 < /dev/null &
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  fi
}

ensure_prefix() {
  [ -f "$WINEPREFIX/.trevelyx-ready" ] && return
  mkdir -p "$WINEPREFIX"
  (
    exec 9>"$WINEPREFIX.lock"
    flock 9
    [ -f "$WINEPREFIX/.trevelyx-ready" ] && exit 0
    "$wine" wineboot -i >/dev/null 2>&1 || true
    reg=$(mktemp --suffix=.reg)
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="%s"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"%s"="1280x800"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops\\%s]\r\n"EnableShell"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n' "$desk" "$desk" "$desk" > "$reg"
    "$wine" regedit "$reg" >/dev/null 2>&1
    # TREVELYX_DPI: a prefix of another DPI (dots per inch), before the desktop first starts.
    if [ -n "${TREVELYX_DPI:-}" ]; then
      printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n' "$TREVELYX_DPI" > "$reg"
      "$wine" regedit "$reg" >/dev/null 2>&1
    fi
    rm -f "$reg"
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.trevelyx-ready"
  )
}

# The desktop (with its taskbar) is started apart, with no terminal attached: whatever Wine starts
# along with the first program outlives it, and must not hold the caller's output open.
ensure_desktop() {
  xdotool search --name "^$desk - Wine desktop\$" >/dev/null 2>&1 && return
  /usr/lib/wine/wineserver -p"${TREVELYX_LINGER:-30}" </dev/null >/dev/null 2>&1 || true
  setsid "$wine" explorer.exe "/desktop=$desk,1280x800" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 200); do
    xdotool search --name "^$desk - Wine desktop\$" >/dev/null 2>&1 && return
    sleep 0.05
  done
}

ensure_display
ensure_prefix
ensure_desktop
exec "$wine" "$@"
