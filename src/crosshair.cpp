#include "crosshair.h"

UniqueRgn ComputeCrosshairRegion(const CrosshairInput& in) {
  UniqueRgn result(::CreateRectRgn(0, 0, 0, 0));
  if (!result) return result;

  // The rectangles are used as computed, unclamped: whatever lies outside the window never shows.
  // The bands grow to the right and downwards from the hot spot.
  const int x = in.x, y = in.y, w = in.width, h = in.height, t = in.thickness;
  const UniqueRgn left(::CreateRectRgn(0, 0, x, h));
  const UniqueRgn right(::CreateRectRgn(x + t, 0, w, h));
  const UniqueRgn above(::CreateRectRgn(0, 0, w, y));
  const UniqueRgn below(::CreateRectRgn(0, y + t, w, h));
  const UniqueRgn hole(::CreateRectRgn(x - 1, y - 1, x + 2, y + 2));

  // Left ^ Right is all but the vertical band, Above ^ Below all but the horizontal one; their
  // symmetric difference is the pixels in exactly one band.
  HRGN r = result.get();
  ::CombineRgn(r, r, left.get(), RGN_XOR);
  ::CombineRgn(r, r, right.get(), RGN_XOR);
  ::CombineRgn(r, r, above.get(), RGN_XOR);
  ::CombineRgn(r, r, below.get(), RGN_XOR);
  ::CombineRgn(r, r, hole.get(), RGN_DIFF);
  return result;
}

POINT ScreenToWindow(POINT screen, POINT windowOrigin) {
  return POINT{screen.x - windowOrigin.x, screen.y - windowOrigin.y};
}
