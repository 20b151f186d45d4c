// What the components and forms need of the application object (TApplication, in application.h)
// without depending on it: its window, its exception box, the main form's closing, a home for a
// form released with no owner, and word that a form is about to show.
#pragma once

#include <windows.h>

#include <memory>

class TComponent;

// The clock of the message loop's wake-ups: ms, steady, finer than a millisecond.
inline double LoopClockMs() {
  LARGE_INTEGER frequency{}, count{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Called back by the message loop at a moment it asked for (LoopClockMs), to the millisecond: a
// timer cannot wait less than 10 ms.
class LoopWakeUp {
 public:
  virtual void WokenUp() = 0;

 protected:
  LoopWakeUp() = default;
  ~LoopWakeUp() = default;
  LoopWakeUp(const LoopWakeUp&) = default;
  LoopWakeUp& operator=(const LoopWakeUp&) = default;
};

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
  // Calls `who` back from the application's message loop once LoopClockMs() reaches `atMs`; a new
  // ask of the same `who` replaces its last. Only the application's own loop calls back: inside a
  // modal loop of the system (a menu, a message box) it comes when that loop ends, so a caller
  // keeps a timer as well. `who` cancels before it goes.
  virtual void WakeAt(LoopWakeUp* who, double atMs) = 0;
  virtual void CancelWakeUp(LoopWakeUp* who) = 0;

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
