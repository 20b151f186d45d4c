#include "dpi.h"

#include "handles.h"

namespace {

int ReadSystemDpi() {
  // A thread unaware of the DPI is told 96 whatever the system's DPI: read it as a system-aware
  // thread, so that the first caller's awareness does not decide it for the whole process.
  const ScopedThreadDpi systemAware(DpiAwareness::System);
  const WindowDC screen(nullptr);
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : kDesignDpi;
}

// DPI_AWARENESS_CONTEXT and its functions exist from Windows 10 1607 on; looked up at run time so
// that the program still starts on Windows 7.
using DpiContext = HANDLE;
using SetThreadContextFn = DpiContext(WINAPI*)(DpiContext);
using GetWindowContextFn = DpiContext(WINAPI*)(HWND);

DpiContext ContextConstant(INT_PTR value) { return reinterpret_cast<DpiContext>(value); }
const DpiContext kContextUnaware = ContextConstant(-1);
const DpiContext kContextSystemAware = ContextConstant(-2);
const DpiContext kContextPerMonitor = ContextConstant(-3);
const DpiContext kContextPerMonitorV2 = ContextConstant(-4);

struct DpiFunctions {
  SetThreadContextFn setThread = nullptr;
  GetWindowContextFn getWindow = nullptr;
};

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

const DpiFunctions& Functions() {
  // Entry points of the system, not window state: the same for the whole process.
  static const DpiFunctions functions = [] {
    DpiFunctions f;
    if (HMODULE user32 = ::GetModuleHandleW(L"user32.dll")) {
      f.setThread = Lookup<SetThreadContextFn>(user32, "SetThreadDpiAwarenessContext");
      f.getWindow = Lookup<GetWindowContextFn>(user32, "GetWindowDpiAwarenessContext");
    }
    return f;
  }();
  return functions;
}

}  // namespace

int SystemDpi() {
  // Not window state: a constant of the process, like the system metrics it goes with.
  static const int dpi = ReadSystemDpi();
  return dpi;
}

int ScaleForDpi(int px, int dpi) { return ::MulDiv(px, dpi, kDesignDpi); }

int ScaleForDpi(int px) { return ScaleForDpi(px, SystemDpi()); }

ScopedThreadDpi::ScopedThreadDpi(DpiAwareness awareness) {
  const DpiFunctions& f = Functions();
  if (!f.setThread) return;
  switch (awareness) {
    case DpiAwareness::Unaware: previous_ = f.setThread(kContextUnaware); break;
    case DpiAwareness::System: previous_ = f.setThread(kContextSystemAware); break;
    case DpiAwareness::PerMonitor:
      // Version 2 where the system has it (Windows 10 1703 on), the first version before.
      previous_ = f.setThread(kContextPerMonitorV2);
      if (!previous_) previous_ = f.setThread(kContextPerMonitor);
      break;
    case DpiAwareness::Unknown: break;
  }
}

ScopedThreadDpi::ScopedThreadDpi(HWND window) {
  const DpiFunctions& f = Functions();
  if (f.setThread && f.getWindow && window) {
    if (const DpiContext context = f.getWindow(window)) previous_ = f.setThread(context);
  }
}

ScopedThreadDpi::~ScopedThreadDpi() {
  if (previous_) Functions().setThread(previous_);
}
