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

void TControl::ScaleSizes(int multiplier, int divider) {
  const auto scale = [multiplier, divider](int v) { return ::MulDiv(v, multiplier, divider); };
  margins_ = TMargins{scale(margins_.left), scale(margins_.top), scale(margins_.right), scale(margins_.bottom)};
  SetBounds(scale(left_), scale(top_), scale(width_), scale(height_));
}

void TControl::ChangeScale(int multiplier, int divider) { ScaleSizes(multiplier, divider); }

// One change to a control tree. While it lasts, the windows it moves are noted with their parents,
// each once (the last place wins), and nothing aligns; Commit lays the tree out once, then moves
// the windows, those of one parent together, the outer ones first.
class TWinControl::Change {
 public:
  explicit Change(TWinControl& root) : root_(root) { Enlist(root); }
  ~Change() {
    for (TWinControl* c : tree_) {
      c->changing_ = false;
      c->moves_.clear();
    }
  }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

  void Commit() {
    std::vector<LayoutItem> items;
    for (TControl* c : root_.controls_) items.push_back(Describe(*c));
    const std::vector<RECT> rects = LayOut(root_.AlignArea(), items);
    size_t next = 0;
    root_.TakeBounds(rects, next);
    std::vector<std::vector<Move>> batches;
    for (TWinControl* c : tree_) {
      c->changing_ = false;
      c->layoutPending_ = false;
      batches.push_back(std::move(c->moves_));
      c->moves_.clear();
    }
    for (const std::vector<Move>& moves : batches) MoveTogether(moves);
  }

 private:
  void Enlist(TWinControl& control) {
    tree_.push_back(&control);
    control.changing_ = true;
    for (TControl* c : control.controls_)
      if (auto* w = dynamic_cast<TWinControl*>(c)) Enlist(*w);
  }

  static void MoveTogether(const std::vector<Move>& moves) {
    if (moves.empty()) return;
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(moves.size()));
    for (const Move& m : moves)
      if (batch) batch = ::DeferWindowPos(batch, m.window, nullptr, m.left, m.top, m.width, m.height, kFlags);
    // Without a batch to be had, one window at a time.
    if (!batch || !::EndDeferWindowPos(batch))
      for (const Move& m : moves) ::SetWindowPos(m.window, nullptr, m.left, m.top, m.width, m.height, kFlags);
  }

  TWinControl& root_;
  std::vector<TWinControl*> tree_;  // the root, then the windowed controls below it, outer first
};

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
  // A tree built without windows is laid out before they are made, so that each is made where it
  // stays. One with a parent is laid out by it (SetParent).
  if (!Parent() && LayoutPending()) AlignControls();
  CreateParams params;
  FillCreateParams(params);
  CreateWindowHandle(params);
  if (HFONT font = FontHandle()) ::SendMessageW(WindowHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HandleCreated();
  for (TControl* c : controls_) c->CreateHandle();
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

RECT TWinControl::AlignInsets() const {
  RECT insets{0, 0, 0, 0};
  if (!HandleAllocated()) return insets;
  RECT window, client;
  ::GetWindowRect(WindowHandle(), &window);
  ::GetClientRect(WindowHandle(), &client);
  insets.right = (window.right - window.left) - client.right;
  insets.bottom = (window.bottom - window.top) - client.bottom;
  return insets;
}

RECT TWinControl::AlignArea() const {
  const RECT in = AlignInsets();
  return RECT{in.left, in.top, Width() - in.right, Height() - in.bottom};
}

LayoutItem TWinControl::Describe(TControl& c) {
  LayoutItem item;
  item.align = c.Align();
  item.bounds = RECT{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()};
  if (c.AlignWithMargins()) item.margins = c.Margins();
  item.visible = c.Visible();
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    item.insets = w->AlignInsets();
    for (TControl* child : w->controls_) item.children.push_back(Describe(*child));
  }
  return item;
}

void TWinControl::TakeBounds(const std::vector<RECT>& rects, size_t& next) {
  for (TControl* c : controls_) {
    const RECT& r = rects[next++];
    c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->TakeBounds(rects, next);
  }
}

bool TWinControl::LayoutPending() const {
  if (layoutPending_) return true;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->LayoutPending()) return true;
  return false;
}

void TWinControl::AlignControls() {
  // A change under way lays the tree out once, when it ends.
  if (changing_) return;
  Change change(*this);
  change.Commit();
}

void TWinControl::Realign() {
  if (HandleAllocated()) AlignControls();
  else layoutPending_ = true;
}

void TWinControl::PlaceWindow(int left, int top, int width, int height) {
  if (!HandleAllocated() || !Parent()) return;
  if (Parent()->changing_) {
    const Move move{WindowHandle(), left, top, width, height};
    for (Move& m : Parent()->moves_)
      if (m.window == move.window) {
        m = move;
        return;
      }
    Parent()->moves_.push_back(move);
    return;
  }
  ::SetWindowPos(WindowHandle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::BoundsChanged() {
  PlaceWindow(Left(), Top(), Width(), Height());
  // Its children's area changed with it (within a change, the change lays them out).
  Realign();
}

void TWinControl::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  if (HandleAllocated() && Parent()) ::ShowWindow(WindowHandle(), visible ? SW_SHOWNA : SW_HIDE);
  if (Parent()) Parent()->Realign();
}

void TWinControl::ScaleChildren(int multiplier, int divider) {
  for (TControl* c : controls_) c->ScaleSizes(multiplier, divider);
}

void TWinControl::ScaleSizes(int multiplier, int divider) {
  ScaleChildren(multiplier, divider);
  TControl::ScaleSizes(multiplier, divider);
}

void TWinControl::ChangeScale(int multiplier, int divider) {
  if (changing_) {
    ScaleSizes(multiplier, divider);
    return;
  }
  Change change(*this);
  ScaleSizes(multiplier, divider);
  change.Commit();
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
    // While a change to the tree is under way, the layout decides the bounds, and the windows
    // follow when it ends: what a window does meanwhile (a combo box fitting a new font) is not
    // taken for them.
    const bool changing = Parent() && Parent()->changing_;
    if (!changing && (!(wp->flags & SWP_NOSIZE) || !(wp->flags & SWP_NOMOVE))) {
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
