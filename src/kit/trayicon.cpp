#include "trayicon.h"

#include <shellapi.h>

#include "appservices.h"
#include "graphics.h"
#include "menus.h"
#include "mouse.h"
#include "platformquirks.h"

namespace {
constexpr UINT kIconId = 1;
constexpr size_t kTipLength = 127;  // szTip holds 128 units with the terminator
constexpr UINT_PTR kAddRetryTimer = 1;

ShellNotifyFn& ShellNotify() {
  static ShellNotifyFn notify = ::Shell_NotifyIconW;
  return notify;
}
}  // namespace

ShellNotifyFn SetShellNotify(ShellNotifyFn fn) {
  ShellNotifyFn previous = std::move(ShellNotify());
  ShellNotify() = fn ? std::move(fn) : ShellNotifyFn(::Shell_NotifyIconW);
  return previous;
}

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
  return ShellNotify()(message, &nid) != FALSE;
}

namespace {
// While the tray menu is open our application has the foreground; afterwards (and after the chosen
// item, which may have run a dialog) the program the user was in gets it back, unless the user has
// moved on to another window meanwhile.
class ForegroundReturn {
 public:
  explicit ForegroundReturn(HWND previous) : previous_(previous) {}
  ~ForegroundReturn() {
    if (!UserForeground::TakesTheKeyboard(previous_)) return;
    // Still our hidden application window, or a window nobody types into.
    if (!UserForeground::TakesTheKeyboard(::GetForegroundWindow())) ::SetForegroundWindow(previous_);
  }
  ForegroundReturn(const ForegroundReturn&) = delete;
  ForegroundReturn& operator=(const ForegroundReturn&) = delete;

 private:
  HWND previous_;
};
}  // namespace

void TTrayIcon::ShowMenu() {
  if (!PopupMenu) return;
  // On Windows the click made the taskbar the foreground window; the user was in the one before.
  const HWND previous = userForeground_.Before(::GetForegroundWindow());
  // The menu only closes when the user clicks elsewhere, and only hears the keyboard, while our
  // application is in the foreground. The stand-in stays until the keyboard has gone back, so that
  // it is never the window the keyboard falls from.
  ApplicationServices* app = ApplicationServices::Current();
  const MenuForegroundWindow foreground(app ? app->Handle() : nullptr, Mouse.CursorPos());
  const ForegroundReturn giveBack(previous);
  if (app) app->ProcessMessages();
  const POINT p = Mouse.CursorPos();
  PopupMenu->Popup(p.x, p.y);
}

LRESULT TTrayIcon::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kMsgTrayCallback) {
    if (LOWORD(lparam) == WM_RBUTTONUP) ShowMenu();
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
