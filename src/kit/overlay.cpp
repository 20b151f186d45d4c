#include "overlay.h"

#include <algorithm>

#include "sysutils.h"

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
  return reinterpret_cast<CallbackList<RECT>*>(list)->Add(*rect);
}

constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
// The overlay is owned by the application window: a raise without SWP_NOOWNERZORDER would drag the
// owner and its other owned windows (the About box) along, forty times a second.
constexpr UINT kRaise = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
// WM_DPICHANGED (Windows 8.1 on), named here as the headers for older targets lack it.
constexpr UINT kMsgDpiChanged = 0x02E0;

}  // namespace

RECT CoveringRect(const std::vector<RECT>& monitors) {
  if (monitors.empty()) return RECT{0, 0, 0, 0};
  RECT r = monitors.front();
  for (const RECT& m : monitors) {
    r.left = std::min(r.left, m.left);
    r.top = std::min(r.top, m.top);
    r.right = std::max(r.right, m.right);
    r.bottom = std::max(r.bottom, m.bottom);
  }
  return r;
}

std::vector<RECT> ScreenOverlay::Monitors() {
  CallbackList<RECT> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors.Take();
}

void ScreenOverlay::Fit(HWND window) {
  // Read and placed in the window's own units, device pixels, whoever asks.
  const ScopedThreadDpi deviceUnits(window);
  const RECT r = CoveringRect(Monitors());
  ::SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, kPlace);
}

void ScreenOverlay::Show(HWND window, TWindowState state) {
  if (state == TWindowState::wsMinimized) {
    ::ShowWindow(window, SW_SHOWMINNOACTIVE);
    return;
  }
  // Every maximizing show command activates the window, so the overlay is maximized by hand:
  // marked maximized and given the rectangle of all monitors, then shown as it is.
  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  if (state == TWindowState::wsMaximized) {
    ::SetWindowLongPtrW(window, GWL_STYLE, style | WS_MAXIMIZE);
    Fit(window);
  } else if (style & WS_MAXIMIZE) {
    ::SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZE));
  }
  ::ShowWindow(window, SW_SHOWNA);
}

void ScreenOverlay::Raise(HWND window, bool topmost) {
  // Raised, never activated: the overlay is raised forty times a second, and taking the activation
  // each time would close the tray menu as it opens and pull the keyboard from any dialog.
  if (topmost && topmost_.Raise(window)) return;
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kRaise);
}

bool ScreenOverlay::Message(HWND window, TWindowState state, UINT msg, WPARAM, LPARAM lparam, LRESULT& result) {
  const bool maximized = state == TWindowState::wsMaximized;
  switch (msg) {
    case WM_CREATE:
      // A layered window shows nothing until it is given its opacity: fully opaque, so the lines
      // look exactly as an ordinary window's would.
      ::SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
      // A visible topmost window as large as a monitor counts as full screen to the Windows shell,
      // whatever its region: the taskbar would leave the top and notifications would be held back.
      // The shell leaves a window with this property alone. Nothing else reads it.
      ::SetPropW(window, kNonRudeProperty, reinterpret_cast<HANDLE>(TRUE));
      return false;
    case WM_MOUSEACTIVATE:
      result = MA_NOACTIVATE;
      return true;
    case WM_WINDOWPOSCHANGING: {
      // Maximizing puts a window on one monitor; the overlay takes them all. The tick's raises
      // neither move nor size, and are let through without a look at the monitors.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lparam);
      if (!maximized || (wp->flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)) return false;
      if (::GetSystemMetrics(SM_CMONITORS) < 2) return false;
      const ScopedThreadDpi deviceUnits(window);
      const RECT r = CoveringRect(Monitors());
      wp->x = r.left;
      wp->y = r.top;
      wp->cx = r.right - r.left;
      wp->cy = r.bottom - r.top;
      wp->flags &= ~static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE);
      return false;
    }
    case WM_DISPLAYCHANGE:
      // A monitor came or went, or a resolution changed: fit again, without a restart.
      if (maximized) Fit(window);
      return false;
    case kMsgDpiChanged:
      // The overlay is drawn in device pixels and spans monitors of any scale: the rectangle the
      // system suggests for the new scale would shrink or move it. It stays over every monitor.
      if (maximized) Fit(window);
      result = 0;
      return true;
    default:
      return false;
  }
}
