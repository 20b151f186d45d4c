// The lines following pointer input as it comes, besides the tick; their raises over another
// program's always-on-top window; the pacing of input to the display.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/application.h"
#include "kit/inputpacer.h"
#include "kit/overlay.h"
#include "kit/window.h"
#include "foreground.h"
#include "pump.h"
#include "screen.h"
#include "started.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The pacing, with no window.

TEST(InputPacer, TheRefreshIntervalIsTheDisplaysOr60HzWhenItCannotBeRead) {
  const struct {
    unsigned hertz;
    double ms;
  } rows[] = {{0, 1000.0 / 60}, {1, 1000.0 / 60}, {60, 1000.0 / 60}, {75, 1000.0 / 75}, {144, 1000.0 / 144}};
  for (const auto& r : rows) EXPECT_DOUBLE_EQ(r.ms, InputPacer::IntervalForRate(r.hertz)) << r.hertz << " Hz";
}

// One event after another on a 10 ms display: what each says, whether a move waits after it, and
// when it is due.
TEST(InputPacer, DrawsAtMostOnceAnIntervalWhileMovingAndTheLastPlaceOnceTheMovesPause) {
  enum Op { Move, Wake, Tick, Drew, Off };
  const struct {
    Op op;
    double at;
    bool draw;     // Moved or Due: draw now
    bool waiting;  // a move waits afterwards
    double due;    // when it waits: DueAt()
    const char* what;
  } rows[] = {
      {Move, 100, true, false, 0, "the first move is drawn at once"},
      {Move, 101, false, true, 103, "the next within the interval waits, due once the moves pause (2 ms)"},
      {Move, 102, false, true, 104, "the latest position is what waits, and the pause counts from it"},
      {Move, 103, false, true, 105, "and again: moving on 1 ms apart holds the drawing back"},
      {Move, 107, false, true, 110, "moves 4 ms apart pause for 8 ms: the interval's end comes first"},
      {Wake, 109, false, true, 110, "a wake-up before it draws nothing"},
      {Wake, 110, true, false, 0, "one interval after the last drawing, the waiting move is drawn"},
      {Move, 111, false, true, 119, "a move 4 ms after the last waits for twice that"},
      {Move, 112, false, true, 114, "1 ms after it: 2 ms"},
      {Wake, 114, true, false, 0, "the moves paused: the last place is drawn before the interval's end"},
      {Move, 130, true, false, 0, "a move after a pause of an interval starts a motion: drawn at once"},
      {Tick, 135, false, false, 0, "the tick drew the lines where the pointer is: nothing waits"},
      {Wake, 136, false, false, 0, "so a wake-up has nothing to draw"},
      {Move, 137, false, true, 145, "the tick's drawing counts as the interval's: a move 7 ms after the last (the hand not still for 8 ms) waits for its end (the pause would be 14 ms)"},
      {Move, 146, true, false, 0, "9 ms after the last move, the hand was still: drawn at once"},
      {Drew, 149, false, false, 0, "and its drawing took 3 ms"},
      {Move, 156, false, true, 159, "10 ms after the last move, but 7 after its drawing ended: not still, it waits for the interval's end"},
      {Tick, 158, false, false, 0, "the tick"},
      {Move, 164, true, false, 0, "no move for 8 ms, the hand was still (a mouse that moves reports more often): a move starts a motion, drawn at once though the tick drew 6 ms ago"},
      {Move, 165, false, true, 167, "a move right after it waits again"},
      {Off, 166, false, false, 0, "off: nothing waits"},
      {Move, 167, true, false, 0, "and on again, the first move is drawn at once"},
  };
  InputPacer pacer(10);
  for (const auto& r : rows) {
    bool draw = false;
    switch (r.op) {
      case Move: draw = pacer.Moved(r.at); break;
      case Wake: draw = pacer.Due(r.at); break;
      case Tick: pacer.Drawn(r.at); break;
      case Drew: pacer.Followed(r.at); break;
      case Off: pacer.Reset(); break;
    }
    EXPECT_EQ(r.draw, draw) << r.what << " (at " << r.at << ")";
    EXPECT_EQ(r.waiting, pacer.Waiting()) << r.what << " (at " << r.at << ")";
    if (r.waiting) {
      EXPECT_DOUBLE_EQ(r.due, pacer.DueAt()) << r.what << " (at " << r.at << ")";
    }
  }
}

// On a display whose interval is shorter than kStillMs (200 Hz here), a pause of an interval starts
// a motion; and moves that keep coming are drawn once an interval, with no wake-up.
TEST(InputPacer, OnADisplayFasterThanASlowMouseAPauseOfAnIntervalStartsAMotion) {
  InputPacer pacer(5);
  EXPECT_TRUE(pacer.Moved(100)) << "the first move";
  for (const double at : {101.0, 102.0, 103.0, 104.0}) EXPECT_FALSE(pacer.Moved(at)) << "at " << at;
  EXPECT_TRUE(pacer.Moved(105)) << "moves 1 ms apart: the one an interval after the drawing is drawn at once";
  pacer.Drawn(106);
  EXPECT_FALSE(pacer.Moved(109.9)) << "4.9 ms after the last move, within the tick's interval: waits";
  pacer.Drawn(111);
  EXPECT_TRUE(pacer.Moved(114.9)) << "5 ms after the last move, 3.9 after the tick's drawing: starts a motion";
  EXPECT_FALSE(pacer.Waiting());
}

// ---------------------------------------------------------------------------------------------
// The message loop's wake-ups.

// Records when it was called back, and what it asks then.
struct Sleeper : LoopWakeUp {
  std::vector<double> calls;
  std::function<void()> then;
  void WokenUp() override {
    calls.push_back(LoopClockMs());
    if (then) then();
  }
};

// With no message to wake it (no timer, nothing posted), the application's loop wakes at each
// moment asked for, never before it, in order; a cancelled one never comes, and one asked again
// comes at its new moment.
TEST(MessageLoop, WakesAtTheMomentsAskedForWithNoMessageToWakeIt) {
  TApplication app;
  Sleeper early, late, cancelled, again;
  const double t0 = LoopClockMs();
  app.WakeAt(&late, t0 + 9);
  app.WakeAt(&early, t0 + 3);
  app.WakeAt(&cancelled, t0 + 5);
  app.WakeAt(&again, t0 + 1);
  app.WakeAt(&again, t0 + 6);  // replaces its first
  early.then = [&] { app.CancelWakeUp(&cancelled); };
  late.then = [&] { app.Terminate(); };
  // Should the loop never wake for them, a timer's message ends it, and the test fails on what did
  // not come.
  const UINT_PTR guard = ::SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { Application->Terminate(); });
  ASSERT_NE(0u, guard);
  app.Run();
  ::KillTimer(nullptr, guard);
  ASSERT_EQ(1u, early.calls.size());
  ASSERT_EQ(1u, again.calls.size()) << "a wake-up asked again came twice, or never";
  ASSERT_EQ(1u, late.calls.size()) << "the loop did not wake for the last moment";
  EXPECT_TRUE(cancelled.calls.empty()) << "a cancelled wake-up came";
  EXPECT_GE(early.calls[0] - t0, 3.0) << "woken before the moment asked for";
  EXPECT_GE(again.calls[0] - t0, 6.0) << "woken at the moment it was first asked for, not the new one";
  EXPECT_GE(late.calls[0] - t0, 9.0);
  EXPECT_LT(early.calls[0], again.calls[0]);
  EXPECT_LT(again.calls[0], late.calls[0]);
}

// ---------------------------------------------------------------------------------------------
// The real overlay, with the real pointer input.

// A move of the real pointer through the system's input (SendInput), to (x, y) on the primary screen.
INPUT MoveInput(POINT to) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = (to.x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN);
  in.mi.dy = (to.y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return in;
}
bool MoveBy(const std::vector<POINT>& path) {
  std::vector<INPUT> in;
  for (const POINT& p : path) in.push_back(MoveInput(p));
  return ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

// Whether the window's region has the lines through `at`: a pixel of each line far from it, and
// not the pixel beside the vertical one.
bool LinesAt(HRGN rgn, POINT at) {
  return ::PtInRegion(rgn, at.x, 5) && ::PtInRegion(rgn, 5, at.y) && !::PtInRegion(rgn, at.x + 1, 5);
}
bool LinesAt(HWND overlay, POINT at) {
  const UniqueRgn rgn = WindowRegion(overlay);
  return rgn && LinesAt(rgn.get(), at);
}

// Handles this thread's messages until the system reports the pointer at `at` and nothing is left
// in the queue: every input message the moves made has been handled.
bool HandledEveryMoveTo(POINT at) {
  return PumpUntil([&] {
    POINT now{};
    ::GetCursorPos(&now);
    MSG msg;
    return now.x == at.x && now.y == at.y && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }, 3000);
}

// For a failure's message: which window has the foreground, and whose it is. Wine's server makes
// no raw input of a move while no window has it.
std::string ForegroundNow() {
  const HWND w = ::GetForegroundWindow();
  if (!w) return " (no window has the foreground)";
  wchar_t name[64] = L"";
  ::GetClassNameW(w, name, 64);
  char text[160];
  std::snprintf(text, sizeof text, " (the foreground: a %ls window of %s)", name,
                IsOurProcessWindow(w) ? "this process" : "another process");
  return text;
}

// Every change of the overlay's place in the z-order that its window is told of: where it was put.
std::vector<HWND>* zMoves = nullptr;
LRESULT CALLBACK RecordZMoves(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_WINDOWPOSCHANGING && zMoves) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
    if (!(pos->flags & (SWP_NOZORDER | SWP_SHOWWINDOW | SWP_HIDEWINDOW))) zMoves->push_back(pos->hwndInsertAfter);
  }
  return ::DefSubclassProc(w, msg, wp, lp);
}
class ZMoves {
 public:
  explicit ZMoves(HWND overlay) : overlay_(overlay) {
    zMoves = &seen_;
    ::SetWindowSubclass(overlay_, RecordZMoves, 7, 0);
  }
  ~ZMoves() {
    ::RemoveWindowSubclass(overlay_, RecordZMoves, 7);
    zMoves = nullptr;
  }
  int Count(HWND insertAfter) const {
    int n = 0;
    for (HWND h : seen_) n += h == insertAfter;
    return n;
  }
  size_t Total() const { return seen_.size(); }

 private:
  HWND overlay_;
  std::vector<HWND> seen_;
};

class LinesFollowInput : public StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    if (HasFatalFailure()) return;
    // No tick but the test's own: whatever moves the lines now is the input.
    Form1->tmr1->SetEnabled(false);
    ASSERT_TRUE(MoveBy({{300, 200}}));
    ASSERT_TRUE(HandledEveryMoveTo({300, 200}));
    Tick();
    ASSERT_TRUE(::IsWindowVisible(Wnd()) && LinesAt(Wnd(), {300, 200})) << "the first tick showed no lines";
    // The user works in a window, as on any desktop: Wine's server makes no raw input of a move
    // while no window has the foreground, and the test program before this one may have left none.
    if (!::GetForegroundWindow()) {
      user_ = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
      ASSERT_NE(nullptr, user_);
      ::SetForegroundWindow(user_);
      ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == user_; }, 3000)) << "no window took the foreground";
    }
  }
  void TearDown() override {
    if (user_) ::DestroyWindow(user_);
    StartedProgram::TearDown();
  }

  HWND user_ = nullptr;
};

// Each move comes right after a tick; the tick's timer is stopped, so only the input can bring the
// lines to the new place, and it does.
TEST_F(LinesFollowInput, AMoveAloneBringsTheLinesToTheNewPlace) {
  const POINT places[] = {{700, 450}, {120, 640}, {1000, 90}, {1001, 91}};
  for (const POINT& to : places) {
    Tick();
    ASSERT_TRUE(MoveBy({to}));
    EXPECT_TRUE(PumpUntil([&] { return LinesAt(Wnd(), to); }, 3000))
        << "no re-shape at " << to.x << "," << to.y << " after the move, with no tick" << ForegroundNow();
  }
}

// A burst of moves far faster than the display shows them: the lines end where the pointer
// stopped, not at a place it passed.
TEST_F(LinesFollowInput, TheLastPlaceOfAFastBurstIsDrawn) {
  for (const POINT end : {POINT{900, 500}, POINT{260, 610}}) {
    const POINT start{end.x - 200, end.y - 100};
    ASSERT_TRUE(MoveBy({start}));
    ASSERT_TRUE(PumpUntil([&] { return LinesAt(Wnd(), start); }, 3000)) << "the burst's first move was not drawn" << ForegroundNow();
    std::vector<POINT> burst;
    for (int i = 1; i <= 40; ++i) burst.push_back({start.x + 5 * i, start.y + 5 * i / 2});
    ASSERT_TRUE(MoveBy(burst));
    EXPECT_TRUE(PumpUntil([&] { return LinesAt(Wnd(), end); }, 3000))
        << "the lines did not come to where the burst ended, " << end.x << "," << end.y << ForegroundNow();
  }
}

// What the overlay does with each pointer move it hears and with its pacing timer, seen from its
// window: the region right after the overlay handled each WM_INPUT, and right after each timer.
struct Handled {
  UINT msg;
  double startMs;  // when the overlay was handed the message
  double endMs;    // when it was done with it
  UniqueRgn region;
  UniqueRgn before;  // for a timer: the region as it was handed the timer
};
std::vector<Handled>* handled = nullptr;
const POINT* thenMoveTo = nullptr;  // a move sent right after the next WM_INPUT is handled
double ClockMs() {
  LARGE_INTEGER f{}, c{};
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}
LRESULT CALLBACK RecordHandling(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  const double start = ClockMs();
  UniqueRgn before = msg == WM_TIMER && handled ? WindowRegion(w) : UniqueRgn();
  const LRESULT r = ::DefSubclassProc(w, msg, wp, lp);
  const double end = ClockMs();
  if ((msg == WM_INPUT || msg == WM_TIMER) && handled)
    handled->push_back({msg, start, end, WindowRegion(w), std::move(before)});
  if (msg == WM_INPUT && thenMoveTo) {
    const POINT to = *thenMoveTo;
    thenMoveTo = nullptr;
    MoveBy({to});
  }
  return r;
}

// Two moves in a row, the second handed over as soon as the overlay has handled the first (sent
// together, the system could report the pointer at the second place already when the first is
// handled), with what the overlay does meanwhile recorded until Stop. The set-up's move was drawn
// before: once an interval has gone by, the first is drawn at once.
class RecordedMoves {
 public:
  RecordedMoves(HWND overlay, POINT first, POINT second) : overlay_(overlay), first_(first), second_(second) {}
  RecordedMoves(const RecordedMoves&) = delete;
  RecordedMoves& operator=(const RecordedMoves&) = delete;
  ~RecordedMoves() { Stop(); }

  // Waits out the interval, starts recording and hands over the first move; false if one fails.
  bool Start() {
    const double since = ClockMs();
    if (!PumpUntil([&] { return ClockMs() - since > Interval(); }, 3000)) return false;
    handled = &seen_;
    ::SetWindowSubclass(overlay_, RecordHandling, 8, 0);
    recording_ = true;
    thenMoveTo = &second_;
    return MoveBy({first_});
  }
  void Stop() {
    if (!recording_) return;
    ::RemoveWindowSubclass(overlay_, RecordHandling, 8);
    handled = nullptr;
    thenMoveTo = nullptr;
    recording_ = false;
  }

  static double Interval() { return InputPacer::IntervalForRate(0); }  // the test desktop reports no refresh rate
  const std::vector<Handled>& Seen() const { return seen_; }
  // The first move's handling that drew it, and the next move heard after that; nullptr if none.
  const Handled* DrewFirst() const {
    for (const Handled& h : seen_)
      if (h.msg == WM_INPUT && h.region && LinesAt(h.region.get(), first_)) return &h;
    return nullptr;
  }
  const Handled* HeardSecond() const {
    const Handled* first = DrewFirst();
    for (const Handled* h = first ? first + 1 : seen_.data() + seen_.size(); h < seen_.data() + seen_.size(); ++h)
      if (h->msg == WM_INPUT) return h;
    return nullptr;
  }

 private:
  HWND overlay_;
  POINT first_, second_;
  std::vector<Handled> seen_;
  bool recording_ = false;
};

// What both pacing tests make of their two moves: the first drawn when it was handled, the second
// heard while the hand was not still (within kStillMs of the end of the first's drawing) and
// re-shaping nothing when it was handled. `heardSecond` is the second as it was heard.
void ExpectTheSecondMoveCloseBehindTheFirst(const RecordedMoves& moves, POINT first, const Handled*& heardSecond) {
  const Handled* drewFirst = moves.DrewFirst();
  heardSecond = moves.HeardSecond();
  ASSERT_NE(nullptr, drewFirst) << "the first move was not drawn when it was handled";
  ASSERT_NE(nullptr, heardSecond) << "the second move was not heard";
  ASSERT_LT(heardSecond->startMs - drewFirst->endMs, InputPacer::kStillMs - 0.5)
      << "the test's second move came long after the first was drawn";
  EXPECT_TRUE(LinesAt(heardSecond->region.get(), first))
      << "the move within the interval re-shaped the lines when it was handled";
}

// A move that comes close behind the last drawn one (the hand not still, within a refresh interval)
// re-shapes nothing when it is handled; once the moves pause, the overlay's own timer draws it,
// with no tick (this test's loop is not the application's, whose wake-ups would draw it sooner).
// The first move's drawing takes longer than kStillMs, as on a busy machine: the second move, sent
// once it is done, still comes close behind it.
TEST_F(LinesFollowInput, AMoveWithinTheIntervalWaitsAndIsDrawnOnceTheMovesPauseWithNoTick) {
  const POINT first{420, 260}, second{470, 300};
  auto* overlay = dynamic_cast<ScreenOverlay*>(Form1->Placement());
  ASSERT_NE(nullptr, overlay);
  const std::function<void()> draw = overlay->OnPointerMoved;
  struct Restore {
    ScreenOverlay* overlay;
    std::function<void()> handler;
    ~Restore() { overlay->OnPointerMoved = handler; }
  } restore{overlay, draw};
  bool slowed = false;
  overlay->OnPointerMoved = [&] {
    const double start = ClockMs();
    draw();
    while (!slowed && ClockMs() - start < InputPacer::kStillMs + 2) {
    }
    slowed = true;
  };
  RecordedMoves moves(Wnd(), first, second);
  ASSERT_TRUE(moves.Start());
  const bool drawn = PumpUntil([&] { return LinesAt(Wnd(), second); }, 3000);
  moves.Stop();
  ASSERT_TRUE(drawn) << "the second move was never drawn, with no tick" << ForegroundNow();
  ASSERT_TRUE(slowed);
  // The moves as handled: the first drawn at once, then the second's, then the timer that drew it.
  const Handled* heardSecond = nullptr;
  ASSERT_NO_FATAL_FAILURE(ExpectTheSecondMoveCloseBehindTheFirst(moves, first, heardSecond));
  const Handled* drewSecond = nullptr;
  for (const Handled& h : moves.Seen())
    if (!drewSecond && h.region && LinesAt(h.region.get(), second)) drewSecond = &h;
  ASSERT_NE(nullptr, drewSecond);
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), drewSecond->msg) << "the waiting move was not drawn by the pacing timer";
  // Counted from when each was handed over, as the pacing counts (a shape under load can take long).
  EXPECT_GE(drewSecond->startMs - heardSecond->startMs, InputPacer::kQuietMs - 0.5)
      << "the waiting move was drawn before the moves paused";
}

// In the application's own loop, the waiting move is drawn by the loop's wake-up once the moves
// pause, before the pacing timer (which cannot fire under 10 ms) has come at all.
TEST_F(LinesFollowInput, InTheApplicationsLoopTheWaitingMoveIsDrawnOnceTheMovesPauseBeforeTheTimer) {
  const POINT first{380, 240}, second{430, 280};
  RecordedMoves moves(Wnd(), first, second);
  // Looks at the window every millisecond from the loop, until the second place is drawn.
  struct Watch : LoopWakeUp {
    TApplication* app;
    std::function<bool()> drawn;
    double until;
    bool done = false;
    void WokenUp() override {
      if (drawn() || LoopClockMs() > until) {
        done = drawn();
        app->Terminate();
      } else {
        app->WakeAt(this, LoopClockMs() + 1);
      }
    }
  } watch;
  watch.app = app_.get();
  watch.drawn = [&] { return LinesAt(Wnd(), second); };
  ASSERT_TRUE(moves.Start());
  watch.until = ClockMs() + 3000;
  app_->WakeAt(&watch, ClockMs() + 1);
  app_->Run();
  moves.Stop();
  ASSERT_TRUE(watch.done) << "the second move was never drawn, with no tick" << ForegroundNow();
  const Handled* heardSecond = nullptr;
  ASSERT_NO_FATAL_FAILURE(ExpectTheSecondMoveCloseBehindTheFirst(moves, first, heardSecond));
  // Whether the pacing timer came before the wake-up drew the second place (it may come after it).
  for (const Handled& h : moves.Seen()) {
    if (h.msg != WM_TIMER || h.startMs < heardSecond->startMs) continue;
    EXPECT_TRUE(h.before && LinesAt(h.before.get(), second))
        << "the waiting move was drawn by the pacing timer, not the loop's wake-up";
    break;
  }
}

// Shown again while shown (its state set again), the overlay still hears the pointer: its new
// registration for raw input is not ended by the removal of the old one.
TEST_F(LinesFollowInput, ShownAgainWhileShownTheLinesStillFollowInput) {
  Form1->SetWindowState(TWindowState::wsMaximized);
  ASSERT_TRUE(::IsWindowVisible(Wnd()));
  for (const POINT to : {POINT{610, 330}, POINT{200, 540}}) {
    ASSERT_TRUE(MoveBy({to}));
    EXPECT_TRUE(PumpUntil([&] { return LinesAt(Wnd(), to); }, 3000))
        << "after the second show, no re-shape at " << to.x << "," << to.y << " after the move, with no tick"
        << ForegroundNow();
  }
}

// While the lines are off (the hotkey, or suspended for Options), moves re-shape nothing and show
// nothing; switched on, they are at the pointer at once.
TEST_F(LinesFollowInput, WhileOffMovesShapeAndShowNothing) {
  const UniqueRgn before = WindowRegion(Wnd());
  ASSERT_TRUE(before);
  Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
  ASSERT_FALSE(::IsWindowVisible(Wnd()));
  const POINT path[] = {{500, 300}, {800, 420}, {640, 700}};
  for (const POINT& to : path) {
    ASSERT_TRUE(MoveBy({to}));
    ASSERT_TRUE(HandledEveryMoveTo(to)) << "the move to " << to.x << "," << to.y << " was not handled";
  }
  const UniqueRgn after = WindowRegion(Wnd());
  ASSERT_TRUE(after);
  EXPECT_TRUE(::EqualRgn(before.get(), after.get())) << "a move re-shaped the lines while they were off";
  EXPECT_FALSE(::IsWindowVisible(Wnd())) << "a move showed the lines while they were off";
  Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
  EXPECT_TRUE(::IsWindowVisible(Wnd()) && LinesAt(Wnd(), {640, 700})) << "switched on, not at the pointer at once";
}

// The moves of this session only re-shape: the raises stay with the tick.
TEST_F(LinesFollowInput, AMoveNeverRaisesTheLines) {
  const ZMoves moves(Wnd());
  ASSERT_TRUE(MoveBy({{820, 330}}));
  ASSERT_TRUE(PumpUntil([&] { return LinesAt(Wnd(), {820, 330}); }, 3000)) << "the move was not drawn" << ForegroundNow();
  EXPECT_EQ(0u, moves.Total()) << "a move changed the overlay's place in the z-order";
}

// The first tick of a hidden overlay places the window, shapes it and shows it, once each: its own
// move over the monitors does not come back into the tick, which would raise it a second time.
TEST_F(LinesFollowInput, ATickPlacesShapesAndShowsTheLinesOnceWithoutComingBackIntoItself) {
  Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
  ASSERT_FALSE(::IsWindowVisible(Wnd()));
  Form1->tmr1->SetEnabled(false);
  // Away from the monitors, as a display change can leave it.
  ::SetWindowPos(Wnd(), nullptr, 40, 30, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  const ZMoves moves(Wnd());
  Tick();
  EXPECT_EQ(1u, moves.Total()) << "one tick raised the lines " << moves.Total() << " times";
  EXPECT_TRUE(::IsWindowVisible(Wnd()) && LinesAt(Wnd(), {300, 200}));
  EXPECT_EQ(0, WindowRect(Wnd()).left);
}

// The overlay is gone with every property it was given before the system's last message to it.
TEST_F(LinesFollowInput, TheWindowsPropertiesAreGoneBeforeItsLastMessage) {
  static HWND overlay = nullptr;
  static HANDLE atLastMessage = nullptr;
  static bool lastMessageSeen = false;
  overlay = Wnd();
  const HHOOK hook = ::SetWindowsHookExW(
      WH_CALLWNDPROC,
      [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
        if (code == HC_ACTION && m->hwnd == overlay && m->message == WM_NCDESTROY) {
          lastMessageSeen = true;
          atLastMessage = ::GetPropW(m->hwnd, ScreenOverlay::kNonRudeProperty);
        }
        return ::CallNextHookEx(nullptr, code, wp, lp);
      },
      nullptr, ::GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  app_.reset();
  Form1 = nullptr;
  ::UnhookWindowsHookEx(hook);
  ASSERT_TRUE(lastMessageSeen) << "the overlay was never destroyed";
  EXPECT_EQ(nullptr, atLastMessage) << "NonRudeHWND was still on the window at WM_NCDESTROY";
}

// ---------------------------------------------------------------------------------------------
// Raises over another program's always-on-top window, heard from the foreground's changes.

// Notepad, another program, made always on top over the middle of the screen.
class OtherProgramsTopmostWindow {
 public:
  OtherProgramsTopmostWindow() {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    wchar_t command[] = L"notepad.exe";
    if (!::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return;
    ::WaitForInputIdle(pi_.hProcess, 20000);
    PumpUntil([&] {
      window_ = nullptr;
      ::EnumWindows(
          [](HWND w, LPARAM self) -> BOOL {
            auto* me = reinterpret_cast<OtherProgramsTopmostWindow*>(self);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(w, &pid);
            if (pid != me->pi_.dwProcessId || !::IsWindowVisible(w)) return TRUE;
            me->window_ = w;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(this));
      return window_ != nullptr;
    }, 20000);
    if (window_) ::SetWindowPos(window_, HWND_TOPMOST, 200, 150, 600, 400, SWP_NOACTIVATE);
  }
  ~OtherProgramsTopmostWindow() {
    if (!pi_.hProcess) return;
    ::TerminateProcess(pi_.hProcess, 0);
    ::WaitForSingleObject(pi_.hProcess, 5000);
    ::CloseHandle(pi_.hThread);
    ::CloseHandle(pi_.hProcess);
  }
  OtherProgramsTopmostWindow(const OtherProgramsTopmostWindow&) = delete;
  OtherProgramsTopmostWindow& operator=(const OtherProgramsTopmostWindow&) = delete;
  HWND Handle() const { return window_; }

 private:
  PROCESS_INFORMATION pi_{};
  HWND window_ = nullptr;
};

// Whether `window` lies above `other` in the z-order.
bool Above(HWND window, HWND other) {
  for (HWND w = ::GetWindow(other, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV))
    if (w == window) return true;
  return false;
}

// With nothing above the lines, a change of the foreground window never takes them out of the
// topmost band: between a step out and the step back in, every topmost window (the taskbar, a video
// player) would be over them, and the compositor can show that frame.
TEST_F(LinesFollowInput, WithNothingAboveThemAForegroundChangeKeepsTheLinesInTheTopmostBand) {
  const HWND user = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, user);
  const ZMoves moves(Wnd());
  ASSERT_TRUE(MakeForeground(user)) << "the window did not become the foreground window";
  ASSERT_TRUE(PumpUntil([&] { return moves.Total() > 0; }, 3000)) << "the announced change raised nothing";
  for (int i = 0; i < 12; ++i) Tick();
  EXPECT_EQ(0, moves.Count(HWND_NOTOPMOST)) << "the lines left the topmost band " << moves.Count(HWND_NOTOPMOST)
                                            << " times, with nothing above them";
  EXPECT_TRUE(::GetWindowLongPtrW(Wnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  ::DestroyWindow(user);
}

// Another program's always-on-top window made the foreground is put over the lines; announced as
// Windows announces it, the lines are back over it at once, with no tick.
TEST_F(LinesFollowInput, AfterAnAnnouncedForegroundChangeTheLinesAreOverAnAlwaysOnTopWindowBeforeTheNextTick) {
  const OtherProgramsTopmostWindow player;
  ASSERT_NE(nullptr, player.Handle()) << "notepad did not start";
  const ZMoves moves(Wnd());
  ASSERT_TRUE(MakeForeground(player.Handle())) << "notepad did not become the foreground window";
  EXPECT_TRUE(PumpUntil([&] { return moves.Count(HWND_TOPMOST) > 0; }, 3000))
      << "the announced change did not bring the lines back into the top of the topmost band";
  EXPECT_TRUE(Above(Wnd(), player.Handle())) << "the lines are under the always-on-top window";
  EXPECT_LE(moves.Count(HWND_NOTOPMOST), 1) << "left the topmost band more than once for one change";
}

// Another program's always-on-top window that comes back above the lines at every raise (one that
// raises itself all the time, or sits in a band above theirs) is restacked over a few times in a
// row, and then left: the restack does not run at every tick for good.
TEST_F(LinesFollowInput, AnAlwaysOnTopWindowThatStaysAboveTheLinesIsRestackedOverOnlyAFewTimesInARow) {
  const OtherProgramsTopmostWindow player;
  ASSERT_NE(nullptr, player.Handle()) << "notepad did not start";
  for (int i = 0; i < 12; ++i) Tick();  // the raises that follow a change of the foreground are spent
  const ZMoves moves(Wnd());
  constexpr int kRaises = 30;
  for (int i = 0; i < kRaises; ++i) {
    ::SetWindowPos(player.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(Above(player.Handle(), Wnd())) << "notepad is not above the lines before raise " << i;
    Tick();
  }
  EXPECT_GE(moves.Count(HWND_TOPMOST), 1) << "the window above the lines was never restacked over";
  EXPECT_LE(moves.Count(HWND_TOPMOST), 8) << "restacked over a window that stays above at " << moves.Count(HWND_TOPMOST)
                                          << " of " << kRaises << " raises in a row";
}

}  // namespace
