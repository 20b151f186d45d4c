// Where aligned controls go, with no window: a pure function of the parent's client area and each
// child's alignment, size and margins, so that it can be tested at any size and DPI.
#pragma once

#include <windows.h>

#include <vector>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TMargins {
  int left = 3, top = 3, right = 3, bottom = 3;
};

// One control as its parent lays it out. A list of them is a walk down a tree: each item is
// followed by its children, each of them by its own.
struct LayoutItem {
  TAlign align = TAlign::alNone;
  // Where it is now, in its parent's client coordinates. Not aligned (or hidden), it stays there;
  // aligned at the top or bottom it keeps its height, at the left or right its width.
  RECT bounds{};
  TMargins margins{0, 0, 0, 0};  // kept free around it (a control aligned with margins)
  bool visible = true;           // a hidden control takes no room
  // What of its bounds its own children do not get, in its client coordinates: their area is
  // {left, top, width - right, height - bottom} (a window frame takes the right and bottom of the
  // client coordinates; a bevel each side).
  RECT insets{};
  int descendants = 0;  // how many of the items after it are its children, theirs, and so on
};

// Lays `items` out in `area` (their parent's client coordinates): at each level the top ones, then
// bottom, left, right and client, each group in order; then the children of each in its new size.
// Each item's bounds become its new ones; nothing else is read or written.
void LayOut(const RECT& area, std::vector<LayoutItem>& items);
