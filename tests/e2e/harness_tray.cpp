// The notification-area icon and its pop-up menu, as the user reaches them.
#include "harness.h"
#include "harness_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace e2e {

bool TrayIconPoint(POINT* at) {
  // The shell draws its icons at the right end of the taskbar; with one icon, its centre.
  HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!tray) return false;
  RECT r;
  ::GetWindowRect(tray, &r);
  if (r.right <= r.left) return false;
  at->x = r.right - 10;
  at->y = (r.top + r.bottom) / 2;
  return true;
}

namespace {
// An icon's box round TrayIconPoint, and how far left of it the notification area's icons reach.
constexpr RECT kIconBox{-12, -8, 10, 9};
constexpr LONG kIconsReach = 58;

RECT AroundTrayIcon(LONG extraLeft) {
  POINT at{};
  if (!TrayIconPoint(&at)) {
    ADD_FAILURE() << "no taskbar in this desktop";
    return RECT{};
  }
  return RECT{at.x + kIconBox.left - extraLeft, at.y + kIconBox.top, at.x + kIconBox.right, at.y + kIconBox.bottom};
}
}  // namespace

RECT TrayIconRect() { return AroundTrayIcon(0); }
RECT TrayIconsRect() { return AroundTrayIcon(kIconsReach); }

int TrayIconPixels(const RECT& area) {
  POINT pointer{};
  ::GetCursorPos(&pointer);
  const Shot s = Shot::Take();
  int n = 0;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) n += x != pointer.x && y != pointer.y && s.At(x, y) == kLineBlue;
  return n;
}

HWND VisibleMenu() {
  for (HWND m = ::FindWindowExW(nullptr, nullptr, L"#32768", nullptr); m; m = ::FindWindowExW(nullptr, m, L"#32768", nullptr))
    if (::IsWindowVisible(m)) return m;
  return nullptr;
}

namespace {
// The first row of a menu window: its check-mark margin and its caption.
RECT FirstRowMargin(const RECT& menu) { return RECT{menu.left + 2, menu.top + 2, menu.left + 14, menu.top + 20}; }
RECT FirstRowCaption(const RECT& menu) { return RECT{menu.left + 16, menu.top + 2, menu.left + 60, menu.top + 20}; }
}  // namespace

HWND OpenTrayMenu() {
  POINT at;
  if (!TrayIconPoint(&at)) return nullptr;
  // A menu from an earlier click that came up only after its opener gave up would otherwise take
  // this click, or have a second menu opened inside it.
  if (VisibleMenu()) {
    PressKeys({VK_ESCAPE});
    if (!WaitUntil([] { return VisibleMenu() == nullptr; }, 2000))
      ADD_FAILURE() << "a pop-up menu left open from before did not close on Esc";
  }
  // Right after a start the icon can still be on its way into the notification area (the shell may
  // have refused the first add): wait until it shows there, away from the lines' row and column.
  const bool iconShown = WaitUntil([] { return TrayIconPixels(TrayIconRect()) > 5; }, 10000);
  if (!iconShown) ADD_FAILURE() << "no icon in the notification area at " << at.x << "," << at.y;
  // At once: resting on the icon brings up its tooltip, which can come up under the pointer and take
  // the click. (The menu opens where the system has the pointer; MovePointer makes sure the display
  // has it there too.)
  Click(at.x, at.y, true);
  // Menu windows can linger hidden; the one that counts is the visible one. A busy machine can take
  // a few seconds to bring it up.
  HWND menu = nullptr;
  WaitUntil([&] { return (menu = VisibleMenu()) != nullptr; }, 6000);
  if (!menu) {
    // Every caller needs the menu: a step that cannot happen fails the test here, whatever the
    // caller makes of the missing menu (an "Enable" read as unticked, say).
    ADD_FAILURE() << "no tray menu came up within 6 s of the right-click on the icon at " << at.x << "," << at.y;
    return nullptr;
  }
  // Keys reach a menu only once its thread is in menu mode and holds the foreground (keys go to the
  // foreground window's thread); the menu can be on the screen a moment before that, and keys sent
  // then go to the window that had the foreground.
  const DWORD menuThread = ::GetWindowThreadProcessId(menu, nullptr);
  const bool hasKeyboard = WaitUntil([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(menuThread, &info) && (info.flags & GUI_INMENUMODE) &&
           ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr) == menuThread;
  }, 6000);
  if (!hasKeyboard) ADD_FAILURE() << "the tray menu is on the screen but its thread never got the keyboard";
  // Painted: callers read it from the screen.
  const bool drawn = WaitUntil([&] {
    RECT r{};
    return !::IsWindowVisible(menu) || (::GetWindowRect(menu, &r) && InkIn(Shot::Take(), FirstRowCaption(r)));
  }, 5000);
  if (!::IsWindowVisible(menu)) {
    ADD_FAILURE() << "the tray menu closed again as it came up";
    return nullptr;
  }
  if (!drawn) ADD_FAILURE() << "the tray menu is open but its first caption was never drawn";
  return menu;
}

void ChooseMenuItem(int index) {
  for (int i = 0; i <= index; ++i) PressKeys({VK_DOWN});
  PressKeys({VK_RETURN});
  if (!WaitUntil([] { return VisibleMenu() == nullptr; }, 2000))
    ADD_FAILURE() << "the tray menu did not close on Enter for item " << index;
}

bool FirstItemChecked(HWND menu) {
  bool checked = false;
  const bool drawn = WaitUntil([&] {
    RECT r{};
    ::GetWindowRect(menu, &r);
    const Shot shot = Shot::Take();
    if (!InkIn(shot, FirstRowCaption(r))) return false;
    checked = InkIn(shot, FirstRowMargin(r));  // the check mark sits in the left margin
    return true;
  }, 5000);
  if (!drawn) ADD_FAILURE() << "the menu's first caption was never drawn: its check mark cannot be read";
  return checked;
}

bool EnableTicked(int restX, int restY) {
  HWND menu = OpenTrayMenu();
  if (!menu) return false;
  const bool checked = FirstItemChecked(menu);
  const DWORD menuThread = ::GetWindowThreadProcessId(menu, nullptr);
  PressKeys({VK_ESCAPE});
  // Closed means out of menu mode too: until then the menu's thread still takes the keys.
  if (!WaitUntil([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return !::IsWindowVisible(menu) && ::GetGUIThreadInfo(menuThread, &info) && !(info.flags & GUI_INMENUMODE);
      }, 2000))
    ADD_FAILURE() << "the tray menu did not close on Esc, or its thread stayed in menu mode, within 2 s";
  // ...and the keyboard handed on: the X keyboard focus gone from the menu's program to the
  // foreground's or to the desktop window (XFocusWith). Wine gives each key from the X server to the
  // process whose window holds that focus, and each process passes its keys on in its own time; a
  // chord pressed while the focus moves between two processes can have its Shift passed on after its
  // BackSpace, and a hotkey is then no hotkey.
  if (!WaitUntil([] { return XFocusWith(::GetForegroundWindow()); }, 5000))
    ADD_FAILURE() << "the tray menu closed, but the X keyboard focus stayed with another program than the "
                     "foreground's; "
                  << InputState();
  MovePointer(restX, restY);
  return checked;
}

HWND OpenTrayMenuThroughX() {
  POINT at;
  if (!TrayIconPoint(&at)) {
    ADD_FAILURE() << "no notification area in this desktop";
    return nullptr;
  }
  if (!WaitUntil([] { return TrayIconPixels() > 5; }, 10000)) {
    ADD_FAILURE() << "no icon in the notification area at " << at.x << "," << at.y;
    return nullptr;
  }
  ClickThroughX(at, 3);
  HWND menu = nullptr;
  if (!WaitUntil([&] { return (menu = VisibleMenu()) != nullptr; }, 6000)) {
    ADD_FAILURE() << "no tray menu came up within 6 s of the right-click through the X server at " << at.x << ","
                  << at.y;
    return nullptr;
  }
  // Keys reach the menu once its thread is in menu mode with the foreground (see OpenTrayMenu).
  const DWORD menuThread = ::GetWindowThreadProcessId(menu, nullptr);
  if (!WaitUntil([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(menuThread, &info) && (info.flags & GUI_INMENUMODE) &&
               ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr) == menuThread && XFocusWith(menu);
      }, 6000)) {
    ADD_FAILURE() << "the tray menu is on the screen but never got the keyboard; " << InputState();
    return nullptr;
  }
  return menu;
}

}  // namespace e2e
