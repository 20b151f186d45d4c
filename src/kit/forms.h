// Forms: top-level windows holding controls, shown modeless or modal, and how a form that is no
// ordinary window (the overlay) is shown and placed. TForm's window, style, fonts and messages are
// defined in forms.cpp; how it is shown, run modal, closed and released in formshow.cpp.
#pragma once

#include <memory>
#include <string>

#include "controls.h"
#include "modalresult.h"
#include "mouse.h"

enum class TBorderStyle { bsNone, bsSizeable, bsToolWindow };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TWindowState { wsNormal, wsMaximized };
enum class TPosition { poDesigned, poDesktopCenter };

// How a form's window is shown, raised and kept in place where it is no ordinary window (the
// full-screen overlay). An ordinary form has none: the window system shows and places it.
class FormPlacement {
 public:
  virtual ~FormPlacement() = default;
  // Extended styles the window needs besides the form's own, and the awareness it is made with.
  virtual DWORD ExStyle() const = 0;
  virtual DpiAwareness Awareness() const = 0;
  // Shows the window (hidden or shown) in `state`.
  virtual void Show(HWND window, TWindowState state) = 0;
  virtual void Hidden() = 0;
  // Brings the window to the top of the z-order, without activating it; `topmost` when it stays on top.
  virtual void Raise(HWND window, bool topmost) = 0;
  // Sees each message to the window first; true when it answered it, with `result`.
  virtual bool Message(HWND window, TWindowState state, UINT msg, WPARAM wparam, LPARAM lparam,
                       LRESULT& result) = 0;
};

class TForm : public TWinControl, public ModalResultReceiver {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  TColor Color() const { return background_.Color(); }
  void SetColor(TColor color);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  void SetFormStyle(TFormStyle style);
  void SetWindowState(TWindowState state);
  void SetPosition(TPosition position) { position_ = position; }
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  void SetClientSize(int width, int height);
  void SetFont(const std::wstring& name, int height);
  HFONT FontHandle() const override { return font_.get(); }
  // Makes the window and its controls; a dialog then tells the dialog manager its default button
  // (DM_SETDEFID): the push button made the default (TBitBtn::SetDefault).
  void CreateHandle() override;
  // Takes on a placement of its own, before the window is made (its awareness is fixed then).
  void SetPlacement(std::unique_ptr<FormPlacement> placement);
  FormPlacement* Placement() const { return placement_.get(); }

  // Visible := true runs the show processing (OnShow, then the window appears) only when hidden.
  void SetVisible(bool visible) override;
  void Show();  // Visible := true, then to the top of the z-order
  void Hide() { SetVisible(false); }
  void BringToFront();
  void Close();
  void Repaint();

  // Hands the region to the window; on success the system owns it.
  void SetWindowRegion(UniqueRgn region);

  TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) override { modalResult_ = result; }
  // Destroys the form through its owner once the message loop next handles a message for it. A
  // form with no owner belongs to its std::unique_ptr and is handed over with the one below.
  void Release();
  // The same for a form nobody owns: the application takes it over until then. Without an
  // application, or memory to hand it over with, it goes now: this never throws, so that it can
  // run from a destructor.
  static void Release(std::unique_ptr<TForm> form) noexcept;

  TNotifyEvent OnCreate, OnShow, OnActivate;
  // The window was moved or resized, by us or by the system (a display change); it runs before
  // anything is drawn at the new place.
  TNotifyEvent OnBoundsChanged;

  // Runs OnCreate; called once the whole form (with its description) is built.
  void DoCreate();

  // Scales the form as described at 96 DPI to the system DPI: client size, font, and every
  // control's bounds and margins; then lays it out, once.
  void ScaleToSystemDpi();
  // The client area, font and controls; the frame is the system's and already fits the screen.
  void ScaleSizes(int multiplier, int divider) override;

  // Builds a form of class T owned by `owner`, scales it to the screen and runs its OnCreate.
  template <typename T>
  static T* Make(TComponent& owner) {
    T* form = TComponent::Create<T>(owner);
    Prepare(*form);
    return form;
  }
  // The same for a form with no owner.
  template <typename T>
  static std::unique_ptr<T> Make() {
    auto form = std::make_unique<T>(nullptr);
    Prepare(*form);
    return form;
  }

 protected:
  void FillCreateParams(CreateParams& params) override;
  // The frame the form's style gives its window (AdjustWindowRectEx), all at the right and bottom:
  // the client area is known, and the controls are laid out in it, before the window is made.
  RECT AlignInsets() const override;
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  DWORD StyleBits() const;
  DWORD ExStyleBits() const;
  void ApplyStyle();
  // Shows (or re-shows) the window in its WindowState.
  void ShowInState();
  static void Prepare(TForm& form);

  ColorBrush background_{clBtnFace};
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  TFormStyle formStyle_ = TFormStyle::fsNormal;
  TWindowState windowState_ = TWindowState::wsNormal;
  TPosition position_ = TPosition::poDesigned;
  std::wstring caption_;
  std::wstring fontName_;
  int fontHeight_ = 0;
  UniqueFont font_;
  std::unique_ptr<FormPlacement> placement_;
  bool modal_ = false;
  TModalResult modalResult_ = mrNone;
};
