// The application: the hidden window that owns the forms and stands for the program on the
// taskbar, the message loop, and the box an exception that reaches the loop shows.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "appservices.h"
#include "dpi.h"
#include "forms.h"

class TApplication : public TComponent, public ApplicationServices {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  // The application window's text (its taskbar button's) and the exception box's title.
  void SetTitle(std::wstring title);
  bool ShowMainForm = true;

  // The application's own hidden top-level window; it owns the forms.
  HWND Handle() const override;
  // Hides the application window, and with it its taskbar button.
  void HideWindow() const;
  TForm* MainForm() const override { return mainForm_; }

  // Builds a form of class T (the first one becomes the main form) and sets `Reference` to it; the
  // reference is reset when the application, and with it the form, goes. It is a template
  // argument, so that it can only name a variable that outlives the application (one of static
  // storage, as the program's forms are): a reference to a local would be written after its end.
  template <typename T, T*& Reference>
  void CreateForm() {
    Reference = nullptr;
    formReferences_.push_back(&ResetReference<T, Reference>);
    T* form = TForm::Make<T>(*this);
    Reference = form;
    form->HandleNeeded();
    if (!mainForm_) mainForm_ = form;
  }

  // The message loop, until Terminate.
  void Run();
  void Terminate() override;

  // Shows the exception being handled in a box titled with the application title; one box at a
  // time: an exception raised while one is up is not shown.
  void HandleException() override;
  void ShowException(const std::exception& e);

  // A form is about to become visible for the first time: the application window shows with it,
  // and with it a taskbar button (the application's, never a form's).
  void FormShowing() override;
  // A form released with no owner is the application's until it goes.
  void Adopt(std::unique_ptr<TComponent> component) override { InsertComponent(std::move(component)); }
  void WakeAt(LoopWakeUp* who, double atMs) override;
  void CancelWakeUp(LoopWakeUp* who) override;

 private:
  template <typename T, T*& Reference>
  static void ResetReference() {
    Reference = nullptr;
  }

  class AppWindow : public Window {
   public:
    explicit AppWindow(TApplication* app);
    void Destroy() { DestroyWindowHandle(); }

   protected:
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

   private:
    TApplication* app_;
  };

  // The program works at the system DPI, whatever the process declares: only a window made
  // otherwise on purpose (the overlay) works in device pixels, and only inside its own scopes.
  ScopedThreadDpi threadDpi_;
  std::wstring title_;
  AppWindow window_;
  TForm* mainForm_ = nullptr;
  std::vector<void (*)()> formReferences_;  // each resets what CreateForm set
  struct WakeUp {
    LoopWakeUp* who;
    double atMs;
  };
  std::vector<WakeUp> wakeUps_;  // asked for and not yet called
  // How long the loop may wait for a message: until the earliest wake-up (INFINITE when none).
  DWORD WakeUpWait() const;
  void RunWakeUps();
  bool appWindowShown_ = false;
  bool showingException_ = false;
};

extern TApplication* Application;
