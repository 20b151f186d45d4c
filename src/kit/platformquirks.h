// The one place for code that exists only because a window system we run on (Wine's X11 desktop,
// where the tests run) differs from Windows. Each piece says what it works around and why it is
// harmless on Windows. There is one code path for both: nothing here asks which system it runs on,
// so the tests cover what Windows runs.
#pragma once

#include <windows.h>

#include "window.h"

// The window our application makes foreground while one of its pop-up menus is open.
// Works around: Wine's X11 desktop gives keys from the X server (a person's keyboard) to the thread
// whose visible window holds the X keyboard focus, and a hidden window made foreground never gets
// it, so a menu opened from the hidden application window heard no key at all. This stand-in is
// visible but has an empty region: nothing of it shows and no click lands on it; and it does not
// activate, so the system never hands it the activation when a dialog closes.
// Harmless on Windows: it is just the foreground window of our thread, as the menu needs.
class MenuForegroundWindow : private Window {
 public:
  // Shown at `at` (on screen, so that the window system maps it), owned by `owner`, and made the
  // foreground window; destroyed with the object.
  MenuForegroundWindow(HWND owner, POINT at);
};
