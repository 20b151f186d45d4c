// Each change of the foreground window, from any process, heard on the thread that asked.
#pragma once

#include <windows.h>

// Hears of each change of the foreground window, from any process, on the thread that made it (an
// out-of-context event hook, whose calls come through that thread's message loop).
class ForegroundChanges {
 public:
  using Handler = void (*)(void* context, HWND foreground);
  // Calls `onChange` with `context` and the new foreground window at each change. Without the hook
  // (the system refused it) nothing is heard.
  ForegroundChanges(Handler onChange, void* context);
  ~ForegroundChanges();
  ForegroundChanges(const ForegroundChanges&) = delete;
  ForegroundChanges& operator=(const ForegroundChanges&) = delete;

 private:
  static void CALLBACK OnForeground(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                    DWORD thread, DWORD time);

  Handler onChange_;
  void* context_;
  HWINEVENTHOOK hook_ = nullptr;
  ForegroundChanges* next_ = nullptr;  // the next live object
};
