#include "desktopalert.h"

#include <windowsx.h>

#include <algorithm>

#include "alertpainter.h"
#include "appservices.h"
#include "dpi.h"
#include "graphics.h"
#include "platformquirks.h"
#include "window.h"
#include "workarea.h"

namespace {

// The timeline's next tick, and the drag's poll.
enum TimerId : UINT_PTR { kTimelineTimer = 1, kDragTimer = 2 };
constexpr ULONGLONG kNotArmed = ~0ull;  // the timeline's timer waits for no tick

// Where the pointer was when the mouse message being handled was made, on the screen. The message's
// client coordinates would refer to where the window stood before the last move.
POINT MessageScreenPoint() {
  const DWORD pos = ::GetMessagePos();
  return POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
}

}  // namespace

// The notice's window: it feeds the timeline its timer and the pointer and applies what comes back,
// keeps the pointer's effect on the look, and moves the window when dragged. The layout, the hit
// test and the drawing are AlertLayout's and AlertPainter's.
class TJvDesktopAlert::AlertWindow : public Window {
 public:
  explicit AlertWindow(TJvDesktopAlert* alert) : alert_(alert) {
    CreateParams p;
    p.style = WS_POPUP | WS_CLIPSIBLINGS;
    p.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
    // Owned by the application window, like every form: no taskbar button of its own.
    ApplicationServices* app = ApplicationServices::Current();
    p.parent = app ? app->Handle() : nullptr;
    CreateWindowHandle(p);
    painter_ = std::make_unique<AlertPainter>(WindowHandle(), LayOutAlert(SystemDpi(), {}).fontHeight);
    appActive_ = IsOurProcessWindow(::GetForegroundWindow());  // from now on WM_ACTIVATEAPP says
  }

  void Start() {
    StopTimers();
    layout_ = LayOutAlert(SystemDpi(), painter_->Measure(Content(), AlertMessageWidth(SystemDpi())));
    const RECT at = AlertBounds(PrimaryWorkArea(), layout_.size);
    const ULONGLONG now = ::GetTickCount64();
    timeline_.Show(now, alert_->StyleOptions);
    Apply(now);
    Invalidate();
    ::SetWindowPos(WindowHandle(), HWND_TOPMOST, at.left, at.top, layout_.size.cx, layout_.size.cy,
                   SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
  }

  void Close() {
    timeline_.Close();
    Apply(::GetTickCount64());
  }

  bool Showing() const { return timeline_.Visible(); }
  void Invalidate() { ::InvalidateRect(WindowHandle(), nullptr, FALSE); }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override {
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (msg) {
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_PAINT:
        painter_->Paint(layout_, Content(),
                        AlertLook{look_.buttonHot, look_.buttonPushed, look_.messageHot && appActive_});
        return 0;
      case WM_TIMER:
        if (wparam == kTimelineTimer) OnTimelineTimer();
        else if (wparam == kDragTimer) drag_.OnTimer();
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(lparam) == HTCLIENT && PartUnderPointer() == AlertPart::Message) {
          ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        OnButtonDown(at);
        return 0;
      case WM_MOUSEMOVE:
        OnMouseMove(at);
        return 0;
      case WM_LBUTTONUP:
        OnButtonUp(at);
        return 0;
      case WM_CAPTURECHANGED:
        drag_.End();
        pressed_ = false;
        SetLook(PartUnderPointer(), false);
        return 0;
      case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
      case WM_ACTIVATEAPP:
        // The message's hot look shows only while ours is the active application.
        appActive_ = wparam != FALSE;
        if (look_.messageHot) Invalidate();
        break;
      case WM_THEMECHANGED:
      case WM_SYSCOLORCHANGE:
        painter_->ThemeChanged();
        Invalidate();
        break;
      case WM_SETTINGCHANGE:
        // High contrast switched on or off while the notice is up.
        if (wparam == SPI_SETHIGHCONTRAST) {
          painter_->ThemeChanged();
          Invalidate();
        }
        break;
      default:
        break;
    }
    return DefaultHandler(msg, wparam, lparam);
  }

 private:
  AlertContent Content() const { return AlertContent{alert_->HeaderText, alert_->MessageText, alert_->image_.get()}; }

  AlertPart PartUnderPointer() const {
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(WindowHandle(), &p);
    return AlertHitTest(layout_, p);
  }

  void StopTimers() {
    drag_.End();
    armedFor_ = kNotArmed;
    if (HandleAllocated()) ::KillTimer(WindowHandle(), kTimelineTimer);
  }

  // Shows what the timeline says after an event, and arms the timer for the tick it wants next.
  void Apply(ULONGLONG now) {
    if (timeline_.Opacity() != opacity_) {
      opacity_ = timeline_.Opacity();
      ::SetLayeredWindowAttributes(WindowHandle(), 0, timeline_.Opacity(), LWA_ALPHA);
    }
    if (!timeline_.Visible()) {
      StopTimers();
      pressed_ = false;
      if (::GetCapture() == WindowHandle()) ::ReleaseCapture();
      ::ShowWindow(WindowHandle(), SW_HIDE);
      return;
    }
    // A leave must reach us while it waits for the pointer to go, even if it has not moved since.
    if (timeline_.CurrentPhase() == AlertTimeline::Phase::Waiting) TrackLeave();
    const ULONGLONG due = timeline_.TickAt();
    if (armedFor_ == due) return;
    SetWindowTimer(WindowHandle(), kTimelineTimer,
                   due > now ? static_cast<UINT>(std::min<ULONGLONG>(due - now, USER_TIMER_MAXIMUM)) : 0);
    armedFor_ = due;
  }

  void OnTimelineTimer() {
    // A timer repeats; the timeline asks for each tick itself.
    ::KillTimer(WindowHandle(), kTimelineTimer);
    armedFor_ = kNotArmed;
    const ULONGLONG now = ::GetTickCount64();
    timeline_.Tick(now, PartUnderPointer() != AlertPart::Outside);
    Apply(now);
  }

  void TrackLeave() {
    if (tracking_) return;
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, WindowHandle(), 0};
    tracking_ = ::TrackMouseEvent(&tme) != FALSE;
  }

  void OnButtonDown(POINT p) {
    const AlertPart part = AlertHitTest(layout_, p);
    if (part == AlertPart::CloseButton) {
      pressed_ = true;
      ::SetCapture(WindowHandle());
      SetLook(part, true);
      return;
    }
    // The image and the texts do nothing when clicked.
    if (part == AlertPart::FreeSpot) drag_.Start(WindowHandle(), kDragTimer, MessageScreenPoint());
  }

  void OnMouseMove(POINT p) {
    TrackLeave();
    const ULONGLONG now = ::GetTickCount64();
    timeline_.PointerMoved(now);
    Apply(now);
    if (drag_.Dragging()) drag_.MoveTo(MessageScreenPoint());
    else SetLook(AlertHitTest(layout_, p), pressed_);
  }

  void OnButtonUp(POINT p) {
    if (drag_.Dragging()) drag_.End(MessageScreenPoint());
    if (!pressed_) return;
    pressed_ = false;
    ::ReleaseCapture();
    if (AlertHitTest(layout_, p) == AlertPart::CloseButton) Close();
  }

  void OnMouseLeave() {
    tracking_ = false;
    if (drag_.Dragging() || pressed_) return;
    SetLook(AlertPart::Outside, false);
    if (PartUnderPointer() != AlertPart::Outside) return;
    const ULONGLONG now = ::GetTickCount64();
    timeline_.PointerLeft(now);
    Apply(now);
  }

  // The look for the pointer over `part`, the close button held down or not.
  void SetLook(AlertPart part, bool held) {
    const bool onButton = part == AlertPart::CloseButton;
    const AlertLook look{onButton && !held, onButton && held, part == AlertPart::Message};
    if (look == look_) return;
    look_ = look;
    Invalidate();
  }

  TJvDesktopAlert* alert_;
  std::unique_ptr<AlertPainter> painter_;
  AlertLayout layout_{};
  AlertLook look_;
  AlertTimeline timeline_;
  WindowDrag drag_;
  int opacity_ = -1;  // as last applied; none yet
  ULONGLONG armedFor_ = kNotArmed;  // the tick the timer is armed for
  bool appActive_ = false;
  bool tracking_ = false, pressed_ = false;
};

TJvDesktopAlert::TJvDesktopAlert(TComponent* owner) : TComponent(owner) {}

TJvDesktopAlert::~TJvDesktopAlert() = default;

void TJvDesktopAlert::SetImage(HICON icon) {
  const RECT& image = alert_design::kImage;
  image_ = icon ? IconAtSize(icon, ScaleForDpi(image.right - image.left)) : UniqueIcon();
  if (window_ && window_->HandleAllocated()) window_->Invalidate();
}

void TJvDesktopAlert::Execute() {
  if (!window_) {
    window_ = std::make_unique<AlertWindow>(this);
    // Becoming visible the first time counts as a form showing: the application window shows too.
    if (ApplicationServices* app = ApplicationServices::Current()) app->FormShowing();
  }
  window_->Start();
}

void TJvDesktopAlert::Close() {
  if (window_) window_->Close();
}

HWND TJvDesktopAlert::WindowHandle() const { return window_ ? window_->WindowHandle() : nullptr; }

bool TJvDesktopAlert::Showing() const { return window_ && window_->Showing(); }
