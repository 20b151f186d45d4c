#include "controls.h"

#include <algorithm>

TControl::~TControl() {
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_) {
    parent_->InsertControl(this);
    if (parent_->HandleAllocated()) CreateHandle();
    parent_->Realign();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged();
}

void TControl::UpdateBoundsFromWindow(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::SetAlignWithMargins(bool on) {
  alignWithMargins_ = on;
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool visible) { visible_ = visible; }

void TControl::ChangeScale(int multiplier, int divider) {
  const auto scale = [multiplier, divider](int v) { return ::MulDiv(v, multiplier, divider); };
  margins_ = TMargins{scale(margins_.left), scale(margins_.top), scale(margins_.right), scale(margins_.bottom)};
  SetBounds(scale(left_), scale(top_), scale(width_), scale(height_));
}

TWinControl::~TWinControl() {
  // Each child leaves the list as it is let go.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
  DestroyWindowHandle();
}

HWND TWinControl::Handle() {
  if (!HandleAllocated()) CreateHandle();
  return WindowHandle();
}

void TWinControl::CreateHandle() {
  if (HandleAllocated()) return;
  if (Parent()) Parent()->HandleNeeded();
  // Making the parent's window makes its children's too, this one's among them.
  if (HandleAllocated()) return;
  CreateParams params;
  FillCreateParams(params);
  CreateWindowHandle(params);
  if (HFONT font = FontHandle()) ::SendMessageW(WindowHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HandleCreated();
  for (TControl* c : controls_) c->CreateHandle();
  AlignControls();
}

void TWinControl::FillCreateParams(CreateParams& p) {
  p.style = WS_CHILD | WS_CLIPSIBLINGS | (Visible() ? WS_VISIBLE : 0);
  p.x = Left();
  p.y = Top();
  p.width = Width();
  p.height = Height();
  p.parent = Parent() ? Parent()->Handle() : nullptr;
}

HFONT TWinControl::FontHandle() const { return Parent() ? Parent()->FontHandle() : nullptr; }

void TWinControl::InsertControl(TControl* control) { controls_.push_back(control); }

void TWinControl::RemoveControl(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

RECT TWinControl::AlignArea() {
  RECT r{0, 0, Width(), Height()};
  if (HandleAllocated()) ::GetClientRect(WindowHandle(), &r);
  return r;
}

void TWinControl::AlignControls() {
  std::vector<Move> moves;
  std::vector<TWinControl*> resized;
  struct Collecting {
    std::vector<Move>*& to;
    ~Collecting() { to = nullptr; }
  } collecting{moves_};
  moves_ = &moves;
  RECT area = AlignArea();
  const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
  for (TAlign pass : order) {
    for (TControl* c : controls_) {
      if (c->Align() != pass || !c->Visible()) continue;
      const TMargins m = c->AlignWithMargins() ? c->Margins() : TMargins{0, 0, 0, 0};
      const int w = c->Width() + m.left + m.right;
      const int h = c->Height() + m.top + m.bottom;
      RECT slot = area;
      switch (pass) {
        case TAlign::alTop: slot.bottom = area.top + h; area.top += h; break;
        case TAlign::alBottom: slot.top = area.bottom - h; area.bottom -= h; break;
        case TAlign::alLeft: slot.right = area.left + w; area.left += w; break;
        case TAlign::alRight: slot.left = area.right - w; area.right -= w; break;
        default: break;
      }
      const int width = c->Width(), height = c->Height();
      c->SetBounds(slot.left + m.left, slot.top + m.top, std::max(0L, slot.right - slot.left - m.left - m.right),
                   std::max(0L, slot.bottom - slot.top - m.top - m.bottom));
      if (c->Width() != width || c->Height() != height)
        if (auto* w = dynamic_cast<TWinControl*>(c)) resized.push_back(w);
    }
  }
  moves_ = nullptr;
  if (!moves.empty()) {
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(moves.size()));
    for (const Move& move : moves)
      if (batch)
        batch = ::DeferWindowPos(batch, move.window, nullptr, move.left, move.top, move.width, move.height,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Without a batch to be had, one window at a time.
    if (!batch || !::EndDeferWindowPos(batch))
      for (const Move& move : moves)
        ::SetWindowPos(move.window, nullptr, move.left, move.top, move.width, move.height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Their client areas are the new ones now.
  for (TWinControl* w : resized) w->AlignControls();
}

void TWinControl::AlignTree() {
  AlignControls();
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->AlignTree();
}

void TWinControl::Realign() {
  if (HandleAllocated()) AlignControls();
}

void TWinControl::PlaceWindow(int left, int top, int width, int height) {
  if (!HandleAllocated() || !Parent()) return;
  if (Parent()->moves_) Parent()->moves_->push_back(Move{WindowHandle(), left, top, width, height});
  else ::SetWindowPos(WindowHandle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::BoundsChanged() {
  PlaceWindow(Left(), Top(), Width(), Height());
  // A parent aligning its children aligns this one's once every window has moved.
  if (!Parent() || !Parent()->moves_) AlignControls();
}

void TWinControl::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  if (HandleAllocated() && Parent()) ::ShowWindow(WindowHandle(), visible ? SW_SHOWNA : SW_HIDE);
  if (Parent()) Parent()->Realign();
}

void TWinControl::ChangeScale(int multiplier, int divider) {
  for (TControl* c : controls_) c->ChangeScale(multiplier, divider);
  TControl::ChangeScale(multiplier, divider);
  // What alignment gave the children came from the old sizes.
  AlignControls();
}

bool TWinControl::ControlMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void TWinControl::FocusThroughDialog() {
  HWND hwnd = WindowHandle();
  if (::GetFocus() == hwnd || !(::GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP)) return;
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  // The control's own SetFocus then finds the focus already there.
  if (top != this && top->IsDialog())
    ::SendMessageW(top->WindowHandle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hwnd), TRUE);
}

namespace {
// The window a parent's notification is about, if it is one.
HWND NotifyingControl(UINT msg, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return reinterpret_cast<HWND>(lparam);
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    }
    default:
      return nullptr;
  }
}
}  // namespace

LRESULT TWinControl::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Controls handle their own notifications, wherever in the window tree they arrive.
  if (HWND from = NotifyingControl(msg, lparam); from && from != WindowHandle()) {
    if (auto* control = dynamic_cast<TWinControl*>(Window::FromHandle(from))) {
      LRESULT result = 0;
      if (control->ControlMessage(msg, wparam, lparam, result)) return result;
    }
  }
  if (msg == WM_LBUTTONDOWN) FocusThroughDialog();
  if (msg == WM_WINDOWPOSCHANGED) {
    const auto* wp = reinterpret_cast<const WINDOWPOS*>(lparam);
    if (!(wp->flags & SWP_NOSIZE) || !(wp->flags & SWP_NOMOVE)) {
      RECT r;
      ::GetWindowRect(WindowHandle(), &r);
      if (Parent()) ::MapWindowPoints(HWND_DESKTOP, Parent()->WindowHandle(), reinterpret_cast<POINT*>(&r), 2);
      const bool resized = r.right - r.left != Width() || r.bottom - r.top != Height();
      UpdateBoundsFromWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
      if (resized) AlignControls();
    }
  }
  return DefaultHandler(msg, wparam, lparam);
}
