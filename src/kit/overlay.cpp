#include "overlay.h"

#include <algorithm>

#include <commctrl.h>

#include "sysutils.h"

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
  return reinterpret_cast<CallbackList<RECT>*>(list)->Add(*rect);
}

constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
// The overlay is owned by the application window: a raise without SWP_NOOWNERZORDER would drag the
// owner and its other owned windows (the About box) along, forty times a second.
constexpr UINT kRaise = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
// WM_DPICHANGED (Windows 8.1 on), named here as the headers for older targets lack it.
constexpr UINT kMsgDpiChanged = 0x02E0;
// The overlay's own timer: a move that came within a refresh interval of the last drawn one.
constexpr UINT_PTR kPaceTimerId = 1;
// The generic desktop's mouse (usage page 1, usage 2).
constexpr USHORT kGenericDesktop = 1, kMouse = 2;

double NowMs() { return LoopClockMs(); }

// The refresh rate of the primary display, or 0 when the system cannot say.
unsigned RefreshRate() {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  return ::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) ? mode.dmDisplayFrequency : 0;
}

// Every property goes before WM_NCDESTROY, as the system asks. The form lets go of its window before
// destroying it, so this is heard by a subclass of the window's own, which goes with it.
constexpr UINT_PTR kPropertySubclassId = 1;
LRESULT CALLBACK RemoveNonRudeProperty(HWND window, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (msg == WM_DESTROY) {
    ::RemovePropW(window, ScreenOverlay::kNonRudeProperty);
    ::RemoveWindowSubclass(window, RemoveNonRudeProperty, kPropertySubclassId);
  }
  return ::DefSubclassProc(window, msg, wparam, lparam);
}

bool RegisterMouse(HWND target, DWORD flags) {
  RAWINPUTDEVICE device{kGenericDesktop, kMouse, flags, target};
  return ::RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
}

}  // namespace

RECT CoveringRect(const std::vector<RECT>& monitors) {
  if (monitors.empty()) return RECT{0, 0, 0, 0};
  RECT r = monitors.front();
  for (const RECT& m : monitors) {
    r.left = std::min(r.left, m.left);
    r.top = std::min(r.top, m.top);
    r.right = std::max(r.right, m.right);
    r.bottom = std::max(r.bottom, m.bottom);
  }
  return r;
}

std::vector<RECT> ScreenOverlay::Monitors() {
  CallbackList<RECT> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors.Take();
}

void ScreenOverlay::Fit(HWND window) {
  // Read and placed in the window's own units, device pixels, whoever asks.
  const ScopedThreadDpi deviceUnits(window);
  const RECT r = CoveringRect(Monitors());
  ::SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, kPlace);
}

void ScreenOverlay::Show(HWND window, TWindowState state) {
  // Every maximizing show command activates the window, so the overlay is maximized by hand:
  // marked maximized and given the rectangle of all monitors, then shown as it is.
  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  if (state == TWindowState::wsMaximized) {
    ::SetWindowLongPtrW(window, GWL_STYLE, style | WS_MAXIMIZE);
    Fit(window);
  } else if (style & WS_MAXIMIZE) {
    ::SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZE));
  }
  ::ShowWindow(window, SW_SHOWNA);
  pacer_.SetInterval(InputPacer::IntervalForRate(RefreshRate()));
  pacer_.Reset();
  listening_.reset();  // the old registration goes first: removed after the new one, it ends that too
  paceArmed_ = false;
  listening_ = std::make_unique<Listening>(*this, window);
}

// For the whole session, whichever program has the foreground: the lines follow the pointer
// everywhere.
ScreenOverlay::Listening::Listening(ScreenOverlay& overlay, HWND w)
    : window(w),
      rawInput(RegisterMouse(w, RIDEV_INPUTSINK)),
      foreground(
          [](void* self, HWND) {
            auto* o = static_cast<ScreenOverlay*>(self);
            if (o->listening_) o->Raise(o->listening_->window, o->raisedTopmost_);
          },
          &overlay) {}

ScreenOverlay::Listening::~Listening() {
  if (rawInput) RegisterMouse(nullptr, RIDEV_REMOVE);
  ::KillTimer(window, kPaceTimerId);
}

ScreenOverlay::~ScreenOverlay() { CancelWakeUp(); }

void ScreenOverlay::Drawn() {
  pacer_.Drawn(NowMs());
  CancelWakeUp();
}

void ScreenOverlay::Hidden() {
  CancelWakeUp();
  topmost_.Forget();
  listening_.reset();  // off is off: no move is heard, and none that waits is drawn
  paceArmed_ = false;
}

void ScreenOverlay::PointerMoved(HWND window) {
  if (pacer_.Moved(NowMs())) {
    FollowNow();
  } else if (pacer_.Waiting()) {
    AskWakeUp();
    if (!paceArmed_) PaceTimer(window);
  }
}

// The waiting move is drawn by whichever comes first: the message loop's wake-up, to the
// millisecond, or the pacing timer, which cannot wait under 10 ms but also runs inside the
// system's modal loops (a menu, a message box), where the application's loop does not.
void ScreenOverlay::AskWakeUp() {
  if (ApplicationServices* app = ApplicationServices::Current()) app->WakeAt(this, pacer_.DueAt());
}

void ScreenOverlay::CancelWakeUp() {
  if (ApplicationServices* app = ApplicationServices::Current()) app->CancelWakeUp(this);
}

void ScreenOverlay::WokenUp() {
  if (!listening_) return;
  if (pacer_.Due(NowMs())) FollowNow();
  else if (pacer_.Waiting()) AskWakeUp();
}

void ScreenOverlay::PaceTimer(HWND window) {
  // Once armed it stays until it fires: the moves in between only change what it will draw, and
  // cost no call to the system.
  const double wait = pacer_.DueAt() - NowMs();
  paceArmed_ = ::SetTimer(window, kPaceTimerId, wait < 1 ? 1 : static_cast<UINT>(wait + 0.999), nullptr) != 0;
}

void ScreenOverlay::FollowNow() {
  // Copied first: a handler that replaces itself runs to its end.
  const std::function<void()> handler = OnPointerMoved;
  if (handler) handler();
  pacer_.Followed(NowMs());
}

void ScreenOverlay::Raise(HWND window, bool topmost) {
  raisedTopmost_ = topmost;
  // Raised, never activated: the overlay is raised forty times a second, and taking the activation
  // each time would close the tray menu as it opens and pull the keyboard from any dialog.
  if (topmost && topmost_.Raise(window)) return;
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kRaise);
}

bool ScreenOverlay::Message(HWND window, TWindowState state, UINT msg, WPARAM wparam, LPARAM lparam,
                            LRESULT& result) {
  const bool maximized = state == TWindowState::wsMaximized;
  switch (msg) {
    case WM_CREATE:
      // A layered window shows nothing until it is given its opacity: fully opaque, so the lines
      // look exactly as an ordinary window's would. Refused, the lines would be on and never seen:
      // the window is not made, and the failure is the caller's, with the system's error.
      if (!::SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA)) {
        result = -1;
        return true;
      }
      // A visible topmost window as large as a monitor counts as full screen to the Windows shell,
      // whatever its region: the taskbar would leave the top and notifications would be held back.
      // The shell leaves a window with this property alone. Nothing else reads it.
      if (::SetPropW(window, kNonRudeProperty, reinterpret_cast<HANDLE>(TRUE)))
        ::SetWindowSubclass(window, RemoveNonRudeProperty, kPropertySubclassId, 0);
      return false;
    case WM_INPUT:
      // A move still queued when the lines went off is not drawn.
      if (listening_) PointerMoved(window);
      return false;  // the system's default handling frees the input
    case WM_TIMER:
      if (wparam != kPaceTimerId) return false;
      ::KillTimer(window, kPaceTimerId);
      paceArmed_ = false;
      if (listening_ && pacer_.Due(NowMs())) FollowNow();
      else if (listening_ && pacer_.Waiting()) PaceTimer(window);
      result = 0;
      return true;
    case WM_MOUSEACTIVATE:
      result = MA_NOACTIVATE;
      return true;
    case WM_WINDOWPOSCHANGING: {
      // Maximizing puts a window on one monitor; the overlay takes them all. The tick's raises
      // neither move nor size, and are let through without a look at the monitors.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lparam);
      if (!maximized || (wp->flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)) return false;
      if (::GetSystemMetrics(SM_CMONITORS) < 2) return false;
      const ScopedThreadDpi deviceUnits(window);
      const RECT r = CoveringRect(Monitors());
      wp->x = r.left;
      wp->y = r.top;
      wp->cx = r.right - r.left;
      wp->cy = r.bottom - r.top;
      wp->flags &= ~static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE);
      return false;
    }
    case WM_DISPLAYCHANGE:
      // A monitor came or went, or a resolution changed: fit again, without a restart.
      if (maximized) Fit(window);
      pacer_.SetInterval(InputPacer::IntervalForRate(RefreshRate()));
      return false;
    case kMsgDpiChanged:
      // The overlay is drawn in device pixels and spans monitors of any scale: the rectangle the
      // system suggests for the new scale would shrink or move it. It stays over every monitor.
      if (maximized) Fit(window);
      result = 0;
      return true;
    default:
      return false;
  }
}
