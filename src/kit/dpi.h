// Sizes given at 96 dots per inch, scaled to the system's DPI, and the DPI awareness of windows.
// The program's forms and the layer's own components are described at 96 DPI; everything they draw
// with passes through here. The full-screen overlay alone works in device pixels on every monitor
// (per-monitor aware); every other window is laid out once for the system DPI (system aware), and
// Windows stretches it on a monitor of another scale.
#pragma once

#include <windows.h>

constexpr int kDesignDpi = 96;

// The system DPI, read once per process: a system-DPI-aware program keeps the DPI it started with.
// The same whatever the DPI awareness of the thread that asks first.
int SystemDpi();

// A size at 96 DPI scaled to `dpi`, rounded to the nearest pixel (MulDiv).
int ScaleForDpi(int px, int dpi);
// A size at 96 DPI scaled to the system DPI.
int ScaleForDpi(int px);

// The values of the system's DPI_AWARENESS.
enum class DpiAwareness { Unknown = -1, Unaware = 0, System = 1, PerMonitor = 2 };

// For a scope, the calling thread works in another awareness: a window it makes gets it, and what
// it reads or passes (the pointer, metrics, window and monitor rectangles, regions) is in its units.
// Where the system has no per-thread awareness (Windows 7 to 10 1511) it changes nothing, and the
// process's own awareness holds.
class ScopedThreadDpi {
 public:
  explicit ScopedThreadDpi(DpiAwareness awareness);
  // The awareness `window` was made with.
  explicit ScopedThreadDpi(HWND window);
  ~ScopedThreadDpi();
  ScopedThreadDpi(const ScopedThreadDpi&) = delete;
  ScopedThreadDpi& operator=(const ScopedThreadDpi&) = delete;

 private:
  HANDLE previous_ = nullptr;  // the thread's DPI_AWARENESS_CONTEXT before, to put back
};
