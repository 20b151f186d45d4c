// The pointer and waiting in the in-process tests: the pointer put somewhere and kept there, and
// this thread's messages handled while a condition is waited for.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "pump.h"

inline bool WaitFor(const std::function<bool()>& condition, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!condition()) {
    if (::GetTickCount64() >= end) return false;
    Pump(5);
  }
  return true;
}

// Puts the pointer there and waits until the system reports it there and keeps it there (a late
// motion event from the display can still bring back an older place).
inline void MovePointer(int x, int y) {
  const auto there = [&] {
    POINT p{};
    ::GetCursorPos(&p);
    return p.x == x && p.y == y;
  };
  for (int attempt = 0; attempt < 10; ++attempt) {
    ::SetCursorPos(x, y);
    if (!WaitFor(there, 500)) continue;
    Pump(50);
    if (there()) return;
  }
  POINT p{};
  ::GetCursorPos(&p);
  ADD_FAILURE() << "the pointer did not stay at " << x << "," << y << " (the system reports it at " << p.x << ","
                << p.y << ")";
}
