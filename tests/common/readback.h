// What any test reads back from the system about windows, whichever process made them: a window's
// rectangle, a layered window's opacity, the work area, the tooltips on the screen.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

inline RECT WindowRect(HWND wnd) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  return r;
}

// The primary monitor's work area: the screen less the taskbar.
inline RECT WorkArea() {
  RECT r{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// The window's constant opacity, 0 to 255; -1 when it has none.
inline int Opacity(HWND wnd) {
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!::GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
  return alpha;
}

namespace readback_detail {
inline BOOL CALLBACK CollectShownTooltip(HWND wnd, LPARAM lp) {
  wchar_t name[64] = {};
  ::GetClassNameW(wnd, name, 64);
  if (::IsWindowVisible(wnd) && std::wstring(name) == L"tooltips_class32")
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(wnd);
  return TRUE;
}
}  // namespace readback_detail

// The tooltip windows on the screen right now, of every process.
inline std::vector<HWND> VisibleTooltipWindows() {
  std::vector<HWND> out;
  ::EnumWindows(readback_detail::CollectShownTooltip, reinterpret_cast<LPARAM>(&out));
  return out;
}

// Where tooltips show right now (the tray icon's own shows while the pointer rests on it).
inline std::vector<RECT> VisibleTooltips() {
  std::vector<RECT> out;
  for (HWND w : VisibleTooltipWindows()) out.push_back(WindowRect(w));
  return out;
}
