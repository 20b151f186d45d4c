#include "trayicon.h"

#include <shellapi.h>

#include "forms.h"
#include "graphics.h"
#include "menus.h"

namespace {
constexpr UINT kIconId = 1;
constexpr size_t kTipLength = 127;  // szTip holds 128 units with the terminator
}  // namespace

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner) {
  // A hidden top-level window (not message-only): it must hear the shell's broadcasts.
  CreateParams p;
  p.style = WS_POPUP;
  CreateWindowHandle(p);
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
}

TTrayIcon::~TTrayIcon() {
  if (added_) Notify(NIM_DELETE);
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
  if (visible && !added_) added_ = Notify(NIM_ADD);
  else if (!visible && added_) {
    Notify(NIM_DELETE);
    added_ = false;
  }
}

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

void TTrayIcon::ShowMenu() {
  if (!PopupMenu) return;
  // The menu only closes when the user clicks elsewhere if our application is in the foreground.
  if (Application) {
    ::SetForegroundWindow(Application->Handle());
    Application->ProcessMessages();
  }
  POINT p = Mouse.CursorPos();
  PopupMenu->Popup(p.x, p.y);
}

LRESULT TTrayIcon::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kMsgTrayCallback) {
    if (LOWORD(lparam) == WM_RBUTTONUP) ShowMenu();
    return 0;
  }
  if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
    // The shell restarted and forgot its icons.
    if (visible_) added_ = Notify(NIM_ADD);
    return 0;
  }
  if (msg == WM_ENDSESSION) {
    if (wparam && added_) {
      Notify(NIM_DELETE);
      added_ = false;
    }
    return 0;
  }
  return DefaultHandler(msg, wparam, lparam);
}
