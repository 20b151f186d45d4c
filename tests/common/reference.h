// The system's own controls beside ours, to compare with: a window of the test in the button face
// colour holding them, and where two pictures of the same size differ along their edges.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace reference_detail {
inline LRESULT CALLBACK ReferenceProc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(wnd, msg, wparam, lparam);
}
}  // namespace reference_detail

// A plain topmost window of this test in the button face colour, for the system's own controls;
// shown at `at` without taking the activation from anyone.
inline HWND ReferenceWindow(POINT at, SIZE size) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = reference_detail::ReferenceProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"TrevelyxReference";
  ::RegisterClassW(&wc);  // once a process; later calls find it there
  HWND window = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"Reference",
                                  WS_POPUP, at.x, at.y, size.cx, size.cy, nullptr, nullptr, wc.hInstance, nullptr);
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

// The system's own push buttons made at the sizes of our OK and Cancel, side by side in a
// reference window at `at`; `style` is added to both.
class ReferenceButtons {
 public:
  ReferenceButtons(POINT at, SIZE ok, SIZE cancel, DWORD style = 0)
      : window_(ReferenceWindow(at, SIZE{ok.cx + cancel.cx + 30, ok.cy + cancel.cy + 30})) {
    const DWORD child = WS_CHILD | WS_VISIBLE | style;
    ok_ = ::CreateWindowW(L"BUTTON", L"OK", child | BS_DEFPUSHBUTTON, 10, 10, ok.cx, ok.cy, window_, nullptr,
                          ::GetModuleHandleW(nullptr), nullptr);
    cancel_ = ::CreateWindowW(L"BUTTON", L"Cancel", child | BS_PUSHBUTTON, 20 + ok.cx, 10, cancel.cx, cancel.cy,
                              window_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  ~ReferenceButtons() { ::DestroyWindow(window_); }
  ReferenceButtons(const ReferenceButtons&) = delete;
  ReferenceButtons& operator=(const ReferenceButtons&) = delete;

  HWND Ok() const { return ok_; }
  HWND Cancel() const { return cancel_; }

 private:
  HWND window_ = nullptr, ok_ = nullptr, cancel_ = nullptr;
};

// Where two pictures of the sizes `a` and `b` differ along their edges, `ring` pixels deep: empty
// when they agree, otherwise the first difference and how many there are. `ours` and `system` give
// a pixel of each, from its top-left.
template <class Ours, class System>
std::string EdgeDifference(SIZE a, SIZE b, int ring, Ours ours, System system) {
  if (a.cx != b.cx || a.cy != b.cy) return "not the same size";
  int count = 0;
  std::string first;
  for (int y = 0; y < a.cy; ++y) {
    for (int x = 0; x < a.cx; ++x) {
      if (x >= ring && y >= ring && x < a.cx - ring && y < a.cy - ring) continue;
      const COLORREF mine = ours(x, y), theirs = system(x, y);
      if (mine == theirs) continue;
      if (!count++) {
        char text[96];
        std::snprintf(text, sizeof text, "at %d,%d ours %06lX, the system's %06lX", x, y,
                      static_cast<unsigned long>(mine), static_cast<unsigned long>(theirs));
        first = text;
      }
    }
  }
  return count ? first + " (" + std::to_string(count) + " pixels)" : std::string();
}
