/*
 * Turns WM_TIMER messages of a message-only window into OnTimer calls; a real change of the
 * enabled flag or interval restarts the countdown, while setting the same value leaves it running.
 */
#include "timer.h"


namespace {
constexpr UINT_PTR kTimerId = 1;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  CreateParams p;
  p.parent = HWND_MESSAGE;
  CreateWindowHandle(p);
  UpdateTimer();  // a new timer is enabled: it runs
}

TTimer::~TTimer() {
  if (HandleAllocated()) ::KillTimer(WindowHandle(), kTimerId);
  DestroyWindowHandle();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(UINT interval) {
  if (interval == interval_) return;
  interval_ = interval;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  ::KillTimer(WindowHandle(), kTimerId);
  // With an interval of 0 no timer runs, though Enabled() may still answer true.
  if (enabled_ && interval_ != 0) {
    SetWindowTimer(WindowHandle(), kTimerId, interval_);
  }
}

LRESULT TTimer::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_TIMER && wparam == kTimerId) {
    // KillTimer leaves a WM_TIMER already in the queue, so one can still arrive after disabling;
    // it is swallowed here.
    if (enabled_) RunEvent(OnTimer, this);
    return 0;
  }
  return DefaultHandler(msg, wparam, lparam);
}
