#include "platformquirks.h"

bool TopmostReentry::Raise(HWND window) {
  constexpr int kRestackingRaises = 8;
  constexpr UINT kRaise = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  const HWND foreground = ::GetForegroundWindow();
  if (foreground != raisedOver_) {
    raisedOver_ = foreground;
    restacksLeft_ = kRestackingRaises;
  }
  if (restacksLeft_ <= 0) return false;
  --restacksLeft_;
  ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kRaise);
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kRaise);
  return true;
}
