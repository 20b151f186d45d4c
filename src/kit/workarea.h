// Where the layer places its windows on the desktop.
#pragma once

#include <windows.h>

// The primary monitor's work area: its screen without the taskbar.
RECT PrimaryWorkArea();
