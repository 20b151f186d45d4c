#include "desktopalert.h"

#include <algorithm>

#include "alerttimeline.h"
#include "appservices.h"
#include "dpi.h"
#include "graphics.h"
#include "platformquirks.h"
#include "sysutils.h"
#include "window.h"
#include "workarea.h"

namespace al = alert_layout;

RECT AlertBounds(const RECT& workArea, SIZE size) {
  return RECT{workArea.right - size.cx, workArea.bottom - size.cy, workArea.right, workArea.bottom};
}

AlertLayout ScaledAlertLayout(int dpi) {
  const auto px = [dpi](int v) { return ScaleForDpi(v, dpi); };
  const auto pt = [&px](POINT p) { return POINT{px(p.x), px(p.y)}; };
  const RECT& b = al::kCloseButton;
  return AlertLayout{px(al::kWidth),       px(al::kHeight),     px(al::kCaptionHeight),
                     pt(al::kImageAt),     px(al::kImageSize),  pt(al::kHeaderAt),
                     px(al::kMessageLeft), px(al::kTextRight),  RECT{px(b.left), px(b.top), px(b.right), px(b.bottom)},
                     px(al::kFontHeight)};
}

namespace {

// The timeline's next tick, and the drag's poll.
enum TimerId : UINT_PTR { kTimelineTimer = 1, kDragTimer = 2 };

constexpr COLORREF kCaptionTop = RGB(0x52, 0x86, 0xD6);
constexpr COLORREF kCaptionBottom = RGB(0x10, 0x41, 0x94);
constexpr COLORREF kBodyTop = RGB(0xCE, 0xE7, 0xFF);
constexpr COLORREF kBodyBottom = RGB(0x7B, 0xA6, 0xE7);
constexpr COLORREF kFrame = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kGripLight = RGB(0xC6, 0xD9, 0xF5);
constexpr COLORREF kGripShadow = RGB(0x0A, 0x2A, 0x60);
constexpr COLORREF kButtonHot = RGB(0xF0, 0xF6, 0xFF);
constexpr COLORREF kButtonDown = RGB(0xA8, 0xC4, 0xEC);
constexpr COLORREF kTextHot = RGB(0x00, 0x00, 0x80);  // clNavy

void FillColor(HDC dc, const RECT& r, COLORREF color) {
  UniqueBrush brush(::CreateSolidBrush(color));
  ::FillRect(dc, &r, brush.get());
}

COLOR16 Channel16(BYTE c) { return static_cast<COLOR16>(c << 8); }

TRIVERTEX Vertex(LONG x, LONG y, COLORREF c) {
  return TRIVERTEX{x, y, Channel16(GetRValue(c)), Channel16(GetGValue(c)), Channel16(GetBValue(c)), 0};
}

// From `top` at the first row down towards `bottom`.
void VerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  TRIVERTEX corners[] = {Vertex(r.left, r.top, top), Vertex(r.right, r.bottom, bottom)};
  GRADIENT_RECT rect{0, 1};
  ::GradientFill(dc, corners, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

constexpr wchar_t kFontFace[] = L"Segoe UI";

bool OurAppIsActive() { return IsOurProcessWindow(::GetForegroundWindow()); }

bool Inside(const RECT& r, POINT p) { return ::PtInRect(&r, p) != FALSE; }

}  // namespace

class TJvDesktopAlert::AlertWindow : public Window {
 public:
  explicit AlertWindow(TJvDesktopAlert* alert) : alert_(alert), l_(ScaledAlertLayout(SystemDpi())) {
    headerFont_ = CreateFontByName(kFontFace, l_.fontHeight, true);
    messageFont_ = CreateFontByName(kFontFace, l_.fontHeight);
    hotFont_ = CreateFontByName(kFontFace, l_.fontHeight, false, true);
    CreateParams p;
    p.style = WS_POPUP | WS_CLIPSIBLINGS;
    p.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
    p.width = l_.width;
    p.height = l_.height;
    // Owned by the application window, like every form: no taskbar button of its own.
    ApplicationServices* app = ApplicationServices::Current();
    p.parent = app ? app->Handle() : nullptr;
    CreateWindowHandle(p);
  }
  ~AlertWindow() override {
    StopTimers();
    DestroyWindowHandle();
  }

  void Start() {
    HWND hwnd = WindowHandle();
    StopTimers();
    Layout();
    const RECT at = AlertBounds(PrimaryWorkArea(), SIZE{l_.width, l_.height});
    const ULONGLONG now = ::GetTickCount64();
    timeline_.Show(now, AlertTiming{alert_->StartInterval, alert_->StartSteps, alert_->DisplayDuration,
                                    alert_->EndInterval, alert_->EndSteps});
    SetOpacity(timeline_.Opacity());
    ::InvalidateRect(hwnd, nullptr, FALSE);
    // Becoming visible the first time counts as a form showing: the application window shows too.
    ApplicationServices* app = ApplicationServices::Current();
    if (!shownBefore_ && app) app->FormShowing();
    shownBefore_ = true;
    ::SetWindowPos(hwnd, HWND_TOPMOST, at.left, at.top, l_.width, l_.height,
                   SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
    Apply(now);
  }

  void Close() {
    timeline_.Close();
    Apply(::GetTickCount64());
  }

  bool Showing() const { return timeline_.Visible(); }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override {
    switch (msg) {
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(WindowHandle(), &ps);
        PaintBuffered(dc);
        ::EndPaint(WindowHandle(), &ps);
        return 0;
      }
      case WM_TIMER:
        OnTimer(wparam);
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(lparam) == HTCLIENT && Inside(messageRect_, ClientCursor())) {
          ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        OnButtonDown(PointOf(lparam));
        return 0;
      case WM_MOUSEMOVE:
        OnMouseMove(PointOf(lparam));
        return 0;
      case WM_LBUTTONUP:
        OnButtonUp(PointOf(lparam));
        return 0;
      case WM_CAPTURECHANGED:
        dragging_ = false;
        dragPoll_.Stop();
        if (pressed_) {
          pressed_ = false;
          Invalidate();
        }
        return 0;
      case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
      case WM_ACTIVATEAPP:
        // The message text's hot look depends on whether we are the active application.
        if (textHot_) Invalidate();
        break;
      default:
        break;
    }
    return DefaultHandler(msg, wparam, lparam);
  }

 private:
  static POINT PointOf(LPARAM lp) {
    return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  }

  // Where the pointer was when the mouse message being handled was made, on the screen. The
  // message's client coordinates would refer to where the window stood before the last move.
  static POINT MessageScreenPoint() {
    const DWORD pos = ::GetMessagePos();
    return POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  }

  POINT ClientCursor() const {
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(WindowHandle(), &p);
    return p;
  }

  bool PointerOver() const {
    POINT p{};
    RECT r{};
    return ::GetCursorPos(&p) && ::GetWindowRect(WindowHandle(), &r) && Inside(r, p);
  }

  void Invalidate() { ::InvalidateRect(WindowHandle(), nullptr, FALSE); }

  void SetOpacity(BYTE alpha) {
    opacity_ = alpha;
    ::SetLayeredWindowAttributes(WindowHandle(), 0, alpha, LWA_ALPHA);
  }

  void StopTimers() {
    dragPoll_.Stop();
    tickArmed_ = false;
    if (HandleAllocated()) ::KillTimer(WindowHandle(), kTimelineTimer);
  }

  // Shows what the timeline says after an event, and arms the timer for the tick it wants next.
  void Apply(ULONGLONG now) {
    if (timeline_.Opacity() != opacity_) SetOpacity(timeline_.Opacity());
    if (!timeline_.Visible()) {
      HideWindow();
      return;
    }
    // A leave must reach us while it waits for the pointer to go, even if it has not moved since.
    if (timeline_.CurrentPhase() == AlertTimeline::Phase::Waiting) TrackLeave();
    if (tickArmed_ && armedFor_ == timeline_.TickAt()) return;
    const ULONGLONG due = timeline_.TickAt();
    const UINT delay = due > now ? static_cast<UINT>(std::min<ULONGLONG>(due - now, USER_TIMER_MAXIMUM)) : 0;
    if (!::SetTimer(WindowHandle(), kTimelineTimer, delay, nullptr)) throw Exception(L"Not enough timers available");
    tickArmed_ = true;
    armedFor_ = due;
  }

  void HideWindow() {
    StopTimers();
    dragging_ = pressed_ = false;
    if (::GetCapture() == WindowHandle()) ::ReleaseCapture();
    ::ShowWindow(WindowHandle(), SW_HIDE);
  }

  // Where the texts go with the fonts in use; the window never grows to fit them.
  void Layout() {
    WindowDC screen(nullptr);
    HDC dc = screen.get();
    RECT header{l_.headerAt.x, l_.headerAt.y, l_.textRight, l_.headerAt.y};
    {
      SelectObjectScope font(dc, headerFont_.get());
      ::DrawTextW(dc, alert_->HeaderText.c_str(), -1, &header, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    }
    header.right = std::min<LONG>(header.right, l_.textRight);
    headerRect_ = alert_->HeaderText.empty() ? RECT{} : header;
    const int messageTop = l_.headerAt.y + (header.bottom - header.top);
    RECT message{l_.messageLeft, messageTop, l_.textRight, messageTop};
    {
      SelectObjectScope font(dc, messageFont_.get());
      ::DrawTextW(dc, alert_->MessageText.c_str(), -1, &message, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    message.right = std::min<LONG>(message.right, l_.textRight);
    message.bottom = std::min<LONG>(message.bottom, l_.height - 1);
    messageRect_ = alert_->MessageText.empty() ? RECT{} : message;
  }

  void OnTimer(WPARAM id) {
    switch (id) {
      case kTimelineTimer: {
        // A timer repeats; the timeline asks for each tick itself.
        ::KillTimer(WindowHandle(), kTimelineTimer);
        tickArmed_ = false;
        const ULONGLONG now = ::GetTickCount64();
        timeline_.Tick(now, PointerOver());
        Apply(now);
        break;
      }
      case kDragTimer:
        if (!dragPoll_.Follow([this](POINT p) { DragTo(p); })) EndDrag();
        break;
      default:
        break;
    }
  }

  void TrackLeave() {
    if (tracking_) return;
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, WindowHandle(), 0};
    tracking_ = ::TrackMouseEvent(&tme) != FALSE;
  }

  bool OnFreeSpot(POINT p) const {
    const RECT image{l_.imageAt.x, l_.imageAt.y, l_.imageAt.x + l_.imageSize, l_.imageAt.y + l_.imageSize};
    return !Inside(image, p) && !Inside(headerRect_, p) && !Inside(messageRect_, p) && !Inside(l_.closeButton, p);
  }

  void OnButtonDown(POINT p) {
    if (Inside(l_.closeButton, p)) {
      pressed_ = true;
      ::SetCapture(WindowHandle());
      Invalidate();
      return;
    }
    if (!OnFreeSpot(p)) return;  // the image and the texts do nothing when clicked
    // Moved by hand with the capture: a system move loop could activate the window.
    RECT r{};
    ::GetWindowRect(WindowHandle(), &r);
    dragFrom_ = MessageScreenPoint();
    dragOrigin_ = POINT{r.left, r.top};
    dragging_ = true;
    ::SetCapture(WindowHandle());
    dragPoll_.Start(WindowHandle(), kDragTimer);
  }

  void EndDrag() {
    dragging_ = false;
    dragPoll_.Stop();
    if (::GetCapture() == WindowHandle()) ::ReleaseCapture();
  }

  void OnMouseMove(POINT p) {
    TrackLeave();
    const ULONGLONG now = ::GetTickCount64();
    timeline_.PointerMoved(now);
    Apply(now);
    if (dragging_) {
      DragTo();
      return;
    }
    SetHot(Inside(l_.closeButton, p), Inside(messageRect_, p));
  }

  void DragTo() { DragTo(MessageScreenPoint()); }
  void DragTo(POINT now) {
    ::SetWindowPos(WindowHandle(), nullptr, dragOrigin_.x + now.x - dragFrom_.x, dragOrigin_.y + now.y - dragFrom_.y, 0,
                   0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }

  void OnButtonUp(POINT p) {
    if (dragging_) {
      DragTo();
      EndDrag();
      return;
    }
    if (!pressed_) return;
    pressed_ = false;
    ::ReleaseCapture();
    Invalidate();
    if (Inside(l_.closeButton, p)) Close();
  }

  void OnMouseLeave() {
    tracking_ = false;
    if (dragging_ || pressed_) return;
    SetHot(false, false);
    if (PointerOver()) return;
    const ULONGLONG now = ::GetTickCount64();
    timeline_.PointerLeft(now);
    Apply(now);
  }

  void SetHot(bool button, bool text) {
    if (button == buttonHot_ && text == textHot_) return;
    buttonHot_ = button;
    textHot_ = text;
    Invalidate();
  }

  void PaintBuffered(HDC target) {
    UniqueMemDC mem(::CreateCompatibleDC(target));
    UniqueBitmap bitmap(::CreateCompatibleBitmap(target, l_.width, l_.height));
    if (!mem || !bitmap) {
      Paint(target);
      return;
    }
    {
      SelectObjectScope keep(mem.get(), bitmap.get());
      Paint(mem.get());
      ::BitBlt(target, 0, 0, l_.width, l_.height, mem.get(), 0, 0, SRCCOPY);
    }
  }

  void Paint(HDC dc) {
    VerticalGradient(dc, RECT{0, 0, l_.width, l_.captionHeight}, kCaptionTop, kCaptionBottom);
    VerticalGradient(dc, RECT{0, l_.captionHeight, l_.width, l_.height}, kBodyTop, kBodyBottom);
    PaintGrip(dc);
    if (alert_->image_)
      ::DrawIconEx(dc, l_.imageAt.x, l_.imageAt.y, alert_->image_.get(), l_.imageSize, l_.imageSize, 0, nullptr,
                   DI_NORMAL);
    ::SetBkMode(dc, TRANSPARENT);
    {
      SelectObjectScope font(dc, headerFont_.get());
      ::SetTextColor(dc, ColorToRGB(clWindowText));
      RECT r{l_.headerAt.x, headerRect_.top, l_.textRight, headerRect_.bottom};
      ::DrawTextW(dc, alert_->HeaderText.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    {
      const bool hot = textHot_ && OurAppIsActive();
      SelectObjectScope font(dc, hot ? hotFont_.get() : messageFont_.get());
      ::SetTextColor(dc, hot ? kTextHot : ColorToRGB(clWindowText));
      RECT r{l_.messageLeft, messageRect_.top, l_.textRight, l_.height - 1};
      ::DrawTextW(dc, alert_->MessageText.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
    }
    PaintCloseButton(dc);
    UniqueBrush frame(::CreateSolidBrush(kFrame));
    const RECT all{0, 0, l_.width, l_.height};
    ::FrameRect(dc, &all, frame.get());
  }

  // A row of small raised dots in the middle of the caption strip.
  void PaintGrip(HDC dc) {
    constexpr int kDots = 9, kPitch = 4, kY = 3, kDot = 2;
    const int pitch = ScaleForDpi(kPitch), y = ScaleForDpi(kY), dot = ScaleForDpi(kDot), shade = ScaleForDpi(1);
    const int left = (l_.width - (kDots - 1) * pitch - dot) / 2;
    for (int i = 0; i < kDots; ++i) {
      const int x = left + i * pitch;
      FillColor(dc, RECT{x + shade, y + shade, x + shade + dot, y + shade + dot}, kGripShadow);
      FillColor(dc, RECT{x, y, x + dot, y + dot}, kGripLight);
    }
  }

  void PaintCloseButton(HDC dc) {
    const RECT& b = l_.closeButton;
    if (pressed_ || buttonHot_) {
      FillColor(dc, b, pressed_ && buttonHot_ ? kButtonDown : kButtonHot);
      UniqueBrush edge(::CreateSolidBrush(kFrame));
      ::FrameRect(dc, &b, edge.get());
    }
    // The system's close glyph, without the caption button's face and edge: drawn aside, then
    // copied but for the face colour. The hot frame stands where the flat button's edge was.
    constexpr int kFlatEdge = 1;
    const int w = b.right - b.left, h = b.bottom - b.top, inner = w - 2 * kFlatEdge, innerH = h - 2 * kFlatEdge;
    UniqueMemDC mem(::CreateCompatibleDC(dc));
    UniqueBitmap glyph(::CreateCompatibleBitmap(dc, w, h));
    if (!mem || !glyph) return;
    const SelectObjectScope keep(mem.get(), glyph.get());
    RECT r{0, 0, w, h};
    ::DrawFrameControl(mem.get(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
    ::TransparentBlt(dc, b.left + kFlatEdge, b.top + kFlatEdge, inner, innerH, mem.get(), kFlatEdge, kFlatEdge, inner, innerH,
                     ::GetSysColor(COLOR_BTNFACE));
  }

  TJvDesktopAlert* alert_;
  const AlertLayout l_;  // at the system DPI
  UniqueFont headerFont_, messageFont_, hotFont_;
  AlertTimeline timeline_;
  BYTE opacity_ = 0;  // as last applied
  bool tickArmed_ = false;
  ULONGLONG armedFor_ = 0;  // the tick the timer is armed for
  HeldButtonDragPoll dragPoll_;
  bool shownBefore_ = false;
  RECT headerRect_{}, messageRect_{};
  bool tracking_ = false, dragging_ = false, pressed_ = false;
  bool buttonHot_ = false, textHot_ = false;
  POINT dragFrom_{}, dragOrigin_{};
};

TJvDesktopAlert::TJvDesktopAlert(TComponent* owner) : TComponent(owner) {}

TJvDesktopAlert::~TJvDesktopAlert() = default;

void TJvDesktopAlert::SetImage(HICON icon) {
  image_ = icon ? IconAtSize(icon, ScaleForDpi(al::kImageSize)) : UniqueIcon();
  if (window_ && window_->HandleAllocated()) ::InvalidateRect(window_->WindowHandle(), nullptr, FALSE);
}

void TJvDesktopAlert::Execute() {
  if (!window_) window_ = std::make_unique<AlertWindow>(this);
  window_->Start();
}

void TJvDesktopAlert::Close() {
  if (window_) window_->Close();
}

HWND TJvDesktopAlert::WindowHandle() const { return window_ ? window_->WindowHandle() : nullptr; }

bool TJvDesktopAlert::Showing() const { return window_ && window_->Showing(); }
