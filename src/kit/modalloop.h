// What a modal window needs of the message loop: the application's other windows disabled while
// it runs, and a loop of its own that hands the keyboard to the dialog manager first.
#pragma once

#include <windows.h>

#include <vector>

#include "modalresult.h"
#include "window.h"

// Disables this thread's visible, enabled top-level windows for a scope (a modal loop), and enables
// them again at its end.
class ThreadWindowsDisabled {
 public:
  ThreadWindowsDisabled();
  ~ThreadWindowsDisabled();
  ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
  ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

 private:
  std::vector<HWND> windows_;
};

// Handles this thread's messages until `result` is set (it is read after every message), each one
// first by the dialog manager of `dialog` while that has a window. Returns false when the
// application ended meanwhile: the quit message is posted again for the outer loop.
bool RunModalLoop(const Window& dialog, const TModalResult& result);
