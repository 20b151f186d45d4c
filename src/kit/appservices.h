// What the components below the forms need of the application object (TApplication, in application.h)
// without depending on it: its window, its message queue, and word that a form is about to show.
#pragma once

#include <windows.h>

class ApplicationServices {
 public:
  // The running application, or nullptr before it is made and after it is gone.
  static ApplicationServices* Current() { return current_; }

  // The application's own hidden top-level window; it owns the forms, menus and the notice.
  virtual HWND Handle() const = 0;
  // A form is about to become visible for the first time.
  virtual void FormShowing() = 0;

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
