// The crosshair as a window region: a vertical and a horizontal band through the pointer's hot
// spot, without the square where they cross and without the 3 x 3 box around the hot spot.
// Pure geometry: it knows no window.
#pragma once

#include "kit/handles.h"

struct CrosshairInput {
  int x, y;           // hot spot, in window coordinates
  int width, height;  // the window's outer size
  int thickness;      // line thickness in pixels
};

// Builds the region from nothing. Returns an empty owner when the starting region cannot be made.
UniqueRgn ComputeCrosshairRegion(const CrosshairInput& in);

// The pointer's screen position in the coordinates of a window whose top-left is at `windowOrigin`.
// The overlay's top-left is the screen origin on one monitor; across several it is the virtual
// screen's, negative when a monitor lies left of or above the primary one.
POINT ScreenToWindow(POINT screen, POINT windowOrigin);
