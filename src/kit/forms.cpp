#include "forms.h"

#include <utility>

#include "appservices.h"
#include "dialogmanager.h"
#include "dpi.h"
#include "sysutils.h"
#include "workarea.h"

namespace {

BOOL CALLBACK ForwardSysColorChange(HWND child, LPARAM) {
  ::SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

struct FontChange {
  HFONT from, to;
};

// A control still drawing with the font being replaced is given the new one.
BOOL CALLBACK ChangeFont(HWND window, LPARAM lparam) {
  const auto* change = reinterpret_cast<const FontChange*>(lparam);
  if (reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)) == change->from)
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(change->to), TRUE);
  return TRUE;
}

}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  TControl::SetVisible(false);
  SetFont(L"Tahoma", -11);
}

TForm::~TForm() {
  // Components first: their windows may be children of ours.
  DestroyComponents();
  DestroyWindowHandle();
}

DWORD TForm::StyleBits() const {
  DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  switch (borderStyle_) {
    case TBorderStyle::bsNone: style |= WS_POPUP; break;
    case TBorderStyle::bsSizeable: style |= WS_OVERLAPPEDWINDOW; break;
    case TBorderStyle::bsToolWindow: style |= WS_CAPTION | WS_SYSMENU; break;
  }
  return style;
}

DWORD TForm::ExStyleBits() const {
  DWORD ex = 0;
  if (borderStyle_ == TBorderStyle::bsToolWindow)
    ex |= WS_EX_TOOLWINDOW;
  if (formStyle_ == TFormStyle::fsStayOnTop) ex |= WS_EX_TOPMOST;
  if (placement_) ex |= placement_->ExStyle();
  return ex;
}

void TForm::FillCreateParams(CreateParams& p) {
  p.caption = caption_;
  p.style = StyleBits();
  p.exStyle = ExStyleBits() | WS_EX_CONTROLPARENT;
  p.x = Left();
  p.y = Top();
  p.width = Width();
  p.height = Height();
  if (position_ == TPosition::poDesktopCenter) {
    // In the primary monitor's work area: centred on the whole virtual screen, a form can straddle two.
    const POINT at = PlaceInWorkArea(Screen.WorkAreaRect(), SIZE{p.width, p.height});
    p.x = at.x;
    p.y = at.y;
  }
  // A form the user works in with the keyboard is a dialog to the system; the overlay, placed by
  // its own rules, never takes the keyboard.
  p.dialog = !placement_ && !Controls().empty();
  // The application window owns the forms, so they have no taskbar button of their own.
  ApplicationServices* app = ApplicationServices::Current();
  p.parent = app ? app->Handle() : nullptr;
  if (placement_) p.dpiAwareness = placement_->Awareness();
}

void TForm::ApplyStyle() {
  if (!HandleAllocated()) return;
  HWND hwnd = WindowHandle();
  const LONG_PTR keep = ::GetWindowLongPtrW(hwnd, GWL_STYLE) & (WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE | WS_DISABLED);
  ::SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(StyleBits()) | keep);
  const LONG_PTR keepEx = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST;
  ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyleBits() | WS_EX_CONTROLPARENT) | keepEx);
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TForm::SetColor(TColor color) {
  if (background_.SetColor(color) && HandleAllocated()) ::InvalidateRect(WindowHandle(), nullptr, TRUE);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  ApplyStyle();
}

void TForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  // Topmost is switched on the live window; it is not re-created.
  if (HandleAllocated())
    ::SetWindowPos(WindowHandle(), style == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TForm::SetPlacement(std::unique_ptr<FormPlacement> placement) {
  placement_ = std::move(placement);
  ApplyStyle();
}

void TForm::SetCaption(std::wstring caption) {
  caption_ = std::move(caption);
  if (HandleAllocated()) ::SetWindowTextW(WindowHandle(), caption_.c_str());
}

RECT TForm::AlignInsets() const {
  RECT f{0, 0, 0, 0};
  ::AdjustWindowRectEx(&f, StyleBits(), FALSE, ExStyleBits());
  return RECT{0, 0, f.right - f.left, f.bottom - f.top};
}

void TForm::SetClientSize(int width, int height) {
  const RECT frame = AlignInsets();
  SetBounds(Left(), Top(), width + frame.right, height + frame.bottom);
}

void TForm::SetFont(const std::wstring& name, int height) {
  fontName_ = name;
  fontHeight_ = height;
  const UniqueFont old = std::exchange(font_, CreateFontByName(name, height));
  // The controls were handed the old font (WM_SETFONT) and draw with it: they take the new one
  // before the old one is freed.
  if (!HandleAllocated() || !old) return;
  FontChange change{old.get(), font_.get()};
  ::EnumChildWindows(WindowHandle(), ChangeFont, reinterpret_cast<LPARAM>(&change));
}

void TForm::Repaint() {
  if (!HandleAllocated()) return;
  ::InvalidateRect(WindowHandle(), nullptr, TRUE);
  ::UpdateWindow(WindowHandle());
}

void TForm::SetWindowRegion(UniqueRgn region) {
  if (!::SetWindowRgn(Handle(), region.get(), TRUE)) RaiseLastOSError();
  region.release();  // the window owns it now
}

void TForm::DoCreate() {
  try {
    RunEvent(OnCreate, this);
  } catch (...) {
    ApplicationServices* app = ApplicationServices::Current();
    if (!app) throw;
    app->HandleException();
  }
}

void TForm::ScaleToSystemDpi() {
  if (SystemDpi() != kDesignDpi) ChangeScale(SystemDpi(), kDesignDpi);
  else AlignControls();
}

void TForm::ScaleSizes(int multiplier, int divider) {
  // The font first: controls that size themselves by it (a combo box's closed box) then take the
  // scaled sizes after it.
  SetFont(fontName_, ::MulDiv(fontHeight_, multiplier, divider));
  for (TControl* c : Controls()) c->ScaleSizes(multiplier, divider);
  const RECT client = AlignArea();
  SetClientSize(::MulDiv(client.right - client.left, multiplier, divider),
                ::MulDiv(client.bottom - client.top, multiplier, divider));
  if (HandleAllocated())
    ::SetWindowPos(WindowHandle(), nullptr, 0, 0, Width(), Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TForm::CreateHandle() {
  if (HandleAllocated()) return;
  TWinControl::CreateHandle();
  if (IsDialog()) TellDefaultButton(WindowHandle());
}

void TForm::Prepare(TForm& form) {
  form.ScaleToSystemDpi();
  form.DoCreate();
}

LRESULT TForm::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (LRESULT result = 0; placement_ && placement_->Message(WindowHandle(), windowState_, msg, wparam, lparam, result))
    return result;
  switch (msg) {
    case WM_ERASEBKGND:
      return background_.EraseBackground(WindowHandle(), reinterpret_cast<HDC>(wparam));
    case WM_ACTIVATE:
      // The dialog manager gives the focus back to the control that had it.
      if (LOWORD(wparam) != WA_INACTIVE) RunEvent(OnActivate, this);
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_COMMAND:
      // Esc, and Enter where the dialog manager did not find the button: a click of the button
      // with that id, if it can be clicked.
      if (IsDialog() && lparam == 0 && HIWORD(wparam) == BN_CLICKED) {
        HWND button = ClickableDialogItem(WindowHandle(), LOWORD(wparam));
        return button ? WndProc(msg, wparam, reinterpret_cast<LPARAM>(button)) : 0;
      }
      break;
    case WM_NEXTDLGCTL: {
      const LRESULT r = TWinControl::WndProc(msg, wparam, lparam);
      ShowDefaultButton(WindowHandle());
      return r;
    }
    case WM_SYSCOLORCHANGE:
      // Only top-level windows hear of it. The controls inside are told (the common controls keep
      // colours of their own), and what may be painted in a system colour is painted again: the
      // controls, and the form itself when its colour is one.
      ::EnumChildWindows(WindowHandle(), ForwardSysColorChange, 0);
      if (IsSystemColor(Color()) || ::GetWindow(WindowHandle(), GW_CHILD))
        ::RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      break;
    case WM_WINDOWPOSCHANGED: {
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(lparam);
      const LRESULT result = TWinControl::WndProc(msg, wparam, lparam);
      if ((wp->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) RunEvent(OnBoundsChanged, this);
      return result;
    }
    case kMsgRelease:
      if (Owner()) Owner()->RemoveAndDestroy(this);  // nothing of this object may be touched after this
      return 0;
    default:
      break;
  }
  return TWinControl::WndProc(msg, wparam, lparam);
}
