/*
 * Collects the windows to disable before changing them, and pumps messages until a handler sets
 * the result.
 */
#include "modalloop.h"

#include "sysutils.h"

namespace {

BOOL CALLBACK CollectEnabledWindows(HWND hwnd, LPARAM lparam) {
  // Windows already disabled are left out, so the destructor does not enable them.
  if (!::IsWindowVisible(hwnd) || !::IsWindowEnabled(hwnd)) return TRUE;
  return reinterpret_cast<CallbackList<HWND>*>(lparam)->Add(hwnd);
}

}  // namespace

ThreadWindowsDisabled::ThreadWindowsDisabled() {
  CallbackList<HWND> enabled;
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectEnabledWindows, reinterpret_cast<LPARAM>(&enabled));
  windows_ = enabled.Take();
  for (HWND w : windows_) ::EnableWindow(w, FALSE);
}

ThreadWindowsDisabled::~ThreadWindowsDisabled() {
  // A window may have been destroyed during the loop.
  for (HWND w : windows_)
    if (::IsWindow(w)) ::EnableWindow(w, TRUE);
}

bool RunModalLoop(const Window& dialog, const TModalResult& result) {
  MSG msg;
  // GetMessageW blocks, so a result is noticed only once a message has been handled.
  while (result == mrNone) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (got < 0) RaiseLastOSError();
    // Messages the dialog manager handles must not be dispatched again.
    if (!dialog.HandleAllocated() || !::IsDialogMessageW(dialog.WindowHandle(), &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}
