#include "platformquirks.h"

#include <commctrl.h>
#include <dwmapi.h>

#include "handles.h"

bool UnderWine() {
  static const bool wine = [] {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
  }();
  return wine;
}

MenuForegroundWindow::MenuForegroundWindow(HWND owner, POINT at) {
  CreateParams p;
  p.style = WS_POPUP;
  p.exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;  // no taskbar button; made foreground only on purpose
  p.x = at.x;
  p.y = at.y;
  p.width = 1;
  p.height = 1;
  p.parent = owner;
  CreateWindowHandle(p);
  UniqueRgn nothing(::CreateRectRgn(0, 0, 0, 0));
  if (nothing && ::SetWindowRgn(WindowHandle(), nothing.get(), FALSE)) nothing.release();  // the window owns it now
  ::ShowWindow(WindowHandle(), SW_SHOWNA);
  ::SetForegroundWindow(WindowHandle());
}

namespace {
// Wine reads the X server's clock to the millisecond from its own, and its reading can be a
// millisecond or so ahead: a request stamped with a message just retrieved can be later than the X
// server's time when it arrives, and the X server ignores such a request too. Stamped this much in
// the past, none is.
constexpr DWORD kStampMarginMs = 5;

// Waits, if need be, until the last message this thread retrieved is that far in the past, for a
// request of ours stamped with it.
void LetOurStampAge() {
  const DWORD age = ::GetTickCount() - static_cast<DWORD>(::GetMessageTime());
  if (age < kStampMarginMs) ::Sleep(kStampMarginMs - age);
}
}  // namespace

void MenuForegroundWindow::ClaimKeyboard(HWND user) {
  if (!UnderWine()) return;
  // Our request is stamped with the message that opens the menu, posted moments ago; it is still
  // later than the click that gave the taskbar the focus, which came before it.
  LetOurStampAge();
  if (::GetFocus() == WindowHandle()) {
    // Wine asks the X server again only when the focus changes.
    ::SetFocus(nullptr);
    ::SetFocus(WindowHandle());
  }
  if (!user) return;
  user_ = user;
  // And `user` retrieves a message newer than that request while the menu is open, so that their
  // own request, when the foreground goes back to them, is not older than ours.
  ::PostMessageW(user, WM_NULL, 0, 0);
}

namespace {
// Whether the foreground is still ours for giving: the user has not moved on to a window they type
// into meanwhile. The stand-in's, a hidden window of ours, nobody's, or a window nobody types into
// (another program's tooltip, which the system may activate when our dialog closes) is.
bool StillOurs(HWND standIn) {
  const HWND foreground = ::GetForegroundWindow();
  return foreground == standIn || !TakesTheKeyboard(foreground);
}
}  // namespace

void MenuForegroundWindow::GiveForegroundTo(HWND user) {
  if (!UnderWine()) {
    ::SetForegroundWindow(user);
    return;
  }
  user_ = user;
  givingBack_ = true;
  answersLeft_ = 2;
  ::PostMessageW(user_, WM_NULL, 0, 0);
  postedAt_ = ::GetTickCount();
  Ask();
}

void MenuForegroundWindow::Ask() {
  // The answer comes back through our own message loop; the step runs from a message of the
  // stand-in's, so that one that has gone meanwhile takes none.
  if (!::SendMessageCallbackW(user_, WM_NULL, 0, 0, Answered, reinterpret_cast<ULONG_PTR>(WindowHandle()))) Finish();
}

void CALLBACK MenuForegroundWindow::Answered(HWND, UINT, ULONG_PTR standIn, LRESULT) {
  ::PostMessageW(reinterpret_cast<HWND>(standIn), kMsgForegroundStep, 0, 0);
}

void MenuForegroundWindow::Step() {
  if (!givingBack_) return;
  if (answersLeft_ > 0 && --answersLeft_ > 0) return Ask();
  if (answersLeft_ < 0) return Finish();
  // Another program's request is stamped with the message posted to them: not before that is a
  // little in the past (see kStampMarginMs).
  if (!IsOurProcessWindow(user_) && ::GetTickCount() - postedAt_ < kStampMarginMs &&
      ::SetTimer(WindowHandle(), kStampTimer, kStampMarginMs, nullptr))
    return;
  Activate();
}

void MenuForegroundWindow::Activate() {
  answersLeft_ = -1;  // the activation's own answer is next
  // Unless the user has moved on meanwhile.
  if (!StillOurs(WindowHandle())) return Finish();
  // A window of ours (the dialog the menu was opened over) asks with the message we just retrieved.
  if (IsOurProcessWindow(user_)) LetOurStampAge();
  if (::SetForegroundWindow(user_)) return Ask();
  Finish();
}

void MenuForegroundWindow::Finish() {
  givingBack_ = false;
  ::ShowWindow(WindowHandle(), SW_HIDE);
}

LRESULT MenuForegroundWindow::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kMsgForegroundStep) {
    Step();
    return 0;
  }
  if (msg == WM_TIMER && wparam == kStampTimer) {
    ::KillTimer(WindowHandle(), kStampTimer);
    if (givingBack_ && answersLeft_ == 0) Activate();
    return 0;
  }
  return DefaultHandler(msg, wparam, lparam);
}

void WindowDrag::Start(HWND window, UINT_PTR timerId, POINT from) {
  End();
  RECT r{};
  ::GetWindowRect(window, &r);
  SetWindowTimer(window, timerId, kIntervalMs);
  window_ = window;
  timerId_ = timerId;
  from_ = from;
  origin_ = POINT{r.left, r.top};
  ::SetCapture(window);
}

void WindowDrag::MoveTo(POINT now) {
  if (!window_) return;
  ::SetWindowPos(window_, nullptr, origin_.x + now.x - from_.x, origin_.y + now.y - from_.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void WindowDrag::OnTimer() {
  POINT now{};
  if (::GetCursorPos(&now)) MoveTo(now);
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (!(::GetAsyncKeyState(button) & 0x8000)) End();
}

void WindowDrag::End() {
  const HWND window = window_;
  if (!window) return;
  window_ = nullptr;  // first: giving the capture back comes back here through WM_CAPTURECHANGED
  ::KillTimer(window, timerId_);
  if (::GetCapture() == window) ::ReleaseCapture();
}

void CorrectComboBoxHeight(HWND combo, int height, int fieldSet, int measured) {
  const int corrected = fieldSet + height - measured;
  if (corrected > 0 && corrected != fieldSet) ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), corrected);
}

namespace {

constexpr UINT_PTR kEscapeSubclassId = 1;

LRESULT CALLBACK EscapeClosesProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (msg == WM_COMMAND && LOWORD(wparam) == IDCANCEL && HIWORD(wparam) == BN_CLICKED &&
      !::GetDlgItem(dialog, IDCANCEL)) {
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    return 0;
  }
  if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(dialog, EscapeClosesProc, kEscapeSubclassId);
  return ::DefSubclassProc(dialog, msg, wparam, lparam);
}

}  // namespace

void LetEscapeCloseTaskDialog(HWND dialog) { ::SetWindowSubclass(dialog, EscapeClosesProc, kEscapeSubclassId, 0); }

namespace {

// Whether `w` is a topmost window of another program, shown (visible and not cloaked: Windows 10
// and 11 cloak the windows of other virtual desktops and some of their own), over `mine` on the
// screen.
bool AnotherTopmostOver(HWND w, const RECT& mine) {
  if (!w || !::IsWindowVisible(w) || IsOurProcessWindow(w)) return false;
  if (!(::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST)) return false;
  DWORD cloaked = 0;
  if (SUCCEEDED(::DwmGetWindowAttribute(w, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked) return false;
  RECT r{}, common{};
  return ::GetWindowRect(w, &r) && ::IntersectRect(&common, &r, &mine);
}

}  // namespace

bool TopmostRestack::Raise(HWND window) {
  if (!UnderWine()) return false;
  // The activated program raises itself a little after the change, from its own process: a few
  // raises after it go by way of the hidden window too. So do a few for a window found above ours,
  // in a row: one that stays above whatever we do is left there.
  constexpr int kRaisesAfterAChange = 8, kRaisesForACover = 8;
  constexpr UINT kRaise = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;  // the owner stays put
  const HWND foreground = ::GetForegroundWindow();
  if (foreground != raisedOver_) {
    raisedOver_ = foreground;
    raisesLeft_ = kRaisesAfterAChange;
    coveredBy_ = nullptr;
  }
  bool covered = raisesLeft_ > 0;
  if (covered) {
    --raisesLeft_;
  } else {
    RECT mine{};
    ::GetWindowRect(window, &mine);
    HWND over = nullptr;
    for (HWND w = ::GetWindow(window, GW_HWNDPREV); w && !over; w = ::GetWindow(w, GW_HWNDPREV))
      if (AnotherTopmostOver(w, mine)) over = w;
    // Counted while the same window is found above ours raise after raise: a restack that puts ours
    // over it (until its program raises it again) starts the count anew.
    if (over != coveredBy_) coveredLeft_ = kRaisesForACover;
    coveredBy_ = over;
    covered = over && coveredLeft_ > 0;
    if (covered) --coveredLeft_;
  }
  if (!covered) return false;
  if (!HandleAllocated()) {
    CreateParams p;
    p.style = WS_POPUP;  // never shown
    p.exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    p.width = 1;
    p.height = 1;
    try {
      CreateWindowHandle(p);
    } catch (...) {
      return false;  // the plain raise, then; the next change tries again
    }
  }
  ::SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0, kRaise);
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kRaise);
  return true;
}
