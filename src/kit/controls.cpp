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

// One change to a control tree. While it lasts, the windows it moves are noted, each once (the last
// place wins), and nothing in the tree aligns; Commit lays the tree out once, then moves the
// windows, those of one parent together (DeferWindowPos), the outer ones first.
class TWinControl::Change {
 public:
  explicit Change(TWinControl& root) : root_(root) { root_.change_ = this; }
  ~Change() { root_.change_ = nullptr; }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

  void Place(HWND window, int left, int top, int width, int height) {
    const Move move{window, ::GetParent(window), left, top, width, height};
    for (Move& m : moves_)
      if (m.window == window) {
        m = move;
        return;
      }
    moves_.push_back(move);
  }

  void Commit() {
    std::vector<LayoutItem> items;
    for (TControl* c : root_.controls_) Describe(*c, items);
    LayOut(root_.AlignArea(), items);
    size_t next = 0;
    root_.TakeBounds(items, next);
    root_.layoutPending_ = false;
    root_.change_ = nullptr;
    std::vector<Move> moves;
    moves.swap(moves_);
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    for (const Move& first : moves) {
      const HWND parent = first.parent;
      if (!parent) continue;  // moved with its siblings
      int count = 0;
      for (const Move& m : moves) count += m.parent == parent;
      HDWP batch = ::BeginDeferWindowPos(count);
      for (const Move& m : moves)
        if (batch && m.parent == parent)
          batch = ::DeferWindowPos(batch, m.window, nullptr, m.left, m.top, m.width, m.height, kFlags);
      // Without a batch to be had, one window at a time.
      const bool together = batch && ::EndDeferWindowPos(batch);
      for (Move& m : moves)
        if (m.parent == parent) {
          if (!together) ::SetWindowPos(m.window, nullptr, m.left, m.top, m.width, m.height, kFlags);
          m.parent = nullptr;
        }
    }
  }

 private:
  TWinControl& root_;
  std::vector<Move> moves_;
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
  if (!Parent() && layoutPending_) AlignControls();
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

RECT TWinControl::AlignInsets() const { return RECT{0, 0, 0, 0}; }

RECT TWinControl::AlignArea() const {
  const RECT in = AlignInsets();
  return RECT{in.left, in.top, Width() - in.right, Height() - in.bottom};
}

void TWinControl::Describe(TControl& c, std::vector<LayoutItem>& items) {
  LayoutItem item;
  item.align = c.Align();
  item.bounds = RECT{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()};
  if (c.AlignWithMargins()) item.margins = c.Margins();
  item.visible = c.Visible();
  const size_t at = items.size();
  items.push_back(item);
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    items[at].insets = w->AlignInsets();
    for (TControl* child : w->controls_) Describe(*child, items);
    items[at].descendants = static_cast<int>(items.size() - at - 1);
  }
}

void TWinControl::TakeBounds(const std::vector<LayoutItem>& items, size_t& next) {
  for (TControl* c : controls_) {
    const RECT& r = items[next++].bounds;
    c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->TakeBounds(items, next);
  }
}

TWinControl::Change* TWinControl::ActiveChange() const {
  for (const TWinControl* c = this; c; c = c->Parent())
    if (c->change_) return c->change_;
  return nullptr;
}

void TWinControl::AlignControls() {
  // A change under way lays the tree out once, when it ends.
  if (ActiveChange()) return;
  Change change(*this);
  change.Commit();
}

void TWinControl::Realign() {
  if (HandleAllocated()) {
    AlignControls();
    return;
  }
  // Noted where the making of the windows starts: the top of the tree.
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  top->layoutPending_ = true;
}

void TWinControl::PlaceWindow(int left, int top, int width, int height) {
  if (!HandleAllocated() || !Parent()) return;
  if (Change* change = Parent()->ActiveChange()) return change->Place(WindowHandle(), left, top, width, height);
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

void TWinControl::ScaleSizes(int multiplier, int divider) {
  for (TControl* c : controls_) c->ScaleSizes(multiplier, divider);
  TControl::ScaleSizes(multiplier, divider);
}

void TWinControl::ChangeScale(int multiplier, int divider) {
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
    const bool changing = ActiveChange();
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
