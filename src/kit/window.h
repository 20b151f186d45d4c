// The one window procedure: every window we create or subclass finds its C++ object and
// forwards to the virtual WndProc. Exceptions never cross into Windows.
#pragma once

#include <windows.h>

#include <string>

#include "dpi.h"

// Messages of our own component layer, all in one WM_APP range.
constexpr UINT kMsgRelease = WM_APP + 0x100;       // a released form destroys itself
constexpr UINT kMsgTrayCallback = WM_APP + 0x101;  // tray icon mouse messages
constexpr UINT kMsgTrayMenu = WM_APP + 0x102;      // a tray icon opens its menu, from the message loop
constexpr UINT kMsgForegroundStep = WM_APP + 0x103;  // a menu's stand-in gives the foreground back a step further

struct CreateParams {
  const wchar_t* className = nullptr;  // nullptr: our own class; otherwise a system class, subclassed
  std::wstring caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  HWND parent = nullptr;
  HMENU id = nullptr;
  // What a top-level window is made with; a child window always takes its parent's.
  DpiAwareness dpiAwareness = DpiAwareness::System;
  // Our own class, as a dialog to the system: the dialog manager's default button, focus on
  // activation, Enter and Esc (DefDlgProcW below our WndProc).
  bool dialog = false;
};

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool HandleAllocated() const { return hwnd_ != nullptr; }
  HWND WindowHandle() const { return hwnd_; }

  // The object behind one of this process's windows (ours or subclassed), or nullptr.
  static Window* FromHandle(HWND hwnd);

 protected:
  // Throws EOSError when the window cannot be made.
  void CreateWindowHandle(const CreateParams& params);
  void DestroyWindowHandle();

  virtual LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam);
  // Made as a dialog to the system (CreateParams::dialog).
  bool IsDialog() const { return dialog_; }
  // What the window would do without us: DefWindowProc (DefDlgProc for a dialog), or the system
  // class's own procedure.
  LRESULT DefaultHandler(UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                       DWORD_PTR data);
  LRESULT Dispatch(UINT msg, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  bool subclassed_ = false;
  bool dialog_ = false;
  DWORD attachError_ = 0;  // why the window could not take its object, while it is being made
};

// SetTimer on a window: arms (or re-arms) timer `id` to post WM_TIMER every `ms` milliseconds.
// Throws EOSError with the system's error when it refuses (no timer left, a window gone).
void SetWindowTimer(HWND window, UINT_PTR id, UINT ms);

// Whether a window belongs to this process (false for none).
bool IsOurProcessWindow(HWND hwnd);

// Whether someone can type into the window: visible and activatable, and not another program's
// tooltip or other tool window (the system sometimes passes the activation to one when a dialog
// closes).
bool TakesTheKeyboard(HWND window);

// Runs inside the handler when an exception escapes a window procedure, and may rethrow it to
// look at it; without one the exception is dropped. The application installs its own.
using WindowExceptionHandler = void (*)();
void SetWindowExceptionHandler(WindowExceptionHandler handler);
