#!/usr/bin/env bash
# Runs a Windows program under wine64 inside the Trevelyx test desktop, creating what is missing:
# an X display (Xvfb, when $DISPLAY is not set or not reachable), the Wine prefix, and the
# 1280x800 virtual desktop. Returns the program's own exit code; when the display, the prefix or
# the desktop cannot be had, says which and exits 125.
#   scripts/wine-env.sh prog.exe [args...]
#   scripts/wine-env.sh --as-is prog.exe [args...]
#       runs it on $DISPLAY in $WINEPREFIX as they are, with no virtual desktop (the caller made
#       them), only saying how it ended
# Environment: TREVELYX_PREFIX (default: <repo>/.wine); TREVELYX_DISPLAY, an X display to use
# (started as Xvfb when nothing serves it); without it $DISPLAY is used, or :77 when there is none.
# TREVELYX_DPI: the DPI a new prefix gets (96 when unset).
# TREVELYX_THEME: "off" makes a new prefix without a visual style (the classic look).
# TREVELYX_DESKTOP_KEEPER: a program started with a new desktop, that keeps it open (the tests').
# TREVELYX_STARTED_DIR: when set, the PID of an Xvfb started here is written into it, so that the
# caller can stop it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=no-aslr.sh
source "$here/no-aslr.sh"
export WINEPREFIX=${TREVELYX_PREFIX:-$here/../.wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
desk=Trevelyx
wine=/usr/lib/wine/wine64
setup_failed=125
# Time limits, in seconds, for what the program needs before it starts.
display_limit=20
prefix_limit=${TREVELYX_PREFIX_LIMIT:-300}
desktop_limit=60

fail() {
  echo "wine-env.sh: $*" >&2
  exit "$setup_failed"
}

ensure_display() {
  if [ -n "${TREVELYX_DISPLAY:-}" ]; then
    export DISPLAY=$TREVELYX_DISPLAY
  elif [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return
  else
    export DISPLAY=:77
  fi
  xdpyinfo >/dev/null 2>&1 && return
  local n=${DISPLAY#:}
  n=${n%%.*}
  # Another server may hold the number without answering yet (it is starting); a lock whose process
  # is gone is cleared by Xvfb itself. Someone else's lock or socket is never removed here.
  local lock="/tmp/.X${n}-lock" xvfb="" holder=""
  [ -e "$lock" ] && holder=$(tr -d ' ' <"$lock" 2>/dev/null || true)
  if [ -z "$holder" ] || [ ! -d "/proc/$holder" ]; then
    setsid Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
    xvfb=$!
  fi
  local end=$((SECONDS + display_limit))
  until xdpyinfo >/dev/null 2>&1; do
    if [ -n "$xvfb" ] && ! kill -0 "$xvfb" 2>/dev/null; then
      # Lost the number to a server started at the same moment: use that one if it answers.
      xvfb=""
    fi
    [ $SECONDS -ge $end ] && fail "X display $DISPLAY did not answer within ${display_limit} s$(
      [ -e "$lock" ] && echo " (it is held by process $(tr -d ' ' <"$lock"), which is not ours; choose another TREVELYX_DISPLAY)")"
    sleep 0.05
  done
  if [ -n "$xvfb" ] && [ -n "${TREVELYX_STARTED_DIR:-}" ]; then
    echo "$xvfb" >"$TREVELYX_STARTED_DIR/xvfb$n.pid"
  fi
}

# Whether this machine runs 32-bit x86 code through wine32's loader (see scripts/deps.sh).
wine32_runs() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

# A prefix is ready when every step of making it succeeded; the ready marker says so, and whether
# wine32 was there (a prefix made without it has no 32-bit system and never gets one).
prefix_ready() {
  [ -f "$WINEPREFIX/.trevelyx-ready" ] || return 1
  local made_with
  made_with=$(cat "$WINEPREFIX/.trevelyx-ready")
  if wine32_runs; then [ "$made_with" = "wine32=yes" ]; else [ -n "$made_with" ]; fi
}

make_prefix() {
  if [ -e "$WINEPREFIX" ]; then
    echo "wine-env.sh: the Wine prefix $WINEPREFIX is unfinished or was made without wine32; making it again" >&2
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 9>&- || true
    timeout 60 /usr/lib/wine/wineserver -w >/dev/null 2>&1 9>&- || true
    rm -rf "$WINEPREFIX"
  fi
  echo "wine-env.sh: making the Wine prefix $WINEPREFIX (10 to 60 s, once)" >&2
  mkdir -p "$WINEPREFIX"
  touch "$WINEPREFIX/.trevelyx-making"
  # A wineserver is found by the directory's device and inode numbers: one still lingering for a
  # deleted directory that had this new one's numbers would answer for it, serving a prefix that is
  # gone. Nothing of ours runs here yet, so whatever answers is stopped.
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 9>&- || true
  timeout 60 /usr/lib/wine/wineserver -w >/dev/null 2>&1 9>&- || true
  local rc=0 log
  log=$(mktemp)
  # The lock's descriptor stays with us: the wineserver started here must not hold it.
  timeout "$prefix_limit" "$wine" wineboot -i >"$log" 2>&1 9>&- || rc=$?
  if [ $rc -ne 0 ]; then
    echo "wine-env.sh: what wineboot said:" >&2
    tail -n 5 "$log" | sed 's/^/  /' >&2
    rm -f "$log"
    fail "making the Wine prefix $WINEPREFIX failed: wineboot exited with $rc$(
      [ $rc -eq 124 ] && echo " (no end within ${prefix_limit} s)"
      [ $rc -eq 53 ] && echo " (Wine could not load a system DLL)")"
  fi
  rm -f "$log"
  local reg
  reg=$(mktemp --suffix=.reg)
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="%s"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"%s"="1280x800"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops\\%s]\r\n"EnableShell"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n' "$desk" "$desk" "$desk" > "$reg"
  # TREVELYX_DPI: a prefix of another DPI (dots per inch), before the desktop first starts.
  if [ -n "${TREVELYX_DPI:-}" ]; then
    printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n' "$TREVELYX_DPI" >> "$reg"
  fi
  if [ "${TREVELYX_THEME:-}" = off ]; then
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager]\r\n"ThemeActive"="0"\r\n' >> "$reg"
  fi
  timeout 120 "$wine" regedit "$reg" >/dev/null 2>&1 9>&- || rc=$?
  rm -f "$reg"
  [ $rc -eq 0 ] || fail "setting up the desktop in the Wine prefix $WINEPREFIX failed: regedit exited with $rc"
  # The registry reaches the disk when the wineserver ends.
  timeout 120 /usr/lib/wine/wineserver -w 9>&- || fail "the wineserver of $WINEPREFIX did not end after making it"
  if wine32_runs; then
    [ -n "$(ls -A "$WINEPREFIX/drive_c/windows/syswow64" 2>/dev/null)" ] ||
      fail "the Wine prefix $WINEPREFIX has no 32-bit system although wine32 runs"
    echo "wine32=yes" >"$WINEPREFIX/.trevelyx-making"
  else
    echo "wine32=no" >"$WINEPREFIX/.trevelyx-making"
  fi
  mv "$WINEPREFIX/.trevelyx-making" "$WINEPREFIX/.trevelyx-ready"
}

ensure_prefix() {
  prefix_ready && return
  mkdir -p "$(dirname "$WINEPREFIX")"
  # One maker at a time; whoever waited finds the prefix ready.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  prefix_ready || make_prefix
  exec 9>&-
}

# Debian's Wine does not find the Marlett font it ships, so the system's caption glyphs
# (DrawFrameControl, title bar buttons) come out as letters; Windows always has it.
ensure_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts marlett=/usr/share/wine/fonts/marlett.ttf
  [ -f "$fonts/marlett.ttf" ] || [ ! -f "$marlett" ] || cp "$marlett" "$fonts/" 2>/dev/null || true
}

desktop_shown() { xdotool search --name "^$desk - Wine desktop\$" >/dev/null 2>&1; }

# What stood in the desktop's way, for the message when it never came: whether the explorer.exe
# started for it still runs (or how it ended), whether the prefix's wineserver answers, and which
# named windows the display has instead.
desktop_state() {
  local explorer=$1 rc=0 server windows
  if kill -0 "$explorer" 2>/dev/null; then
    explorer="explorer.exe still running"
  else
    wait "$explorer" 2>/dev/null || rc=$?
    explorer="explorer.exe ended with exit code $rc"
  fi
  if /usr/lib/wine/wineserver -k0 >/dev/null 2>&1 9>&-; then server="running"; else server="not running"; fi
  windows=$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sort -u | head -n 5 | paste -sd '|' -)
  echo "$explorer; the prefix's wineserver: $server; visible named windows on $DISPLAY: ${windows:-none}; what Wine said: $(tail -n 5 "$desktop_log" 2>/dev/null | paste -sd '|' -)"
}

# The desktop (with its taskbar) is started apart, with no terminal attached: whatever Wine starts
# along with the first program outlives it, and must not hold the caller's output open.
ensure_desktop() {
  desktop_shown && return
  /usr/lib/wine/wineserver -p"${TREVELYX_LINGER:-30}" </dev/null >/dev/null 2>&1 || true
  # What Wine says while the desktop starts is kept for the message when it never comes.
  desktop_log=$WINEPREFIX/desktop-start.log
  WINEDEBUG=${TREVELYX_DESKTOP_DEBUG:-err+all} setsid "$wine" explorer.exe "/desktop=$desk,1280x800" </dev/null >"$desktop_log" 2>&1 &
  local explorer=$!
  # Wine closes the desktop a second after the last program in it ends; a program started in that
  # second can find it half gone. The tests name a program that stays in it until the server stops.
  if [ -n "${TREVELYX_DESKTOP_KEEPER:-}" ]; then
    [ -f "$TREVELYX_DESKTOP_KEEPER" ] || fail "no desktop keeper at $TREVELYX_DESKTOP_KEEPER"
    setsid "$wine" "$TREVELYX_DESKTOP_KEEPER" </dev/null >/dev/null 2>&1 &
  fi
  local end=$((SECONDS + desktop_limit))
  until desktop_shown; do
    [ $SECONDS -ge $end ] && fail "the Wine desktop window \"$desk - Wine desktop\" did not appear on $DISPLAY within ${desktop_limit} s ($(desktop_state "$explorer"))"
    sleep 0.05
  done
}

# Why a program ended without success, in a few words: Wine says nothing itself when a program
# dies while it starts (WINEDEBUG=-all), and a run must never end in a silent failure.
why_it_ended() {
  local program=$1 rc=$2 seconds=$3 why
  case $rc in
    53) why="Wine could not load the program's system DLLs (a prefix without them)" ;;
    126 | 127) why="wine64 could not be run" ;;
    12[89] | 1[3-9][0-9]) why="ended by signal $((rc - 128))" ;;
    *) why="exit code $rc" ;;
  esac
  desktop_shown || why="$why; the Wine desktop window had gone meanwhile"
  echo "wine-env.sh: ${program##*[/\\]} ended after $seconds s: $why" >&2
}

if [ "${1:-}" = --as-is ]; then
  shift
  desktop_shown() { true; }
else
  ensure_display
  ensure_prefix
  ensure_fonts
  ensure_desktop
fi
# The program runs as our child (not exec'd), so that its end can be explained; signals asking us
# to stop are passed on to it, and an end we were asked for needs no explaining. Its standard input
# stays the caller's.
child=""
asked_to_stop=""
for signal in TERM INT HUP; do
  trap "asked_to_stop=1; [ -n \"\$child\" ] && kill -$signal \"\$child\" 2>/dev/null" "$signal"
done
started=$(date +%s.%N)
set +e
"$wine" "$@" <&0 &
child=$!
wait "$child"
rc=$?
# A trapped signal ends the wait early; the program's own end is what counts.
while kill -0 "$child" 2>/dev/null; do
  wait "$child"
  rc=$?
done
if [ "$rc" -ne 0 ] && [ -z "$asked_to_stop" ]; then
  seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
  why_it_ended "$1" "$rc" "$seconds"
fi
exit "$rc"
