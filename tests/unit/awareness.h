// The DPI awareness of a window and of the calling thread, as the system reports it: what the tests
// hold the layer's choices against. Unknown where the system keeps none (before Windows 10 1607)
// and, for a window, where it belongs to another process.
#pragma once

#include <windows.h>

#include "kit/dpi.h"

namespace awareness {
template <typename Fn>
Fn User32(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

inline DpiAwareness Of(HANDLE context) {
  static const auto awarenessOf = User32<int(WINAPI*)(HANDLE)>("GetAwarenessFromDpiAwarenessContext");
  const int a = context && awarenessOf ? awarenessOf(context) : -1;
  return a >= 0 && a <= 2 ? static_cast<DpiAwareness>(a) : DpiAwareness::Unknown;
}
}  // namespace awareness

inline DpiAwareness WindowDpiAwareness(HWND window) {
  static const auto ofWindow = awareness::User32<HANDLE(WINAPI*)(HWND)>("GetWindowDpiAwarenessContext");
  return ofWindow && window ? awareness::Of(ofWindow(window)) : DpiAwareness::Unknown;
}

inline DpiAwareness ThreadDpiAwareness() {
  static const auto ofThread = awareness::User32<HANDLE(WINAPI*)()>("GetThreadDpiAwarenessContext");
  return ofThread ? awareness::Of(ofThread()) : DpiAwareness::Unknown;
}
