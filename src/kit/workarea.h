// Where the layer places its windows on the desktop.
#pragma once

#include <windows.h>

// The primary monitor's screen: the monitor at the origin.
RECT PrimaryMonitorRect();
// The primary monitor's work area: its screen without the taskbar.
RECT PrimaryWorkArea();
// Where a window of `size` goes in the primary monitor's work area: at x or y where given (not
// negative), otherwise centred, so that it never straddles two monitors.
POINT PlaceInWorkArea(SIZE size, int x = -1, int y = -1);
