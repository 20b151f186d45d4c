// Where keys go: the foreground window, the thread's focus and the X keyboard focus.
#include "harness.h"
#include "harness_host.h"
#include "foreground.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace e2e {

namespace {
// The X window Wine's X11 driver made for a top-level window (it records it on the window), in
// decimal as xdotool prints window ids; "0" when it has none.
std::string XWindowOf(HWND w) {
  return std::to_string(reinterpret_cast<ULONG_PTR>(::GetPropW(w, L"__wine_x11_whole_window")));
}

// The X window holding the keyboard focus, as xdotool names it; empty when it could not be asked.
std::string XFocusWindow() {
  const std::string base = HostTempBase();
  if (!StartOnHost("xdotool getwindowfocus >" + base + ".out", base) || WaitOnHost(base, 5000) != 0) return "";
  std::string w = ReadHostFile(base + ".out");
  while (!w.empty() && (w.back() == '\n' || w.back() == '\r')) w.pop_back();
  return w;
}
}  // namespace

bool XFocusWith(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (!pid) return false;
  // The desktop window too: Wine's X server ignores a focus request stamped older than the last
  // focus change, and the focus then stays where it fell back to, the desktop window; the shell
  // hands keys from there to the foreground in order.
  std::vector<HWND> windows = WindowsOf(pid);
  windows.push_back(::GetDesktopWindow());
  const std::string focus = XFocusWindow();
  for (HWND w : windows)
    if (XWindowOf(w) == focus) return true;
  return false;
}

std::string PressKeysWatchingXFocus(const std::string& keys, DWORD watchMs) {
  const std::string base = HostTempBase();
  // The record's clock: milliseconds since the shell started.
  const std::string now = "$(( ($(date +%s%N) - t0) / 1000000 ))";
  const std::string script =
      "t0=$(date +%s%N); out=" + base + ".out; : >$out; "
      "( p=; while [ " + now + " -lt " + std::to_string(watchMs + 50) + " ]; do w=$(xdotool getwindowfocus); "
      "if [ x$w != x$p ]; then echo " + now + " ms: X focus $w >>$out; p=$w; fi; done ) & "
      "sleep 0.05; echo " + now + " ms: pressing " + keys + " >>$out; xdotool key --clearmodifiers " + keys +
      "; echo " + now + " ms: pressed >>$out; wait";
  if (!StartOnHost(script, base)) return "";
  const int rc = WaitOnHost(base, watchMs + 10000);
  std::string record = ReadHostFile(base + ".out");
  if (rc != 0) ADD_FAILURE() << "xdotool key " << keys << " (watching the X focus) failed: " << rc << "; " << record;
  return record;
}

std::string InputState() {
  std::string out;
  const std::string base = HostTempBase();
  if (StartOnHost("{ w=$(xdotool getwindowfocus); echo X focus $w; xprop -id $w _NET_WM_PID WM_NAME; "
                  "xdotool getmouselocation; } >" + base + ".out 2>&1", base) && WaitOnHost(base, 5000) == 0)
    out = ReadHostFile(base + ".out");
  HWND fore = ::GetForegroundWindow();
  DWORD pid = 0;
  const DWORD thread = ::GetWindowThreadProcessId(fore, &pid);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(thread, &info);
  char line[160];
  std::snprintf(line, sizeof line, "foreground %p (%s, process %lu, thread flags %#lx); held:", static_cast<void*>(fore),
                Narrow(ClassOf(fore)).c_str(), static_cast<unsigned long>(pid), static_cast<unsigned long>(info.flags));
  out += line;
  const std::pair<int, const char*> keys[] = {{VK_SHIFT, "Shift"}, {VK_CONTROL, "Ctrl"}, {VK_MENU, "Alt"},
                                              {VK_LWIN, "Win"}, {VK_BACK, "BackSpace"}};
  for (const auto& key : keys)
    if (::GetAsyncKeyState(key.first) & 0x8000) out += std::string(" ") + key.second;
  // The X windows of the desktop and the taskbar, to name the focus in a record of its changes.
  out += "; X windows: desktop " + XWindowOf(::GetDesktopWindow()) + ", taskbar " +
         XWindowOf(::FindWindowW(L"Shell_TrayWnd", nullptr)) + ", the foreground's " + XWindowOf(fore);
  return out;
}

bool HasKeyboard(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!window || ::GetForegroundWindow() != window) return false;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return false;
  return (info.hwndFocus == window || ::IsChild(window, info.hwndFocus)) && XFocusWith(window);
}

std::string XFocusName() {
  const std::string base = HostTempBase();
  if (!StartOnHost("{ xdotool getwindowfocus getwindowname; xdotool getwindowfocus; } >" + base + ".out 2>&1", base) ||
      WaitOnHost(base, 5000) != 0)
    return "(xdotool could not say)";
  std::string name = ReadHostFile(base + ".out");
  for (char& c : name)
    if (c == '\n' || c == '\r') c = ' ';
  return name;
}

bool XFocusOn(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (!pid) return false;
  const std::string focus = XFocusWindow();
  for (HWND w : WindowsOf(pid))
    if (XWindowOf(w) == focus) return true;
  return false;
}

bool MakeTheTaskbarTheForeground() {
  const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!taskbar) {
    ADD_FAILURE() << "no taskbar in this desktop";
    return false;
  }
  if (!MakeForeground(taskbar)) {
    ADD_FAILURE() << "the taskbar did not become the foreground window, or its announcement was not heard";
    return false;
  }
  return true;
}

}  // namespace e2e
