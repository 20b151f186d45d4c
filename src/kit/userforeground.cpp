#include "userforeground.h"

#include <cwchar>

#include "window.h"

namespace {
// An event hook's procedure is told only which hook fired: the live objects, newest first, to find
// the one behind it. Linked and unlinked by the objects themselves, never from inside the system's
// call.
ForegroundChanges* firstListener = nullptr;
}  // namespace

ForegroundChanges::ForegroundChanges(Handler onChange, void* context) : onChange_(onChange), context_(context) {
  hook_ = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnForeground, 0, 0,
                            WINEVENT_OUTOFCONTEXT);
  next_ = firstListener;
  firstListener = this;
}

ForegroundChanges::~ForegroundChanges() {
  if (hook_) ::UnhookWinEvent(hook_);
  ForegroundChanges** link = &firstListener;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
}

void CALLBACK ForegroundChanges::OnForeground(HWINEVENTHOOK hook, DWORD, HWND window, LONG object, LONG, DWORD,
                                              DWORD) {
  if (object != OBJID_WINDOW) return;
  for (ForegroundChanges* c = firstListener; c; c = c->next_)
    if (c->hook_ == hook) {
      c->onChange_(c->context_, window);
      return;  // the handler may have ended other listeners
    }
}

// Without the hook the foreground at the click is all there is to go by, as before Windows 7.
UserForeground::UserForeground()
    : changes_([](void* self, HWND window) { static_cast<UserForeground*>(self)->Seen(window); }, this) {
  Seen(::GetForegroundWindow());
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
  // The taskbar, the taskbar of another monitor, and the tray's overflow window (Windows 11's from
  // 22H2 on is the last).
  for (const wchar_t* bar : {L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd", L"NotifyIconOverflowWindow",
                             L"TopLevelWindowForOverflowXamlIsland"})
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
