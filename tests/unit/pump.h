// Handles this thread's messages for a while, as the message loop would.
#pragma once

#include <windows.h>

#include <functional>

inline void Pump(DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(1);
  } while (::GetTickCount64() < end);
}

// Handles this thread's messages until `condition` holds or `ms` pass; the last answer.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!condition()) {
    if (::GetTickCount64() >= end) return false;
    Pump(5);
  }
  return true;
}
