// What the end-to-end tests drive Trevelyx with: the real executable in the Wine desktop, the real
// pointer (SendInput), keys from the X server as a person's keyboard gives them, and pixels read
// from the screen.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "readback.h"
#include "text.h"

namespace e2e {

// The Trevelyx.exe built next to this test program.
std::wstring TrevelyxPath();

// One started process; stopped when the test ends if it is still running.
class Process {
 public:
  explicit Process(const std::wstring& exe);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  DWORD Id() const { return pi_.dwProcessId; }
  HANDLE Handle() const { return pi_.hProcess; }
  bool Running() const;
  // Waits until it has started up and waits for input (its windows made); false when it has not
  // within `ms`. Starting a program on a busy machine can take seconds; what it then does is timed
  // from here.
  bool WaitUntilReady(DWORD ms = 20000) const;
  // Waits for the end; returns false on timeout.
  bool WaitForExit(DWORD ms) const;
  DWORD ExitCode() const;
  // Ends it the way the user does (its application window closed), killing it only if that fails.
  void Stop();
  void Kill();

 private:
  PROCESS_INFORMATION pi_{};
};

// Polls `condition` until it holds or `ms` pass; the last answer.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms = 3000, DWORD stepMs = 20);

// Top-level windows of a process (visible or not), optionally only of one class.
std::vector<HWND> WindowsOf(DWORD pid, const wchar_t* className = nullptr);
HWND FindWindowOf(DWORD pid, const std::function<bool(HWND)>& match);
std::wstring ClassOf(HWND wnd);
std::wstring TextOf(HWND wnd);

// The whole screen (every monitor), captured once.
class Shot {
 public:
  static Shot Take();
  // In screen coordinates, which are negative on a monitor left of or above the primary one.
  COLORREF At(int x, int y) const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Writes a .bmp into $TREVELYX_SHOTS (or the current folder); returns the path.
  std::wstring Save(const std::wstring& name) const;
  // The same picture of the same screen.
  bool SameAs(const Shot& other) const { return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_; }
  // The screen once it has stopped changing: each of `painted` (windows of any process) has first
  // painted what it had to paint (its pending WM_PAINT sent to it and answered, children too), then
  // pictures are taken until one is the same as the one before (each takes about a tenth of a
  // second), this thread's messages handled before each. Two pictures alike prove nothing of a
  // window of another process that has not painted yet: name it. A screen that never settles within
  // `ms` fails the test.
  static Shot Settled(const std::vector<HWND>& painted = {}, DWORD ms = 5000);

 private:
  int left_ = 0, top_ = 0;  // the virtual screen's top-left: the X root window's origin
  int width_ = 0, height_ = 0;
  std::vector<DWORD> pixels_;  // top-down, 0x00RRGGBB
};

// The lines' colour at every start.
constexpr COLORREF kLineBlue = RGB(0, 0, 255);

// Whether `shot` shows the crosshair with its hot spot at `at`, `thickness` pixels thick in `color`:
// both bands near and far from the crossing (they grow right and down from the hot spot), nothing
// of that colour just beside them, and the t x t square where they cross and the 3 x 3 box round the
// hot spot left out. Points off the screen are not looked at. Says which pixel is wrong.
testing::AssertionResult LinesAt(const Shot& shot, POINT at, COLORREF color = kLineBlue, int thickness = 1);
// The same, on the screen now.
bool LinesShownAround(POINT at, COLORREF color = kLineBlue);
// Whether none of the bands' pixels far from `at` shows `color`: no lines through `at`.
bool LinesGoneAround(POINT at, COLORREF color = kLineBlue);

// The user's hands.
void MovePointer(int x, int y);
// A mouse event that carries its place: the pointer goes to `at` with the button change
// (MOUSEEVENTF_LEFTDOWN, ..., or 0 for a move), so a press right after a move cannot land where the
// pointer was a moment before.
void MouseAt(POINT at, DWORD buttonFlags);
// Moves the pointer and waits until the system keeps reporting it there. Wine learns the pointer's
// place from the display's events, and another program can hand in an older place it was told of
// before the move (a window that moved under the pointer); the pointer is then put back. False when
// it did not stay within 3 s.
bool MovePointerSteadily(int x, int y);
void Click(int x, int y, bool right = false);
// A click once the pointer has settled on the spot; a pointer that never settles there fails the
// test (the click is made all the same).
void ClickSteadily(int x, int y, bool right = false);
// Pressed in order, released in reverse, through the X server (xdotool), as a person's keyboard
// sends them: Wine routes these by the X keyboard focus, which SendInput from inside Wine bypasses.
void PressKeys(const std::vector<WORD>& keys);
// The same keys through SendInput, as automation tools inside Windows send them.
void SendInputKeys(const std::vector<WORD>& keys);
// Types lower-case letters and digits one key at a time through the X server.
void TypeText(const std::wstring& text);
void PressShiftBackSpace();

// Runs a shell command line on the host (outside Wine) and waits for it; its exit code, or -1 when
// it did not end within `ms`.
int RunOnHost(const std::string& command, DWORD ms = 10000);

// Watches a few pixels of the screen from the host, thousands of times a second, so that a single
// 25 ms frame cannot pass unseen (tests/sampler/pixel_sampler.c). Sampling has begun when the
// constructor returns: make the change after it, then read what each pixel showed.
class PixelSampler {
 public:
  struct Watch {
    POINT at;                      // in screen coordinates
    std::vector<COLORREF> colors;  // a sample counts when it shows one of these (up to four)
    bool other = false;            // ... or, when set, none of them
  };
  struct Seen {
    long samples = 0, hits = 0;          // how often the pixel was read, and showed the colour
    double firstMs = -1, lastMs = -1;    // from the start (or the key press), the first and last hit
    COLORREF firstColor = CLR_INVALID;   // what the first hit showed
  };
  // Samples for `durationMs` at most. With `pressKeys` (X key names joined by '+'), the sampler presses
  // them itself through the X server once sampling runs, and times count from the press.
  PixelSampler(const std::vector<Watch>& watches, DWORD durationMs, const std::string& pressKeys = "");
  ~PixelSampler();
  PixelSampler(const PixelSampler&) = delete;
  PixelSampler& operator=(const PixelSampler&) = delete;

  // Ends the sampling now (once the condition a test waits for holds).
  void Stop();
  // Waits for the end; one entry a watch, in order, or none when the sampler failed (see Error).
  const std::vector<Seen>& Results();
  const std::string& Error() const { return error_; }
  long Passes() const { return passes_; }
  double Rate() const { return rate_; }  // passes over all points a second
  double ElapsedMs() const { return elapsedMs_; }  // from the start (or the key press) to the end

 private:
  void Finish(DWORD ms);

  std::string base_;
  DWORD durationMs_;
  std::vector<Watch> watches_;
  std::vector<Seen> seen_;
  std::string error_;
  long passes_ = 0;
  double rate_ = 0, elapsedMs_ = 0;
  bool started_ = false, finished_ = false;
};

// The notification-area icon: where the shell shows it.
bool TrayIconPoint(POINT* at);
// Where the notification area shows icons, at the right end of the taskbar: Trevelyx's own (the
// rightmost, round TrayIconPoint), and the strip of every icon, its own and those left of it.
RECT TrayIconRect();
RECT TrayIconsRect();
// Blue pixels of cross icons in `area` (every icon's place unless told), the pointer's row and
// column left out, where the lines cross the taskbar.
int TrayIconPixels(const RECT& area = TrayIconsRect());

// The pop-up menu on the screen (menu windows can linger hidden), or nullptr.
HWND VisibleMenu();

// Right-clicks the tray icon and waits for the pop-up menu; returns its window (or nullptr).
HWND OpenTrayMenu();
// Chooses the n-th item of the open pop-up menu, counting items that can be chosen
// ("Enable" 0, "Options..." 1, "About..." 2, "Exit" 3), as the keyboard does.
void ChooseMenuItem(int index);
// Whether the tray menu's first item shows its check mark (dark pixels left of its caption), read
// once the caption itself is drawn: a menu not painted yet would read as unticked. A caption never
// drawn fails the test.
bool FirstItemChecked(HWND menu);
// Whether `r` of `shot` holds dark ink: text drawn black, as menus and buttons draw their captions.
bool InkIn(const Shot& shot, const RECT& r);
// The screen once `window` is drawn: its child `captioned` shows its caption (InkIn), and the
// window's rectangle is the same in two pictures in a row. A window not drawn within `ms` fails the
// test.
Shot DrawnShot(HWND window, HWND captioned, DWORD ms = 5000);
// Opens the tray menu, reads "Enable"'s check mark, closes the menu, waits until the X keyboard
// focus has left the menu's program for the foreground's (XFocusWith; a failure after 5 s), and puts
// the pointer back at (restX, restY).
bool EnableTicked(int restX, int restY);
// Where keys would go now, for a failure message: the X window holding the keyboard focus and the
// pointer's, the system's foreground window, and the modifier keys the system believes held.
std::string InputState();
// Presses `keys` (X key names joined by '+') through the X server, as PressKeys does, while a shell
// on the host records each change of the X keyboard focus from 50 ms before the press to `watchMs`
// after the start; returns that record, one line a change, for a failure message.
std::string PressKeysWatchingXFocus(const std::string& keys, DWORD watchMs);
// Whether the X keyboard focus is on a window of `window`'s process or on the desktop window, not
// still on a window of another program. Wine gives each key from the X server to the process whose
// window holds that focus, and that process passes it on to the system in its own time: a key
// pressed while the X focus is still with another program can arrive after keys pressed later.
bool XFocusWith(HWND window);
// Whether keys pressed now reach `window`: it is the foreground window, its thread's keyboard focus
// is on it or one of its controls, and the X keyboard focus is no longer with another program. A window made the
// foreground sets its focus itself a moment later, when it handles its activation; a key pressed in
// between is lost.
bool HasKeyboard(HWND window);
// The window of a process with this caption, or nullptr.
HWND WaitForWindow(DWORD pid, const std::wstring& caption, DWORD ms = 3000);
// The text of a message box: its static text control.
std::wstring MessageBoxText(HWND box);

void Pump(DWORD ms);  // handles this thread's messages for a while (keeps SendInput flowing)

// A person's mouse: the pointer moved to `at` and the button (1 left, 3 right) clicked through the
// X server (xdotool), the way a mouse's clicks reach Wine, not through SendInput inside it.
void ClickThroughX(POINT at, int button = 1);
// The X keyboard focus window's name (xdotool getwindowfocus getwindowname), for a failure message.
std::string XFocusName();
// Whether the X keyboard focus is on one of the top-level windows of `window`'s process itself (not
// on the desktop window, which XFocusWith also accepts).
bool XFocusOn(HWND window);
// Right-clicks the tray icon through the X server and waits for the pop-up menu and its keyboard,
// as OpenTrayMenu does; returns its window (or nullptr, with a failure said).
HWND OpenTrayMenuThroughX();

// Makes the taskbar the foreground window, as a click on it does on Windows (Wine leaves the
// foreground where it was), and announces the change as Windows does (Wine 8 does not); false, with
// a failure said, when it could not.
bool MakeTheTaskbarTheForeground();

}  // namespace e2e
