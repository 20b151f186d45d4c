// The one place for code that exists only because a window system we run on (Wine's X11 desktop,
// where the tests run) differs from Windows. Each piece says what it works around and why it is
// harmless on Windows. Where a workaround costs Windows nothing, both run the same path, so the
// tests cover what Windows runs; where it would cost something there (a wait on another program,
// work at every tick), it runs only under Wine (`UnderWine`).
#pragma once

#include <windows.h>

#include "window.h"

// Whether the program runs under Wine: its ntdll exports wine_get_version, Windows' has no such entry.
bool UnderWine();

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
  // foreground window; destroyed with the object. Retrieves no message: it may be made inside
  // another program's call.
  MenuForegroundWindow(HWND owner, POINT at);

  // Asks for the X keyboard focus again, from the message loop, once the message that opens the
  // menu has been retrieved: Wine stamps the request with the time of the last message this
  // thread retrieved, and the X server ignores one older than its last focus change. The shell's
  // tray callbacks are sent, not posted, so at the click that time can be long past (the lines off,
  // no tick). And not stamped too late either: Wine's reading of the X clock can be a millisecond
  // ahead, and the X server ignores a request later than its time too, so the request waits until
  // that message is a few milliseconds old (at most 5 ms). Then posts `user` (the window the
  // foreground goes back to, if any) a message, which their thread retrieves while the menu is
  // open: their request, when the foreground goes back to them, is then no older than this one.
  // Harmless on Windows: runs only under Wine.
  void ClaimKeyboard(HWND user);

  // Gives the foreground to `user`, the window the user was in, while this stand-in still holds it.
  // On Windows, at once. Under Wine in steps, through this window's messages, so that nothing
  // waits for their thread and nothing of theirs runs inside ours: Wine stamps their X focus
  // request with the time of the last message their thread retrieved, and the X server ignores a
  // request older than ours. Messages sent to a thread overtake the ones posted to it, and so does
  // the activation (measured: both sent answers, then the activation, then the posted message). So
  // the message posted at `ClaimKeyboard` is what their thread has retrieved by now; one more is
  // posted here, for after a dialog of ours asked the X server too, and the foreground goes to them
  // only after they have answered two sent messages one after the other, which gives their thread
  // its turn to retrieve it, and once that message is a few milliseconds old (a timer of this
  // window's), so that their request is not later than the X server's clock either; for a window
  // of ours (the dialog the menu was opened over), once our own last message is. Then the stand-in
  // hides, once they have handled the activation, so that it is never the window the X focus falls
  // from. Keep the object until `GivingBack` is false; destroying it earlier ends the steps, as a
  // new menu must.
  void GiveForegroundTo(HWND user);
  bool GivingBack() const { return givingBack_; }
  // Ends a give-back where it is: no step of it runs any more. Sends and retrieves nothing.
  void Stop() { givingBack_ = false; }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  static void CALLBACK Answered(HWND user, UINT msg, ULONG_PTR standIn, LRESULT result);
  void Ask();
  void Step();
  void Activate();
  void Finish();

  static constexpr UINT_PTR kStampTimer = 1;
  HWND user_ = nullptr;  // the window the foreground goes back to
  DWORD postedAt_ = 0;   // when the last message of the give-back was posted to them
  bool givingBack_ = false;
  int answersLeft_ = 0;  // sent messages still to be answered before the activation
};

// Moves a window with the pointer while the left button is held: by hand, with the capture, as a
// system move loop could activate the window. The window hands it its captured mouse moves and a
// timer of its own.
// Works around: Wine's X11 desktop brings a captured pointer's moves only while our application has
// the foreground, which a non-activating window never takes, so the timer also follows the pointer
// for as long as the button is held. Harmless on Windows: it puts the window where the captured
// moves put it too, and stops with the button.
class WindowDrag {
 public:
  static constexpr UINT kIntervalMs = 10;
  // Starts moving `window` with the pointer, now at `from` (on the screen): takes the capture and
  // arms the window's timer `timerId`. Throws EOSError when there is no timer to be had.
  void Start(HWND window, UINT_PTR timerId, POINT from);
  bool Dragging() const { return window_ != nullptr; }
  // A mouse move, with the pointer at `now` on the screen.
  void MoveTo(POINT now);
  // The timer: follows the pointer, and ends the drag once the button is up.
  void OnTimer();
  // Ends the drag, if there is one, and gives the capture back; with a point, moves there first.
  void End();
  void End(POINT at) {
    MoveTo(at);
    End();
  }

 private:
  HWND window_ = nullptr;
  UINT_PTR timerId_ = 0;
  POINT from_{}, origin_{};  // the pointer and the window's top-left when it started
};

// After its selection field was set to `fieldSet` for the box to be `height` high, and the box
// then measured `measured` high: sets the field once more if it is off. Wine's combo box does not
// read back the field height that setting it takes. Harmless on Windows: the first setting is
// exact there, nothing is sent.
void CorrectComboBoxHeight(HWND combo, int height, int fieldSet, int measured);

// Esc in a task dialog that allows cancelling but has no Cancel button closes it, as its close box
// does. Wine's task dialog ignores that Esc. Harmless on Windows: the dialog ends with IDCANCEL
// either way. Call it at TDN_CREATED.
void LetEscapeCloseTaskDialog(HWND dialog);

// Works around Wine's X11 desktop putting a just-activated window (of any program, topmost or not)
// over ours on the screen while its own window order still has ours first: a raise of a window that
// is already first changes no order, so the X11 desktop does nothing, and the lines stay covered.
// For a few raises after the foreground window changed, and whenever another program's topmost
// window that is shown (visible and not cloaked) lies above ours over the screen, a hidden window of
// ours is put first for a moment, so that the raise is a real change of order, which the X11
// desktop carries out. The window never leaves the topmost band: nothing visible is ever above it in
// between. A window found above ours at a few raises in a row (one in a higher band, or one that
// raises itself at every turn) gets no more restacks until it is gone from above ours or the
// foreground changes, so no restack runs at every tick for good.
// Runs only under Wine: on Windows the plain raise puts the window first on the screen as well.
class TopmostRestack : private Window {
 public:
  // Raises topmost `window` (never activating it) by way of the hidden window when it may be
  // covered; false when it did nothing and the caller's plain raise is all that is needed.
  bool Raise(HWND window);
  // The window was hidden: whatever is activated meanwhile may cover it when it is back.
  void Forget() { raisedOver_ = nullptr; }

 private:
  HWND raisedOver_ = nullptr;  // the foreground window at the last raise
  int raisesLeft_ = 0;         // raises still to make by way of the hidden window after that change
  HWND coveredBy_ = nullptr;   // the topmost window found above ours at the last raise, if any
  int coveredLeft_ = 0;        // restacks still to make for it while it stays found there
};
