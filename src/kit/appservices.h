// What the components and forms need of the application object (TApplication, in application.h)
// without depending on it: its window, its exception box, the main form's closing, a home for a
// form released with no owner, and word that a form is about to show.
#pragma once

#include <windows.h>

#include <memory>

class TComponent;

class ApplicationServices {
 public:
  // The running application, or nullptr before it is made and after it is gone.
  static ApplicationServices* Current() { return current_; }

  // The application's own hidden top-level window; it owns the forms, menus and the notice.
  virtual HWND Handle() const = 0;
  // A form is about to become visible for the first time.
  virtual void FormShowing() = 0;
  // The form whose closing ends the program, or nullptr before the first form is built.
  virtual TComponent* MainForm() const = 0;
  // Ends the message loop, once the message being handled is done.
  virtual void Terminate() = 0;
  // Shows the exception being handled (call it inside a catch), in the application's box.
  virtual void HandleException() = 0;
  // Takes over a component nobody owns; it goes with the application at the latest. Throws
  // (std::bad_alloc) when it cannot, and the component goes with the failed call.
  virtual void Adopt(std::unique_ptr<TComponent> component) = 0;

 protected:
  ApplicationServices() = default;
  ~ApplicationServices() = default;
  ApplicationServices(const ApplicationServices&) = delete;
  ApplicationServices& operator=(const ApplicationServices&) = delete;
  // The application object registers itself for its lifetime.
  static void SetCurrent(ApplicationServices* app) { current_ = app; }

 private:
  static inline ApplicationServices* current_ = nullptr;
};
