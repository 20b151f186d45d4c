// What the DPI and two-monitor tests share: the crosshair read from the screen around a point.
#pragma once

#include <windows.h>

#include <string>

#include "harness.h"

namespace screens {

constexpr COLORREF kLineBlue = RGB(0, 0, 255);  // the lines' colour at start

// The 1-pixel crosshair with its hole, as the screen shows it at `p`: empty when it is all there,
// otherwise what is wrong. Both lines are looked at near the pointer and at the far ends given.
inline std::wstring CrosshairFaults(const e2e::Shot& shot, POINT p, RECT span) {
  std::wstring faults;
  const auto blue = [&](int x, int y) { return shot.At(x, y) == kLineBlue; };
  const auto fault = [&](const wchar_t* what, int x, int y) {
    faults += std::wstring(what) + L" at " + std::to_wstring(x) + L"," + std::to_wstring(y) + L"; ";
  };
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (blue(p.x + dx, p.y + dy)) fault(L"line in the hole", p.x + dx, p.y + dy);
  // Each line one device pixel wide, near the pointer and at both ends (of those inside `span`).
  const int px = p.x, py = p.y;
  for (int y : {py - 20, py + 20, static_cast<int>(span.top) + 1, static_cast<int>(span.bottom) - 2}) {
    if (y < span.top || y >= span.bottom || (y >= p.y - 1 && y <= p.y + 1)) continue;
    if (!blue(p.x, y)) fault(L"no vertical line", p.x, y);
    if (blue(p.x - 1, y) || blue(p.x + 1, y)) fault(L"vertical line wider than 1", p.x, y);
  }
  for (int x : {px - 20, px + 20, static_cast<int>(span.left) + 1, static_cast<int>(span.right) - 2}) {
    if (x < span.left || x >= span.right || (x >= p.x - 1 && x <= p.x + 1)) continue;
    if (!blue(x, p.y)) fault(L"no horizontal line", x, p.y);
    if (blue(x, p.y - 1) || blue(x, p.y + 1)) fault(L"horizontal line wider than 1", x, p.y);
  }
  // Right next to the hole the lines start again.
  if (!blue(p.x, p.y + 2)) fault(L"no line below the hole", p.x, p.y + 2);
  if (!blue(p.x + 2, p.y)) fault(L"no line right of the hole", p.x + 2, p.y);
  return faults;
}

// Waits until the screen shows the crosshair at `p` (the tick runs every 25 ms); the last faults.
inline std::wstring WaitForCrosshair(POINT p, RECT span, e2e::Shot* last) {
  std::wstring faults = L"never looked";
  e2e::WaitUntil([&] {
    *last = e2e::Shot::Take();
    faults = CrosshairFaults(*last, p, span);
    return faults.empty();
  }, 4000, 50);
  return faults;
}

}  // namespace screens
