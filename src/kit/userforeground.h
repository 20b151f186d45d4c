// Which window the user works in, for giving the keyboard back once one of our menus or dialogs is
// done with it.
#pragma once

#include <windows.h>

#include <memory>

#include "foregroundchanges.h"
#include "platformquirks.h"

// Remembers the last foreground window that someone types into and that is not the shell's own
// (the taskbar, a secondary taskbar, the notification area's overflow). On Windows a click in the
// notification area makes the taskbar the foreground window before the icon hears of the click, so
// the foreground at that moment is not the program the user was in; this knows which one was.
// Hears of each change on the thread that makes it (an out-of-context event hook), from any process.
class UserForeground {
 public:
  UserForeground();
  UserForeground(const UserForeground&) = delete;
  UserForeground& operator=(const UserForeground&) = delete;

  // The window the user was in when `foreground` is the foreground window: that window itself,
  // unless it is the shell's, in which case the last one before it that still takes the keyboard
  // (or nullptr).
  HWND Before(HWND foreground) const;

  // Whether the window is one of the shell's bars, which a click on them makes the foreground.
  static bool IsShellBar(HWND window);

 private:
  void Seen(HWND window);

  HWND last_ = nullptr;
  ForegroundChanges changes_;
};

// Where the stand-in of a menu that has closed waits while the foreground goes back to the user
// in steps, until the next menu takes over; shared by the icon and the foregrounds it makes.
using StandInPark = std::shared_ptr<std::unique_ptr<MenuForegroundWindow>>;

// Everything one of our pop-up menus does with the foreground, from taking it to giving it back. The
// menu only closes when the user clicks elsewhere, and only hears the keyboard, while our
// application is in the foreground; afterwards (and after the chosen item, which may have run a
// dialog) the keyboard goes back to the window the user was in, unless they have moved on to
// another window meanwhile.
class MenuForeground {
 public:
  // Takes the foreground for a menu at `at`, with a stand-in window owned by `owner`; `user` tells
  // which window the user was in. A give-back of an earlier menu still on its way in `park` stops
  // first: it would take this menu's foreground away. Destroys no window: it may run inside another
  // program's call.
  MenuForeground(HWND owner, POINT at, const UserForeground& user, StandInPark park);
  // Gives the keyboard back, if it is still ours or nobody's; the stand-in goes only after that, so
  // that it is never the window the keyboard falls from: it waits in the park while it does.
  ~MenuForeground();
  MenuForeground(const MenuForeground&) = delete;
  MenuForeground& operator=(const MenuForeground&) = delete;

  // From the message loop, just before the menu shows; the stand-in of an earlier menu goes now.
  void ClaimKeyboard();

 private:
  HWND userWindow_;
  StandInPark park_;
  std::unique_ptr<MenuForegroundWindow> standIn_;
};
