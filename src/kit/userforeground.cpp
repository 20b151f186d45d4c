#include "userforeground.h"

#include <cwchar>
#include <utility>

#include "window.h"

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
MenuForeground::MenuForeground(HWND owner, POINT at, const UserForeground& user, StandInPark park)
    : userWindow_(user.Before(::GetForegroundWindow())), park_(std::move(park)) {
  // Stopped here, inside the shell's call; destroyed from the loop, with the menu's request.
  if (park_ && *park_) (*park_)->Stop();
  standIn_ = std::make_unique<MenuForegroundWindow>(owner, at);
}

void MenuForeground::ClaimKeyboard() {
  if (park_) park_->reset();
  standIn_->ClaimKeyboard(userWindow_);
}

MenuForeground::~MenuForeground() {
  if (!TakesTheKeyboard(userWindow_)) return;
  // Still our stand-in or hidden application window, or a window nobody types into.
  if (TakesTheKeyboard(::GetForegroundWindow())) return;
  standIn_->GiveForegroundTo(userWindow_);
  if (standIn_->GivingBack() && park_) *park_ = std::move(standIn_);
}
