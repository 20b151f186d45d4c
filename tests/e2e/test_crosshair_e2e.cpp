// Trevelyx.exe in the Wine desktop: the crosshair follows the real pointer on the real screen.
#include <gtest/gtest.h>

#include "builds.h"
#include "harness.h"

using namespace e2e;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);

// With each build: the parameter names it.
class TheCrosshair : public testing::TestWithParam<std::string> {};

// A window of someone else's under the lines (this test program's own), counting the left-button
// presses that reach it.
class ClickCounter {
 public:
  explicit ClickCounter(const RECT& r) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"ClickCounter";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowExW(0, wc.lpszClassName, L"Click counter", WS_POPUP | WS_VISIBLE, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, this);
    Pump(100);
  }
  ~ClickCounter() { ::DestroyWindow(window_); }
  ClickCounter(const ClickCounter&) = delete;
  ClickCounter& operator=(const ClickCounter&) = delete;

  bool Made() const { return window_ != nullptr; }
  int Presses() const { return presses_; }
  // Handles this thread's messages until `n` presses have arrived in all, or `ms` have passed.
  bool WaitForPresses(int n, DWORD ms) {
    return WaitUntil([&] {
      Pump(0);
      return presses_ >= n;
    }, ms, 5);
  }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
      ::SetWindowLongPtrW(w, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<ClickCounter*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    if (msg == WM_LBUTTONDOWN && self) ++self->presses_;
    // What is counted is where the clicks land, not what they activate: Wine's X11 desktop lifts a
    // window that is clicked again and again above topmost ones, where Windows never does.
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return ::DefWindowProcW(w, msg, wp, lp);
  }

  HWND window_ = nullptr;
  int presses_ = 0;
};

}  // namespace

TEST_P(TheCrosshair, FollowsThePointerWithinASecond) {
  E2E_SKIP_UNLESS_IT_RUNS(GetParam());
  MovePointer(400, 300);
  Process app(ExePath(GetParam()));
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  const struct {
    int x, y;
  } kStops[] = {{400, 300}, {123, 77}, {1000, 650}, {3, 5}, {1276, 700}};
  for (const auto& p : kStops) {
    SCOPED_TRACE(testing::Message() << "pointer at " << p.x << "," << p.y);
    MovePointer(p.x, p.y);
    bool seen = WaitUntil([&] { return bool(LinesAt(Shot::Take(), {p.x, p.y})); }, 1000);
    const Shot shot = Shot::Take();
    if (!seen) shot.Save(L"crosshair-missing");
    EXPECT_TRUE(LinesAt(shot, {p.x, p.y}));
  }
  // One pixel thick: the neighbours of the lines far from the pointer are not blue.
  const Shot shot = Shot::Take();
  shot.Save(L"crosshair");
  int columnPixels = 0;
  for (int y = 0; y < shot.Height(); ++y) columnPixels += shot.At(1276, y) == kBlue;
  EXPECT_GE(columnPixels, shot.Height() - 3 - 1);  // all but the hole and the crossing
  for (int y = 0; y < shot.Height(); y += 37) EXPECT_NE(kBlue, shot.At(1275, y)) << y;
}

// The lines trail the pointer by up to a tick (25 ms here, about 31 ms on Windows' clock). Right after
// a move along a line, the pointer sits on the line drawn for where it was, and the hole around the
// hot spot is still back there: a click must reach the window under the line all the same. Each
// click here comes in the same input event as the move, before any tick can follow it.
TEST_P(TheCrosshair, NeverTakesAClickMeantForTheWindowUnderIt) {
  E2E_SKIP_UNLESS_IT_RUNS(GetParam());
  ClickCounter under(RECT{100, 100, 1100, 700});
  ASSERT_TRUE(under.Made());
  MovePointer(300, 400);
  Process app(ExePath(GetParam()));
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  const struct {
    const char* along;
    POINT a, b;
  } kMoves[] = {{"the horizontal line", {300, 400}, {800, 400}}, {"the vertical line", {600, 200}, {600, 650}}};
  constexpr int kClicks = 20;
  for (const auto& m : kMoves) {
    SCOPED_TRACE(m.along);
    MovePointer(m.a.x, m.a.y);
    ASSERT_TRUE(WaitUntil([&] { return LinesShownAround(m.a); }, 2000)) << "no lines at the pointer";
    const int before = under.Presses();
    int lost = 0;
    for (int i = 0; i < kClicks; ++i) {
      const POINT to = i % 2 ? m.a : m.b;
      const POINT from = i % 2 ? m.b : m.a;
      // The lines are through `from`, so `to` is on one of them.
      if (!WaitUntil([&] { return LinesShownAround(from); }, 2000)) {
        Shot::Take().Save(L"click-no-lines");
        FAIL() << "click " << i << ": no lines to click on";
      }
      MouseAt(to, MOUSEEVENTF_LEFTDOWN);
      MouseAt(to, MOUSEEVENTF_LEFTUP);
      if (!under.WaitForPresses(before + i + 1 - lost, 500)) ++lost;
      MovePointer(to.x, to.y);  // the display's pointer too, or Wine may read the old place back
    }
    EXPECT_EQ(0, lost) << lost << " of " << kClicks << " clicks right after a move along the line did not arrive";
    EXPECT_EQ(before + kClicks, under.Presses());
  }
  // The lines still follow the pointer.
  EXPECT_TRUE(WaitUntil([&] { return LinesShownAround(kMoves[1].a); }, 2000))
      << LinesAt(Shot::Take(), kMoves[1].a).message();
}

E2E_WITH_EACH_BUILD(TheCrosshair);

TEST(CrosshairOnScreen, HasNoTaskbarButtonAfterTheFirstTick) {
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  MovePointer(640, 400);
  ASSERT_TRUE(WaitUntil([] { return LinesShownAround({640, 400}); }, 2000))
      << "no lines at the pointer at 640,400";
  // The application window carries the only possible taskbar button; the first tick hides it. (The
  // lines at the pointer do not say a tick has run: pointer input moves them too.)
  HWND appWindow = FindWindowOf(app.Id(), [](HWND w) { return TextOf(w) == L"Trevelyx 1.0"; });
  ASSERT_NE(nullptr, appWindow);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(appWindow); }, 3000))
      << "the application window, and with it a taskbar button, stayed after the first tick";
  // And on screen the taskbar between the Start button and the notification area is empty,
  // apart from the crosshair's own column.
  const Shot shot = Shot::Take();
  const COLORREF bar = shot.At(100, 795);
  for (LONG x = 60; x < TrayIconsRect().left; x += 3) {
    if (x == 640) continue;
    EXPECT_EQ(bar, shot.At(x, 790)) << "taskbar at x " << x;
  }
}

// Killed (a crash, or "End Process"), the program has no say: the system takes its windows and its
// hotkey, and the shell drops its tray icon (Windows once the pointer passes over it, Wine at once,
// with its window), whatever the program does. What the program answers for is that nothing of it
// outlives the process to spoil the next start (a mark of running left in a file, the registry or a
// global atom would): started again at once, it comes up as the first time, with no error box, the
// lines at the pointer, Shift+BackSpace its own and a tray icon whose "Exit" ends it with
// everything given back.
TEST(CrosshairOnScreen, StartedAgainAfterAKillItComesUpAsTheFirstTime) {
  {
    Process killed(TrevelyxPath());
    ASSERT_TRUE(killed.WaitUntilReady()) << "Trevelyx did not start up";
    MovePointer(200, 200);
    ASSERT_TRUE(WaitUntil([] { return LinesShownAround({200, 200}); }, 2000))
        << "no lines at the pointer at 200,200";
    killed.Kill();
    ASSERT_TRUE(killed.WaitForExit(3000));
  }
  Process again(TrevelyxPath());
  ASSERT_TRUE(again.WaitUntilReady()) << "Trevelyx did not start up again";
  MovePointer(300, 250);
  EXPECT_TRUE(WaitUntil([] { return LinesShownAround({300, 250}); }, 3000))
      << "no lines at the pointer at 300,250";
  ASSERT_TRUE(again.Running());
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil([] { return LinesGoneAround({300, 250}); }, 1000)) << "Shift+BackSpace is its own";
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil([] { return LinesShownAround({300, 250}); }, 1000))
      << "the second Shift+BackSpace did not bring the lines back";
  // The hotkey working says the start is over (an error box would have come while it was being
  // registered): none came.
  EXPECT_EQ(nullptr, FindWindowOf(again.Id(), [](HWND w) {
    return ::IsWindowVisible(w) && TextOf(w) == L"Application Error";
  })) << "an error box came up at the start after the kill";

  // Where the shell still shows the killed one's icon, the pointer passing over it drops it.
  POINT icon{};
  ASSERT_TRUE(TrayIconPoint(&icon));
  const RECT icons = TrayIconsRect();
  for (LONG x = icons.left; x < icons.right; x += 8) MovePointer(x, icon.y);
  MovePointer(300, 250);
  ASSERT_NE(nullptr, OpenTrayMenu()) << "the icon of the program started again";
  ChooseMenuItem(3);  // "Exit"
  ASSERT_TRUE(again.WaitForExit(5000));
  EXPECT_EQ(0u, again.ExitCode());
  MovePointer(300, 250);
  EXPECT_TRUE(WaitUntil([] { return TrayIconPixels() == 0; }, 2000)) << "no icon of either left in the tray";
}
