#include "application.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "menus.h"
#include "sysutils.h"

TApplication* Application = nullptr;

namespace {

// An exception escaped a window procedure: the application shows it.
void HandleEscapedException() {
  if (Application) Application->HandleException();
}

}  // namespace

TApplication::TApplication() : TComponent(nullptr), threadDpi_(DpiAwareness::System), window_(this) {
  Application = this;
  SetCurrent(this);
  SetWindowExceptionHandler(HandleEscapedException);
}

TApplication::~TApplication() {
  DestroyComponents();
  for (const auto& reset : formReferences_) reset();
  window_.Destroy();
  if (Application == this) {
    Application = nullptr;
    SetCurrent(nullptr);
    SetWindowExceptionHandler(nullptr);
  }
}

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
}

void TApplication::SetTitle(std::wstring title) {
  title_ = std::move(title);
  if (Handle()) ::SetWindowTextW(Handle(), title_.c_str());
}

HWND TApplication::Handle() const { return window_.WindowHandle(); }

void TApplication::HideWindow() const { ::ShowWindow(Handle(), SW_HIDE); }

void TApplication::Run() {
  if (mainForm_ && ShowMainForm) mainForm_->Show();
  MSG msg;
  // Waits for the next message or the earliest wake-up, whichever comes first. The wake-ups due
  // are called before every message, so that a steady stream of input does not hold them back, and
  // a wake-up and a timer due together come in the order they were asked for.
  for (;;) {
    if (!wakeUps_.empty()) RunWakeUps();
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    } else {
      const DWORD wait = WakeUpWait();
      if (wait != 0) ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }
  // Forms released just before the end still free themselves.
  while (::PeekMessageW(&msg, nullptr, kMsgRelease, kMsgRelease, PM_REMOVE)) ::DispatchMessageW(&msg);
}

void TApplication::WakeAt(LoopWakeUp* who, double atMs) {
  for (WakeUp& w : wakeUps_) {
    if (w.who == who) {
      w.atMs = atMs;
      return;
    }
  }
  wakeUps_.push_back(WakeUp{who, atMs});
}

void TApplication::CancelWakeUp(LoopWakeUp* who) {
  wakeUps_.erase(std::remove_if(wakeUps_.begin(), wakeUps_.end(), [who](const WakeUp& w) { return w.who == who; }),
                 wakeUps_.end());
}

DWORD TApplication::WakeUpWait() const {
  if (wakeUps_.empty()) return INFINITE;
  double earliest = wakeUps_.front().atMs;
  for (const WakeUp& w : wakeUps_) earliest = std::min(earliest, w.atMs);
  const double wait = earliest - LoopClockMs();
  // Rounded up: woken before the moment, the loop would only wait again.
  return wait <= 0 ? 0 : static_cast<DWORD>(std::ceil(wait));
}

void TApplication::RunWakeUps() {
  const double now = LoopClockMs();
  // One at a time, each as it is still asked for: a call may cancel or ask again, its own or
  // another's. Those asked again meanwhile wait for the next turn.
  for (size_t turns = wakeUps_.size(); turns > 0; --turns) {
    const auto due = std::find_if(wakeUps_.begin(), wakeUps_.end(), [now](const WakeUp& w) { return w.atMs <= now; });
    if (due == wakeUps_.end()) return;
    LoopWakeUp* who = due->who;
    wakeUps_.erase(due);
    try {
      who->WokenUp();
    } catch (...) {
      HandleException();
    }
  }
}

void TApplication::Terminate() { ::PostQuitMessage(0); }

void TApplication::HandleException() {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(Exception(L"Unknown exception"));
  }
}

void TApplication::ShowException(const std::exception& e) {
  // The box's own loop goes on handling timers: a handler failing on every tick would stack a box
  // per tick. While one is up, further exceptions are not shown.
  if (showingException_) return;
  const std::wstring text = SentenceOf(e);
  showingException_ = true;
  ::MessageBoxW(Handle(), text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
  showingException_ = false;
}

void TApplication::FormShowing() {
  if (appWindowShown_ || !Handle()) return;
  appWindowShown_ = true;
  ::ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

TApplication::AppWindow::AppWindow(TApplication* app) : app_(app) {
  CreateParams p;
  p.style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
  p.x = ::GetSystemMetrics(SM_CXSCREEN) / 2;
  p.y = ::GetSystemMetrics(SM_CYSCREEN) / 2;
  CreateWindowHandle(p);
}

LRESULT TApplication::AppWindow::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Closing the taskbar button ends the program the way "Exit" does.
  if (msg == WM_CLOSE) {
    if (app_->MainForm()) app_->MainForm()->Close();
    else app_->Terminate();
    return 0;
  }
  // A pop-up menu's chosen item: the system posted it, so it runs now, from the message loop.
  if (msg == WM_COMMAND && HIWORD(wparam) == 0 && lparam == 0 && TPopupMenu::RunCommand(LOWORD(wparam))) return 0;
  return DefaultHandler(msg, wparam, lparam);
}
