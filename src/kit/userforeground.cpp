#include "userforeground.h"

#include <cwchar>

#include "window.h"

namespace {
// An event hook's procedure is told only which hook fired: the live objects, newest first, to find
// the one behind it. Linked and unlinked by the objects themselves, never from inside the system's
// call.
UserForeground* firstListener = nullptr;
}  // namespace

UserForeground::UserForeground() {
  Seen(::GetForegroundWindow());
  hook_ = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnForeground, 0, 0,
                            WINEVENT_OUTOFCONTEXT);
  // Without the hook the foreground at the click is all there is to go by, as before Windows 7.
  next_ = firstListener;
  firstListener = this;
}

UserForeground::~UserForeground() {
  if (hook_) ::UnhookWinEvent(hook_);
  UserForeground** link = &firstListener;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
}

void CALLBACK UserForeground::OnForeground(HWINEVENTHOOK hook, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
  if (object != OBJID_WINDOW) return;
  for (UserForeground* u = firstListener; u; u = u->next_)
    if (u->hook_ == hook) u->Seen(window);
}

void UserForeground::Seen(HWND window) {
  if (TakesTheKeyboard(window) && !IsShellBar(window)) last_ = window;
}

HWND UserForeground::Before(HWND foreground) const {
  if (!IsShellBar(foreground)) return foreground;
  return TakesTheKeyboard(last_) ? last_ : nullptr;
}

bool UserForeground::TakesTheKeyboard(HWND w) {
  if (!w || !::IsWindowVisible(w)) return false;
  const LONG_PTR ex = ::GetWindowLongPtrW(w, GWL_EXSTYLE);
  if (ex & WS_EX_NOACTIVATE) return false;
  return IsOurProcessWindow(w) || !(ex & WS_EX_TOOLWINDOW);
}

bool UserForeground::IsShellBar(HWND w) {
  if (!w) return false;
  wchar_t name[64] = {};
  if (!::GetClassNameW(w, name, 64)) return false;
  for (const wchar_t* bar : {L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd", L"NotifyIconOverflowWindow"})
    if (std::wcscmp(name, bar) == 0) return true;
  return false;
}

// On Windows the click on the icon made the taskbar the foreground window; the user was in the one
// before, which `user` knows.
MenuForeground::MenuForeground(HWND owner, POINT at, const UserForeground& user)
    : userWindow_(user.Before(::GetForegroundWindow())), standIn_(owner, at) {}

MenuForeground::~MenuForeground() {
  if (!UserForeground::TakesTheKeyboard(userWindow_)) return;
  // Still our stand-in or hidden application window, or a window nobody types into.
  if (!UserForeground::TakesTheKeyboard(::GetForegroundWindow())) standIn_.GiveForegroundTo(userWindow_);
}
