#include "window.h"

#include <commctrl.h>

#include "sysutils.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TrevelyxWindow";
// The same, with the extra bytes the dialog manager keeps its state in.
constexpr wchar_t kDialogClass[] = L"TrevelyxDialog";
// The program's icon, for every window of our class: the lowest icon id, the one Explorer shows.
constexpr int kProgramIconId = 1;
constexpr UINT_PTR kSubclassId = 1;
// The one place a window keeps its object, for our own class and subclassed system controls
// alike: StaticWndProc and FromHandle read it.
constexpr wchar_t kObjectProperty[] = L"TrevelyxObject";

Window* ObjectOf(HWND hwnd) { return static_cast<Window*>(::GetPropW(hwnd, kObjectProperty)); }

WindowExceptionHandler exceptionHandler = nullptr;

void RegisterOurClass(const wchar_t* name, int extraBytes, WNDPROC proc) {
  WNDCLASSEXW probe{};
  probe.cbSize = sizeof probe;
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &probe)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extraBytes;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kProgramIconId));
  ::RegisterClassExW(&wc);
}

}  // namespace

Window::~Window() { DestroyWindowHandle(); }

void Window::CreateWindowHandle(const CreateParams& p) {
  static const bool registered = [] {
    RegisterOurClass(kWindowClass, 0, StaticWndProc);
    RegisterOurClass(kDialogClass, DLGWINDOWEXTRA, StaticWndProc);
    return true;
  }();
  (void)registered;
  const bool ours = p.className == nullptr;
  // Our own class gets the object at WM_NCCREATE through lpParam; a system class gets it, and is
  // subclassed, right after creation.
  const bool child = (p.style & WS_CHILD) && p.parent;
  const ScopedThreadDpi awareness = child ? ScopedThreadDpi(p.parent) : ScopedThreadDpi(p.dpiAwareness);
  dialog_ = ours && p.dialog;  // before WM_NCCREATE, which already goes to the dialog manager
  const wchar_t* className = !ours ? p.className : dialog_ ? kDialogClass : kWindowClass;
  HWND hwnd = ::CreateWindowExW(p.exStyle, className, p.caption.c_str(), p.style, p.x,
                                p.y, p.width, p.height, p.parent, p.id, ::GetModuleHandleW(nullptr),
                                ours ? this : nullptr);
  if (!hwnd) {
    const DWORD err = attachError_ ? attachError_ : ::GetLastError();
    hwnd_ = nullptr;
    attachError_ = 0;
    RaiseLastOSError(err);
  }
  hwnd_ = hwnd;
  if (!ours) {
    // Without the subclass, or the property, the object would never hear of its window, or the
    // parent never find the control: no half-made control.
    if (!::SetWindowSubclass(hwnd, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
      const DWORD err = ::GetLastError();
      hwnd_ = nullptr;
      ::DestroyWindow(hwnd);
      RaiseLastOSError(err);
    }
    subclassed_ = true;
    if (!::SetPropW(hwnd, kObjectProperty, this)) {
      const DWORD err = ::GetLastError();
      DestroyWindowHandle();
      RaiseLastOSError(err);
    }
  }
}

void Window::DestroyWindowHandle() {
  HWND hwnd = hwnd_;
  if (!hwnd) return;
  // Detach first: the messages sent while destroying must not reach a half-destroyed object.
  ::RemovePropW(hwnd, kObjectProperty);
  if (subclassed_) ::RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
  hwnd_ = nullptr;
  subclassed_ = false;
  ::DestroyWindow(hwnd);
}

Window* Window::FromHandle(HWND hwnd) { return IsOurProcessWindow(hwnd) ? ObjectOf(hwnd) : nullptr; }

void SetWindowTimer(HWND window, UINT_PTR id, UINT ms) {
  if (!::SetTimer(window, id, ms, nullptr)) RaiseLastOSError();
}

bool IsOurProcessWindow(HWND hwnd) {
  DWORD pid = 0;
  return hwnd && ::GetWindowThreadProcessId(hwnd, &pid) && pid == ::GetCurrentProcessId();
}

bool TakesTheKeyboard(HWND w) {
  if (!w || !::IsWindowVisible(w)) return false;
  const LONG_PTR ex = ::GetWindowLongPtrW(w, GWL_EXSTYLE);
  if (ex & WS_EX_NOACTIVATE) return false;
  return IsOurProcessWindow(w) || !(ex & WS_EX_TOOLWINDOW);
}

LRESULT Window::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) { return DefaultHandler(msg, wparam, lparam); }

LRESULT Window::DefaultHandler(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (subclassed_) return ::DefSubclassProc(hwnd_, msg, wparam, lparam);
  if (dialog_) return ::DefDlgProcW(hwnd_, msg, wparam, lparam);
  return ::DefWindowProcW(hwnd_, msg, wparam, lparam);
}

LRESULT Window::Dispatch(UINT msg, WPARAM wparam, LPARAM lparam) {
  try {
    return WndProc(msg, wparam, lparam);
  } catch (...) {
    if (exceptionHandler) exceptionHandler();
    return 0;
  }
}

LRESULT CALLBACK Window::StaticWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* creating = static_cast<Window*>(cs->lpCreateParams);
    if (creating) {
      // A window its object cannot find would live on unanswered: it is not made, and the
      // object raises the error.
      if (!::SetPropW(hwnd, kObjectProperty, creating)) {
        creating->attachError_ = ::GetLastError();
        return FALSE;
      }
      creating->hwnd_ = hwnd;
    }
  }
  Window* self = ObjectOf(hwnd);
  if (!self) {
    // Before WM_NCCREATE, or while an object destroys its window: the dialog manager still frees
    // what it keeps for a dialog at WM_NCDESTROY.
    if (::GetClassLongPtrW(hwnd, GCL_CBWNDEXTRA) >= DLGWINDOWEXTRA) return ::DefDlgProcW(hwnd, msg, wparam, lparam);
    return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  }
  if (msg == WM_NCDESTROY) {
    ::RemovePropW(hwnd, kObjectProperty);
    const LRESULT r = self->Dispatch(msg, wparam, lparam);
    self->hwnd_ = nullptr;
    return r;
  }
  return self->Dispatch(msg, wparam, lparam);
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Window*>(data);
  if (msg == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
    ::RemovePropW(hwnd, kObjectProperty);
    self->hwnd_ = nullptr;
    self->subclassed_ = false;
    return ::DefSubclassProc(hwnd, msg, wparam, lparam);
  }
  return self->Dispatch(msg, wparam, lparam);
}

void SetWindowExceptionHandler(WindowExceptionHandler handler) { exceptionHandler = handler; }
