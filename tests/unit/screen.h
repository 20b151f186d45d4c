// What the in-process tests read back from windows and the screen: a window's rectangle and
// region, and the pixels over a window, captured through GDI.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "kit/handles.h"
#include "pump.h"
#include "readback.h"

// The window's region, or an empty owner when it has none.
inline UniqueRgn WindowRegion(HWND wnd) {
  UniqueRgn r(::CreateRectRgn(0, 0, 0, 0));
  if (::GetWindowRgn(wnd, r.get()) == ERROR) r.reset();
  return r;
}

// What the screen shows inside a rectangle (or over a window), captured once; coordinates relative
// to it.
class Capture {
 public:
  enum class Redraw { No, First };
  explicit Capture(const RECT& area) : rect_(area) {
    const int w = Width(), h = Height();
    const WindowDC screen(nullptr);
    const UniqueMemDC mem(::CreateCompatibleDC(screen.get()));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const UniqueBitmap dib(::CreateDIBSection(screen.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!mem || !dib || !bits) return;
    {
      const SelectObjectScope keep(mem.get(), dib.get());
      ::BitBlt(mem.get(), 0, 0, w, h, screen.get(), rect_.left, rect_.top, SRCCOPY);
      ::GdiFlush();
    }
    const auto* px = static_cast<const DWORD*>(bits);
    pixels_.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h));
  }
  // With Redraw::First the window and its children paint themselves anew before the capture.
  explicit Capture(HWND wnd, Redraw redraw = Redraw::No) : Capture(RedrawnRect(wnd, redraw)) {}
  int Width() const { return rect_.right - rect_.left; }
  int Height() const { return rect_.bottom - rect_.top; }
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height() || pixels_.empty()) return CLR_INVALID;
    const DWORD p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The smallest box holding every pixel that passes `test`; empty when none does.
  RECT Find(const std::function<bool(COLORREF)>& test, RECT within) const {
    RECT box{within.right, within.bottom, within.left, within.top};
    for (int y = within.top; y < within.bottom; ++y)
      for (int x = within.left; x < within.right; ++x)
        if (test(At(x, y))) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }

 private:
  static RECT RedrawnRect(HWND wnd, Redraw redraw) {
    if (redraw == Redraw::First) {
      ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      Pump(60);
    }
    return WindowRect(wnd);
  }

  RECT rect_{};
  std::vector<DWORD> pixels_;
};
