#include "trayicon.h"

#include <shellapi.h>

#include <memory>
#include <utility>

#include "appservices.h"
#include "graphics.h"
#include "menus.h"
#include "mouse.h"

namespace {
constexpr UINT kIconId = 1;
constexpr size_t kTipLength = 127;  // szTip holds 128 units with the terminator
constexpr UINT_PTR kAddRetryTimer = 1;
}  // namespace

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner) {
  // A hidden top-level window (not message-only): it must hear the shell's broadcasts.
  CreateParams p;
  p.style = WS_POPUP;
  CreateWindowHandle(p);
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
}

TTrayIcon::~TTrayIcon() {
  StopRetrying();
  Remove();
  DestroyWindowHandle();
}

std::wstring TTrayIcon::ShellTip(const std::wstring& hint) { return hint.substr(0, kTipLength); }

void TTrayIcon::SetIcon(HICON icon) {
  // The notification area shows small icons: the picture made for that size, at any DPI.
  icon_ = icon ? IconAtSize(icon, ::GetSystemMetrics(SM_CXSMICON)) : UniqueIcon();
  if (added_) Notify(NIM_MODIFY);
}

void TTrayIcon::SetHint(std::wstring hint) {
  hint_ = std::move(hint);
  if (added_) Notify(NIM_MODIFY);
}

void TTrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  if (visible && !added_) Add();
  else if (!visible) {
    StopRetrying();
    Remove();
  }
}

void TTrayIcon::Add() {
  // A failed add may still have reached the shell: it timed out while the shell was busy, or the
  // icon was there already (a "TaskbarCreated" from a shell that did not restart). The icon exists
  // exactly when the shell lets us modify it, and then it is ours to delete.
  added_ = Notify(NIM_ADD) || Notify(NIM_MODIFY);
  if (added_) StopRetrying();
  else SetWindowTimer(WindowHandle(), kAddRetryTimer, kAddRetryMs);
}

void TTrayIcon::Remove() {
  if (!added_) return;
  Notify(NIM_DELETE);
  added_ = false;
}

void TTrayIcon::StopRetrying() { ::KillTimer(WindowHandle(), kAddRetryTimer); }

bool TTrayIcon::Notify(DWORD message) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = WindowHandle();
  nid.uID = kIconId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kMsgTrayCallback;
  nid.hIcon = icon_.get();
  const std::wstring tip = ShellTip(hint_);
  tip.copy(nid.szTip, tip.size());
  return ::Shell_NotifyIconW(message, &nid) != FALSE;
}

void TTrayIcon::AskForMenu() {
  if (!PopupMenu || menuAsked_) return;
  // The foreground now, while the shell waits for this call (it lets the program it tells of the
  // click take it); the menu once the message loop reaches the posted request, after whatever was
  // queued before the click, so that nothing of ours runs inside the shell's call: nor does an
  // error box, which waits for the loop too.
  ApplicationServices* app = ApplicationServices::Current();
  try {
    menuForeground_ = std::make_unique<MenuForeground>(app ? app->Handle() : nullptr, Mouse.CursorPos(),
                                                       userForeground_, standIns_);
  } catch (...) {
    menuFailure_ = std::current_exception();
  }
  menuAsked_ = ::PostMessageW(WindowHandle(), kMsgTrayMenu, 0, 0) != FALSE;
  if (!menuAsked_) {
    menuForeground_.reset();
    menuFailure_ = nullptr;
  }
}

void TTrayIcon::ShowMenu() {
  // Until the menu has closed, another right-click opens none: its loop would open it inside.
  struct Done {
    bool& asked;
    ~Done() { asked = false; }
  } done{menuAsked_};
  if (menuFailure_) std::rethrow_exception(std::exchange(menuFailure_, nullptr));
  if (!PopupMenu || !menuForeground_) return;
  menuForeground_->ClaimKeyboard();
  // The chosen item runs after this has returned, with the foreground still ours; then the
  // keyboard goes back.
  const POINT p = Mouse.CursorPos();
  PopupMenu->Popup(p.x, p.y, std::move(menuForeground_));
}

LRESULT TTrayIcon::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kMsgTrayCallback) {
    if (LOWORD(lparam) == WM_RBUTTONUP) AskForMenu();
    return 0;
  }
  if (msg == kMsgTrayMenu) {
    ShowMenu();
    return 0;
  }
  if (msg == WM_TIMER && wparam == kAddRetryTimer) {
    if (visible_ && !added_) Add();
    else StopRetrying();
    return 0;
  }
  if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
    // The shell restarted and forgot its icons.
    if (visible_) Add();
    return 0;
  }
  if (msg == WM_ENDSESSION) {
    // The process ends soon after; an icon added now would be left behind.
    if (wparam) {
      StopRetrying();
      Remove();
    }
    return 0;
  }
  return DefaultHandler(msg, wparam, lparam);
}
