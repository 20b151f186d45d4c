#include "dpi.h"

#include "handles.h"

namespace {
int ReadSystemDpi() {
  const WindowDC screen(nullptr);
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : kDesignDpi;
}
}  // namespace

int SystemDpi() {
  // Not window state: a constant of the process, like the system metrics it goes with.
  static const int dpi = ReadSystemDpi();
  return dpi;
}

int ScaleForDpi(int px, int dpi) { return ::MulDiv(px, dpi, kDesignDpi); }

int ScaleForDpi(int px) { return ScaleForDpi(px, SystemDpi()); }
