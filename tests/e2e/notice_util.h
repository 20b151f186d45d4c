// What the notice and About-box tests need beyond the harness: finding the notice, reading its
// opacity from outside, dragging, the tray menu's items, a dialog's texts.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

// The notice: the process's layered tool window that takes the mouse (visible or not); the lines
// are a layered tool window too, transparent to the mouse.
inline HWND FindNotice(DWORD pid) {
  return FindWindowOf(pid, [](HWND w) {
    const LONG_PTR ex = ::GetWindowLongPtrW(w, GWL_EXSTYLE);
    return (ex & WS_EX_LAYERED) && (ex & WS_EX_TOOLWINDOW) && !(ex & WS_EX_TRANSPARENT);
  });
}

inline bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Whether the lines cross at `at`, read where they lie away from the notice: the vertical line 150
// pixels above or below, the horizontal one 400 pixels left or right, whichever is on the screen
// (the notice is smaller than either way).
inline bool LinesReach(POINT at) {
  const Shot s = Shot::Take();
  const int y = at.y >= 150 ? at.y - 150 : at.y + 150;
  const int x = at.x >= 400 ? at.x - 400 : at.x + 400;
  return s.At(at.x, y) == kLineBlue && s.At(x, at.y) == kLineBlue;
}

// Moves the pointer to `mark` and waits until the lines show there. The program takes its input in
// order, the notice's and the lines' alike, so by then it has handled every click and move sent
// before. False when the lines did not come within 5 s.
inline bool HandledThrough(POINT mark) {
  MovePointer(mark.x, mark.y);
  return WaitUntil([&] { return LinesReach(mark); }, 5000);
}

// The largest step Drag makes, in pixels along either axis.
constexpr int kDragStep = 10;

// Presses the left button at `from`, moves to `to` in small steps, as a hand does, and lets go
// there; returns once the program has handled the release (HandledThrough a point beside `to`).
inline void Drag(POINT from, POINT to) {
  if (!MovePointerSteadily(from.x, from.y))
    ADD_FAILURE() << "the pointer did not settle at " << from.x << "," << from.y << " to start a drag";
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  ::SendInput(1, &in, sizeof in);
  Pump(50);
  const int distance = static_cast<int>(std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)));
  const int steps = distance / kDragStep + 1;
  for (int i = 1; i <= steps; ++i) {
    const int x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((x * 65536LL + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = static_cast<LONG>((y * 65536LL + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &move, sizeof move);
    Pump(10);
  }
  if (!MovePointerSteadily(to.x, to.y))
    ADD_FAILURE() << "the pointer did not settle at " << to.x << "," << to.y << " to end a drag";
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &in, sizeof in);
  if (!HandledThrough(POINT{to.x + 3, to.y + 3}))
    ADD_FAILURE() << "the lines never came to " << to.x + 3 << "," << to.y + 3 << " after the drag's release";
}

// The rows of a menu window where its separators are drawn: thin bands where nearly the whole
// width is one colour other than the menu's background (a text row never is; the pointer must be
// off the menu so that no item is highlighted).
inline std::vector<int> SeparatorRows(HWND menu) {
  const RECT r = WindowRect(menu);
  const Shot shot = Shot::Take();
  const int left = r.left + 4, right = r.right - 4;
  const COLORREF background = shot.At(left, r.top + 4);
  std::vector<int> band, rows;
  const auto endBand = [&] {
    if (!band.empty() && band.size() <= 3) rows.push_back(band.front());
    band.clear();
  };
  for (int y = r.top + 2; y < r.bottom - 2; ++y) {
    const COLORREF c = shot.At(left, y);
    int same = 0;
    for (int x = left; x < right; ++x) same += shot.At(x, y) == c;
    if (c != background && same * 10 >= (right - left) * 8) band.push_back(y);
    else endBand();
  }
  endBand();
  return rows;
}

// Clicks the item that stands between the menu's `n`-th and `n + 1`-th separator.
inline bool ClickItemAfterSeparator(HWND menu, size_t n) {
  const std::vector<int> rows = SeparatorRows(menu);
  if (rows.size() < n + 2) return false;
  const RECT r = WindowRect(menu);
  ClickSteadily((r.left + r.right) / 2, (rows[n] + rows[n + 1]) / 2 + 1);
  return true;
}

inline BOOL CALLBACK CollectChild(HWND wnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(wnd);
  return TRUE;
}

inline std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> out;
  ::EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&out));
  return out;
}

// The text of a window of another process (WM_GETTEXT reaches controls, GetWindowText does not).
inline std::wstring ControlText(HWND wnd) {
  const LRESULT length = ::SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = ::SendMessageW(wnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(got));
  return text;
}

// How many pixels of `box` on the screen differ (by more than a shade) from `icon` drawn by this
// test at the same size over the colour at the box's top-left corner, which an icon leaves clear.
inline int DifferingPixels(const Shot& shot, const RECT& box, HICON icon) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  const COLORREF background = shot.At(box.left, box.top);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  int differ = w * h;
  if (mem && dib && bits) {
    HGDIOBJ old = ::SelectObject(mem, dib);
    HBRUSH brush = ::CreateSolidBrush(background);
    const RECT all{0, 0, w, h};
    ::FillRect(mem, &all, brush);
    ::DeleteObject(brush);
    ::DrawIconEx(mem, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    const auto* px = static_cast<const DWORD*>(bits);
    differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const DWORD p = px[y * w + x];
        const COLORREF ours = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        differ += !Near(ours, shot.At(box.left + x, box.top + y), 8);
      }
    ::SelectObject(mem, old);
  }
  if (dib) ::DeleteObject(dib);
  if (mem) ::DeleteDC(mem);
  return differ;
}

// The control of `box` that shows its icon, or nullptr.
inline HWND IconControl(HWND box) {
  for (HWND c : ChildrenOf(box))
    if (::IsWindowVisible(c) && _wcsicmp(ClassOf(c).c_str(), L"Static") == 0 &&
        (::GetWindowLongPtrW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      return c;
  return nullptr;
}

}  // namespace e2e
