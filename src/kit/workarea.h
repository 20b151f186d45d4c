// Where the layer places its windows on the desktop.
#pragma once

#include <windows.h>

// The primary monitor's work area: its screen without the taskbar.
RECT PrimaryWorkArea();
// Where a window of `size` goes in the work area `work`: at x or y where given (not negative),
// otherwise centred, so that it never straddles two monitors.
POINT PlaceInWorkArea(const RECT& work, SIZE size, int x = -1, int y = -1);
