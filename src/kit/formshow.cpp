// How a form is shown: in its state or by its placement, raised, hidden, closed, run modal, and
// released.
#include "forms.h"

#include "appservices.h"
#include "modalloop.h"
#include "sysutils.h"

void TForm::SetWindowState(TWindowState state) {
  windowState_ = state;
  if (HandleAllocated() && Visible()) ShowInState();
}

void TForm::ShowInState() {
  HWND hwnd = WindowHandle();
  if (placement_) {
    placement_->Show(hwnd, windowState_);
    return;
  }
  ::ShowWindow(hwnd, windowState_ == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

// The window exists before OnShow runs, and Visible() is still false during it, so a
// SetWindowState call made there only stores the state, which ShowInState then applies once.
void TForm::SetVisible(bool visible) {
  if (visible == Visible()) return;
  if (!visible) {
    TControl::SetVisible(false);
    if (placement_) placement_->Hidden();
    if (HandleAllocated()) ::ShowWindow(WindowHandle(), SW_HIDE);
    return;
  }
  HandleNeeded();
  if (ApplicationServices* app = ApplicationServices::Current()) app->FormShowing();
  RunEvent(OnShow, this);
  TControl::SetVisible(true);
  ShowInState();
}

void TForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TForm::BringToFront() {
  if (!HandleAllocated()) return;
  HWND hwnd = WindowHandle();
  if (placement_) {
    placement_->Raise(hwnd, formStyle_ == TFormStyle::fsStayOnTop);
    return;
  }
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Close() {
  ApplicationServices* app = ApplicationServices::Current();
  // A modal form is not hidden here: it only gets its result, and LeaveModal hides it when
  // ShowModal is left.
  if (modal_) modalResult_ = mrCancel;
  else if (app && app->MainForm() == this) app->Terminate();
  else Hide();
}

TModalResult TForm::ShowModal() {
  if (Visible() || modal_) throw Exception(L"Cannot make a visible window modal");
  HWND self = Handle();
  // Runs on a return and on an exception alike. The window active before is remembered now,
  // because showing the form changes it, and is checked again at the end, since it may have been
  // destroyed or hidden meanwhile.
  struct LeaveModal {
    TForm* form;
    HWND active;
    ~LeaveModal() {
      form->Hide();
      form->modal_ = false;
      if (active && ::IsWindow(active) && ::IsWindowVisible(active)) ::SetActiveWindow(active);
    }
  } leave{this, ::GetActiveWindow()};
  // Declared after `leave`, so the other windows are enabled again before the form hides.
  const ThreadWindowsDisabled others;

  modal_ = true;
  modalResult_ = mrNone;
  Show();
  ::SetForegroundWindow(self);
  if (!RunModalLoop(*this, modalResult_)) modalResult_ = mrCancel;
  return modalResult_;
}

// With a window, the destruction is posted, so a handler of this form can call this and still
// finish; without one, the form is gone before the call returns.
void TForm::Release() {
  if (!Owner()) return;
  if (HandleAllocated()) ::PostMessageW(WindowHandle(), kMsgRelease, 0, 0);
  else Owner()->RemoveAndDestroy(this);
}

void TForm::Release(std::unique_ptr<TForm> form) noexcept {
  ApplicationServices* app = ApplicationServices::Current();
  if (!form || !app) return;
  // Taken before the move, which leaves `form` empty.
  TForm* released = form.get();
  try {
    app->Adopt(std::move(form));
  } catch (...) {
    return;  // the form went with the failed hand-over
  }
  released->Release();
}
