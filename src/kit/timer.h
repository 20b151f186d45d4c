// A periodic event on the user-interface thread, driven by WM_TIMER on a hidden window.
#pragma once

#include "classes.h"
#include "window.h"

class TTimer : public TComponent, private Window {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  UINT Interval() const { return interval_; }
  void SetInterval(UINT interval);

  TNotifyEvent OnTimer;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  void UpdateTimer();

  bool enabled_ = true;
  UINT interval_ = 1000;
};
