// Making a window the foreground as the user's choice does on Windows, where every change of the
// foreground is announced (Wine 8 announces none).
#pragma once

#include <windows.h>

namespace foreground_detail {
// An event of the range kept for others than the system, announced behind the change: both reach
// the hooks of a thread through one queue, so once the mark has come, the change before it has been
// heard too.
constexpr DWORD kMark = EVENT_OEM_DEFINED_START;
inline int marksSeen = 0;
inline void CALLBACK OnMark(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { ++marksSeen; }

// Handles this thread's messages until `done` holds or `ms` pass; the last answer.
template <class Done>
bool PumpUntil(Done done, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  for (;;) {
    if (done()) return true;
    if (::GetTickCount64() >= end) return done();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(2);
  }
}
}  // namespace foreground_detail

// Makes `window` the foreground window and announces the change; true once the announcement has
// been handled (this thread's hooks have heard a mark sent after it).
inline bool MakeForeground(HWND window) {
  using namespace foreground_detail;
  const HWINEVENTHOOK hook = ::SetWinEventHook(kMark, kMark, nullptr, OnMark, 0, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) return false;
  ::SetForegroundWindow(window);
  bool done = PumpUntil([&] { return ::GetForegroundWindow() == window; }, 5000);
  if (done) {
    ::NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF);
    const int marks = marksSeen;
    ::NotifyWinEvent(kMark, window, OBJID_WINDOW, CHILDID_SELF);
    done = PumpUntil([&] { return marksSeen > marks; }, 5000);
  }
  ::UnhookWinEvent(hook);
  return done;
}
