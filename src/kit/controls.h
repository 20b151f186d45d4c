// Visual controls: bounds, parent, alignment, and windowed controls with their own window.
#pragma once

#include <string>
#include <vector>

#include "classes.h"
#include "graphics.h"
#include "handles.h"
#include "layout.h"
#include "window.h"

class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner) : TComponent(owner) {}
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  bool AlignWithMargins() const { return alignWithMargins_; }
  void SetAlignWithMargins(bool on);
  const TMargins& Margins() const { return margins_; }

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);

  // Windowed controls create their window (and their children's) here; others draw on the parent.
  virtual void CreateHandle() {}

  // Multiplies the sizes the control was described with (bounds, margins, and its children's) by
  // multiplier / divider; whoever scales lays out once, afterwards (TWinControl::ChangeScale).
  virtual void ScaleSizes(int multiplier, int divider);

 protected:
  // The window (if any) learns the new bounds.
  virtual void BoundsChanged() {}
  // Keeps the stored bounds in step with what the window system did.
  void UpdateBoundsFromWindow(int left, int top, int width, int height);

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  bool alignWithMargins_ = false;
  TMargins margins_;
  bool visible_ = true;
};

class TWinControl : public TControl, public Window {
 public:
  explicit TWinControl(TComponent* owner) : TControl(owner) {}
  ~TWinControl() override;

  // The control's window, made on first use.
  HWND Handle();
  void HandleNeeded() { (void)Handle(); }
  void CreateHandle() override;

  const std::vector<TControl*>& Controls() const { return controls_; }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  // One layout pass (LayOut) over the children at every depth, in the client area; the windows
  // that move then move once each, those of one parent together (DeferWindowPos).
  void AlignControls();
  // After a change to a child (parent, alignment, visibility) or to the control's size: aligns
  // again if the window is there. A control still being built only notes it, and is laid out
  // once, when it is complete (TForm::Make, ChangeScale), or before its windows are made.
  void Realign();

  void SetVisible(bool visible) override;
  // Scales the control and its children at every depth (ScaleSizes), once, when a form described
  // at 96 DPI is built on a screen of another DPI; then lays them out once.
  void ChangeScale(int multiplier, int divider);
  void ScaleSizes(int multiplier, int divider) override;

  // The font the control draws with: its own, or its parent's.
  virtual HFONT FontHandle() const;

 protected:
  virtual void FillCreateParams(CreateParams& params);
  // The window has just been made (its children not yet): hand it what was kept until now.
  virtual void HandleCreated() {}
  // What of its bounds the children do not get (LayoutItem::insets): nothing, unless the control
  // has a frame or bevel around them.
  virtual RECT AlignInsets() const;
  // The area children are aligned in, in client coordinates, for the control's bounds.
  RECT AlignArea() const;
  void BoundsChanged() override;
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
  // A notification the parent received about this control (WM_COMMAND, WM_DRAWITEM,
  // WM_CTLCOLOR...), handed back to it; true when handled, with the parent's answer in `result`.
  virtual bool ControlMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);
  // Puts the window there in its parent: at once, or with its siblings while a change is under way.
  void PlaceWindow(int left, int top, int width, int height);

 private:
  // One change to the tree below a control, laid out once when it commits.
  class Change;
  // A mouse press is about to give this control the focus: in a dialog, the dialog manager moves
  // it (WM_NEXTDLGCTL), as it does for Tab, and the default push button's look goes with it. The
  // system's controls take the focus on a press with SetFocus alone, which the dialog manager
  // never hears of.
  void FocusThroughDialog();

  struct Move {
    HWND window, parent;
    int left, top, width, height;
  };
  // The change under way in this control's tree, if any (its root holds it).
  Change* ActiveChange() const;
  // Adds a control and its children, at every depth, as LayOut takes them.
  static void Describe(TControl& control, std::vector<LayoutItem>& items);
  // Hands each child, at every depth, its bounds from the laid-out items, from `next` on.
  void TakeBounds(const std::vector<LayoutItem>& items, size_t& next);

  std::vector<TControl*> controls_;
  Change* change_ = nullptr;     // while this control is the root of a change
  bool layoutPending_ = false;  // at the top of a tree: a change came while there was no window
};
