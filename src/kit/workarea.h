// Where the layer places its windows on the desktop, and the screen as the forms see it.
#pragma once

#include <windows.h>

// The primary monitor's work area: its screen without the taskbar.
RECT PrimaryWorkArea();
// Where a window of `size` goes in the work area `work`: at x or y where given (not negative),
// otherwise centred, so that it never straddles two monitors.
POINT PlaceInWorkArea(const RECT& work, SIZE size, int x = -1, int y = -1);

// The screen, as the window system reports it now.
class TScreen {
 public:
  // The primary monitor without the taskbar.
  RECT WorkAreaRect() const;
};

extern TScreen Screen;
