// The one place for code that exists only because a window system we run on (Wine's X11 desktop,
// where the tests run) differs from Windows. Each piece says what it works around and why it is
// harmless on Windows. There is one code path for both: nothing here asks which system it runs on,
// so the tests cover what Windows runs.
#pragma once

#include <windows.h>

// Works around Wine's X11 desktop raising a just-activated window above topmost ones while its own
// window order still has ours first; harmless on Windows, where leaving and re-entering the topmost
// band is only a change of order that puts the window where a plain raise would.
// For a few raises after the foreground window changed (the other program raises itself a little
// later, from its own process), a topmost window is raised by leaving the topmost band and entering
// it again: a real change of order, which puts it back on top. Between such moments nothing is done.
class TopmostReentry {
 public:
  // Raises `window` (never activating it) by re-entering the topmost band when the foreground
  // changed lately; false when it did nothing and the caller's plain raise is all that is needed.
  bool Raise(HWND window);
  // The window was hidden: whatever is activated meanwhile may cover it when it is back.
  void Forget() { raisedOver_ = nullptr; }

 private:
  HWND raisedOver_ = nullptr;  // the foreground window at the last raise
  int restacksLeft_ = 0;       // raises still to make by leaving and re-entering the band
};
