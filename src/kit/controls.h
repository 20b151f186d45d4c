// Visual controls: bounds, parent, alignment, and windowed controls with their own window.
#pragma once

#include <string>
#include <vector>

#include "classes.h"
#include "graphics.h"
#include "handles.h"
#include "window.h"

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TMargins {
  int left = 3, top = 3, right = 3, bottom = 3;
};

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

  // Multiplies the sizes the control was described with (bounds, margins) by multiplier / divider,
  // once, when a form described at 96 DPI is built on a screen of another DPI.
  virtual void ChangeScale(int multiplier, int divider);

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

  // Lays out the aligned children inside the client area, in the order top, bottom, left, right,
  // client; each group in creation order. The windows that move, move together (DeferWindowPos);
  // then those that changed size lay out their own children.
  void AlignControls();
  // The same, then in every windowed child, at any depth: once a control tree is built.
  void AlignTree();
  // After a change to a child (parent, alignment, visibility): aligns again if the window is
  // there. A control still being built is aligned once, when it is complete (TForm::Make,
  // ChangeScale, CreateHandle), not once per setter.
  void Realign();

  void SetVisible(bool visible) override;
  // The children first, then the control itself, then the children are aligned again.
  void ChangeScale(int multiplier, int divider) override;

  // The font the control draws with: its own, or its parent's.
  virtual HFONT FontHandle() const;

 protected:
  virtual void FillCreateParams(CreateParams& params);
  // The window has just been made (its children not yet): hand it what was kept until now.
  virtual void HandleCreated() {}
  // The area children are aligned in, in client coordinates.
  virtual RECT AlignArea();
  void BoundsChanged() override;
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
  // A notification the parent received about this control (WM_COMMAND, WM_DRAWITEM,
  // WM_CTLCOLOR...), handed back to it; true when handled, with the parent's answer in `result`.
  virtual bool ControlMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);
  // Puts the window there in its parent: at once, or with its siblings while the parent aligns them.
  void PlaceWindow(int left, int top, int width, int height);

 private:
  // A mouse press is about to give this control the focus: in a dialog, the dialog manager moves
  // it (WM_NEXTDLGCTL), as it does for Tab, and the default push button's look goes with it. The
  // system's controls take the focus on a press with SetFocus alone, which the dialog manager
  // never hears of.
  void FocusThroughDialog();

  struct Move {
    HWND window;
    int left, top, width, height;
  };
  std::vector<TControl*> controls_;
  std::vector<Move>* moves_ = nullptr;  // while AlignControls places the children
};
