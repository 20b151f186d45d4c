// The window behaviour of a form that lies over the whole desktop, as the crosshair does: it covers
// every monitor, works in device pixels on each (per-monitor DPI aware), and never takes the
// activation or the keyboard from the program the user works in.
#pragma once

#include <vector>

#include "forms.h"
#include "platformquirks.h"

// The rectangle that covers all `monitors` (their rectangles in device pixels): the virtual
// screen, whose top-left is negative when a monitor lies left of or above the primary one.
RECT CoveringRect(const std::vector<RECT>& monitors);

class ScreenOverlay : public FormPlacement {
 public:
  // The window property that tells the Windows shell the overlay is not a full-screen program.
  static constexpr wchar_t kNonRudeProperty[] = L"NonRudeHWND";

  // The monitors' rectangles as the system reports them now, in device pixels.
  static std::vector<RECT> Monitors();

  // Layered and transparent to the mouse: the lines are a picture of where the pointer is, never a
  // target. The window's region is its hit-test area, and it lags the pointer by up to a tick, so
  // without this a click just after a move along a line would land on the line.
  DWORD ExStyle() const override { return WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT; }
  DpiAwareness Awareness() const override { return DpiAwareness::PerMonitor; }
  void Show(HWND window, TWindowState state) override;
  void Hidden() override { topmost_.Forget(); }
  void Raise(HWND window, bool topmost) override;
  bool Message(HWND window, TWindowState state, UINT msg, WPARAM wparam, LPARAM lparam,
               LRESULT& result) override;

 private:
  // Puts the maximized window over every monitor again.
  static void Fit(HWND window);

  TopmostReentry topmost_;
};
