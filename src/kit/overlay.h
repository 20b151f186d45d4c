// The window behaviour of a form that lies over the whole desktop, as the crosshair does: it covers
// every monitor, works in device pixels on each (per-monitor DPI aware), and never takes the
// activation or the keyboard from the program the user works in.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "appservices.h"
#include "forms.h"
#include "inputpacer.h"
#include "platformquirks.h"
#include "foregroundchanges.h"

// The rectangle that covers all `monitors` (their rectangles in device pixels): the virtual
// screen, whose top-left is negative when a monitor lies left of or above the primary one.
RECT CoveringRect(const std::vector<RECT>& monitors);

class ScreenOverlay : public FormPlacement, private LoopWakeUp {
 public:
  ScreenOverlay() = default;
  ~ScreenOverlay();
  ScreenOverlay(const ScreenOverlay&) = delete;
  ScreenOverlay& operator=(const ScreenOverlay&) = delete;

  // The window property that tells the Windows shell the overlay is not a full-screen program.
  static constexpr wchar_t kNonRudeProperty[] = L"NonRudeHWND";

  // The monitors' rectangles as the system reports them now, in device pixels.
  static std::vector<RECT> Monitors();
  // Puts the window over every monitor: before it is first shaped and shown, so that the region is
  // made for the place and size it is shown at.
  static void Fit(HWND window);

  // While the window is shown, the pointer's moves as they come (raw input, a message like any
  // other, never in the path of the system's input), paced to the display: while the pointer keeps
  // moving, a call only once a refresh interval has passed since the last drawing (the tick's
  // too), and always one for the last move, once the moves pause. The handler only re-shapes.
  std::function<void()> OnPointerMoved;
  // The lines were just drawn where the pointer is (by the tick or by input): no move waits, and
  // the next input within the refresh interval waits for its end or for the moves to pause.
  void Drawn();

  // Layered and transparent to the mouse: the lines are a picture of where the pointer is, never a
  // target. The window's region is its hit-test area, and it lags the pointer by up to a tick, so
  // without this a click just after a move along a line would land on the line.
  // A tool window: Windows shows it on whichever virtual desktop the user is on (other windows are
  // hidden with the desktop they were made on).
  DWORD ExStyle() const override { return WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW; }
  DpiAwareness Awareness() const override { return DpiAwareness::PerMonitor; }
  void Show(HWND window, TWindowState state) override;
  void Hidden() override;
  void Raise(HWND window, bool topmost) override;
  bool Message(HWND window, TWindowState state, UINT msg, WPARAM wparam, LPARAM lparam,
               LRESULT& result) override;

 private:
  // What the overlay hears while it is shown, and only then: the pointer's moves (a failed
  // registration leaves the following to the tick alone) and the foreground's changes (an activated
  // window comes over the lines: they are raised back at once, not at the next tick).
  struct Listening {
    Listening(ScreenOverlay& overlay, HWND window);
    ~Listening();
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    HWND window;
    bool rawInput;
    ForegroundChanges foreground;
  };

  void PointerMoved(HWND window);
  void PaceTimer(HWND window);
  void AskWakeUp();
  void CancelWakeUp();
  void WokenUp() override;
  void FollowNow();

  TopmostRestack topmost_;
  InputPacer pacer_;
  bool raisedTopmost_ = true;  // as the last raise was asked for
  bool paceArmed_ = false;     // whether the pacing timer runs
  std::unique_ptr<Listening> listening_;
};
