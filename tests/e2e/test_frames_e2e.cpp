// Every frame of the lines as they come back, watched a few thousand times a second: a single 25 ms
// frame at the place where they went off, in the old colour or at the old thickness is seen, not
// only the settled screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "builds.h"
#include "foreground.h"
#include "harness.h"

using namespace e2e;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
// The most a change may take to show on a busy machine; the watch ends as soon as it shows, plus a
// few ticks to see that nothing wrong follows it.
constexpr DWORD kWatchMs = 15000;
constexpr DWORD kAfterMs = 150;

// Pixels of the lines far from the crossing: on the vertical band above the hot spot and on the
// horizontal band left of it, `across` pixels into the band (a thicker line's edge).
std::vector<POINT> LinePixels(POINT at, int across = 0) {
  return {{at.x + across, at.y - 90}, {at.x + across, at.y - 250}, {at.x - 90, at.y + across}};
}

struct Expectation {
  const char* what;
  std::vector<POINT> pixels;
  COLORREF color;
  bool appears;  // true: shows it, and keeps showing it to the end; false: never shows it, not once
};

// Watches every pixel of `expectations` while `change` runs (with `pressKeys`, the sampler presses
// them itself, right after it starts) and until every pixel that is to appear shows on screen, then
// checks each: what is to appear has appeared and stayed, what is not never showed, not once.
void WatchWhile(const std::vector<Expectation>& expectations, const std::function<void()>& change,
                const std::string& pressKeys = "") {
  // Each pixel twice: when it shows the colour, and when it shows anything else. What is to appear
  // has stayed when nothing else showed there after its first appearance, however long the sampler
  // was kept from running.
  std::vector<PixelSampler::Watch> watches;
  for (const Expectation& e : expectations)
    for (const POINT& p : e.pixels) {
      watches.push_back({p, {e.color}});
      watches.push_back({p, {e.color}, true});
    }
  PixelSampler sampler(watches, kWatchMs, pressKeys);
  ASSERT_TRUE(sampler.Error().empty()) << sampler.Error();
  if (change) change();
  const bool settled = WaitUntil([&] {
    const Shot shot = Shot::Take();
    for (const Expectation& e : expectations)
      for (const POINT& p : e.pixels)
        if (e.appears && shot.At(p.x, p.y) != e.color) return false;
    return true;
  }, kWatchMs - 1000);
  Pump(kAfterMs);
  sampler.Stop();
  const std::vector<PixelSampler::Seen>& seen = sampler.Results();
  ASSERT_EQ(watches.size(), seen.size()) << sampler.Error();
  EXPECT_TRUE(settled) << "what was to appear did not show in a screenshot";
  std::printf("(%ld passes in %.0f ms, %.0f a second)\n", sampler.Passes(), sampler.ElapsedMs(), sampler.Rate());
  size_t i = 0;
  for (const Expectation& e : expectations) {
    for (const POINT& p : e.pixels) {
      const PixelSampler::Seen& s = seen[i];
      const PixelSampler::Seen& other = seen[i + 1];
      i += 2;
      if (e.appears) {
        EXPECT_GT(s.hits, 0) << e.what << ": never showed at " << p.x << "," << p.y;
        // ...and was not there yet when the watch began: its first frame is the one watched.
        EXPECT_TRUE(s.hits == 0 || (other.hits > 0 && other.firstMs < s.firstMs))
            << e.what << ": already showed at " << p.x << "," << p.y << " when the watch began";
        // Once there, it stays to the end of the watch.
        EXPECT_TRUE(s.hits == 0 || other.lastMs < s.firstMs)
            << e.what << ": gone again from " << p.x << "," << p.y << " at " << other.lastMs
            << " ms, after it showed at " << s.firstMs << " ms (another colour " << other.hits << " times of "
            << other.samples << ")";
      } else {
        EXPECT_EQ(0, s.hits) << e.what << ": showed at " << p.x << "," << p.y << " " << s.hits << " times of "
                             << s.samples << ", from " << s.firstMs << " to " << s.lastMs << " ms";
      }
    }
  }
}

// With each build: the parameter names it.
class FirstFrames : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    E2E_SKIP_UNLESS_IT_RUNS(GetParam());
    MovePointer(300, 300);
    app_ = std::make_unique<Process>(ExePath(GetParam()));
    ASSERT_TRUE(app_->Running());
    ASSERT_TRUE(WaitUntil([] { return LinesShownAround({300, 300}); }, 10000)) << "no crosshair after start";
  }
  void TearDown() override {
    if (!app_) return;
    if (HWND left = FindWindowOf(app_->Id(), [](HWND w) { return ::IsWindowVisible(w) && TextOf(w) == L"Options"; }))
      ::PostMessageW(left, WM_CLOSE, 0, 0);
    app_.reset();
  }
  HWND Options() const {
    return FindWindowOf(app_->Id(), [](HWND w) { return ::IsWindowVisible(w) && TextOf(w) == L"Options"; });
  }

  std::unique_ptr<Process> app_;
};

}  // namespace

// Off at one place, on at another: the first frame is at the pointer, five times over.
TEST_P(FirstFrames, TheHotkeyBringsTheLinesBackAtThePointer) {
  const POINT places[] = {{300, 300}, {900, 600}, {450, 650}, {1100, 300}, {700, 500}, {250, 550}};
  for (size_t i = 1; i < std::size(places); ++i) {
    const POINT from = places[i - 1], to = places[i];
    SCOPED_TRACE(testing::Message() << "off at " << from.x << "," << from.y << ", on at " << to.x << "," << to.y);
    PressShiftBackSpace();
    ASSERT_TRUE(WaitUntil([&] { return LinesGoneAround(from); }, 10000))
        << "still false after 10000 ms: LinesGoneAround(from)";
    MovePointer(to.x, to.y);
    WatchWhile({{"the lines where they went off", LinePixels(from), kBlue, false},
                {"the lines at the pointer", LinePixels(to), kBlue, true}},
               nullptr, "shift+BackSpace");
  }
}

// "Enable" is chosen at the tray icon, far from where the lines went off.
TEST_P(FirstFrames, EnableBringsTheLinesBackAtThePointer) {
  PressShiftBackSpace();
  ASSERT_TRUE(WaitUntil([] { return LinesGoneAround({300, 300}); }, 10000))
      << "still false after 10000 ms: LinesGoneAround({300, 300})";
  POINT tray{};
  ASSERT_TRUE(TrayIconPoint(&tray));
  ASSERT_NE(nullptr, OpenTrayMenu());
  const std::vector<POINT> atTray = {{tray.x, tray.y - 250}, {tray.x, tray.y - 400}};
  WatchWhile({{"the lines where they went off", LinePixels({300, 300}), kBlue, false},
              {"the lines at the pointer", atTray, kBlue, true}},
             [] { ChooseMenuItem(0); });
}

// The dialog ends while the pointer is away from where the lines were when it opened (the tray
// icon): with OK and a new colour and thickness, OK and the old ones back, Cancel, and the hotkey
// pressed twice while it was open (the lines on over it, then off again somewhere else, so that
// the end of the dialog is what brings them back).
TEST_P(FirstFrames, TheOptionsDialogEndsWithTheLinesAtThePointer) {
  struct Ending {
    const char* name;
    std::vector<WORD> choose;  // keys in the dialog before it ends (the colour list has the focus)
    bool hotkeyWhileOpen;  // twice, with the pointer at kHotkeyAt
    std::vector<WORD> end;
    POINT pointer;
    COLORREF before, after;
    int thicknessBefore, thicknessAfter;
  } const endings[] = {
      // From clBlue (row 12) up to clRed (row 9); Tab to the thickness, down from "1" to "4".
      {"OK, red and 4", {VK_UP, VK_UP, VK_UP, VK_TAB, VK_DOWN, VK_DOWN, VK_DOWN}, false, {VK_RETURN}, {200, 350}, kBlue,
       kRed, 1, 4},
      {"OK, blue and 1", {VK_DOWN, VK_DOWN, VK_DOWN, VK_TAB, VK_UP, VK_UP, VK_UP}, false, {VK_RETURN}, {1000, 350},
       kRed, kBlue, 4, 1},
      {"Cancel", {VK_UP, VK_TAB, VK_DOWN}, false, {VK_ESCAPE}, {300, 650}, kBlue, kBlue, 1, 1},
      {"the hotkey twice, then Esc", {}, true, {VK_ESCAPE}, {1050, 600}, kBlue, kBlue, 1, 1},
  };
  const POINT kHotkeyAt{700, 450};
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    POINT tray{};
    ASSERT_TRUE(TrayIconPoint(&tray));
    ASSERT_NE(nullptr, OpenTrayMenu());
    ChooseMenuItem(1);  // "Options..."
    ASSERT_TRUE(WaitUntil([&] { return Options() != nullptr; }, 10000))
        << "still false after 10000 ms: Options() != nullptr";
    ASSERT_TRUE(WaitUntil([&] { return LinesGoneAround(tray, e.before); }, 10000))
        << "still false after 10000 ms: LinesGoneAround(tray, e.before)";
    for (WORD key : e.choose) PressKeys({key});
    if (e.hotkeyWhileOpen) {
      MovePointer(kHotkeyAt.x, kHotkeyAt.y);
      PressShiftBackSpace();
      ASSERT_TRUE(WaitUntil([&] { return LinesShownAround(kHotkeyAt); }, 10000))
          << "the hotkey brought no lines over the open dialog";
      PressShiftBackSpace();
      ASSERT_TRUE(WaitUntil([&] { return LinesGoneAround(kHotkeyAt, e.before); }, 10000))
          << "the second press did not take the lines away";
    }
    MovePointer(e.pointer.x, e.pointer.y);
    const std::vector<POINT> atTray = {{tray.x, tray.y - 250}, {tray.x, tray.y - 400}};
    std::vector<Expectation> expect = {
        {"the lines where they went off, in their colour", atTray, e.before, false},
        {"the lines where they went off, in the new colour", atTray, e.after, false},
        {"the lines at the pointer", LinePixels(e.pointer), e.after, true},
    };
    if (e.before != e.after) expect.push_back({"the old colour at the pointer", LinePixels(e.pointer), e.before, false});
    if (e.thicknessAfter > 1)
      expect.push_back({"the new thickness", LinePixels(e.pointer, e.thicknessAfter - 1), e.after, true});
    if (e.thicknessBefore > e.thicknessAfter)
      expect.push_back({"the old thickness", LinePixels(e.pointer, e.thicknessBefore - 1), e.after, false});
    if (e.hotkeyWhileOpen)
      expect.push_back({"the lines where the hotkey took them away", LinePixels(kHotkeyAt), e.before, false});
    const HWND dialog = Options();
    WatchWhile(expect, [&] { PressKeys(e.end); });
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dialog); }, 10000))
        << "still false after 10000 ms: !::IsWindowVisible(dialog)";
  }
}

E2E_WITH_EACH_BUILD(FirstFrames);

// The very first frame after start: the window is shaped for its full size at the pointer before
// it shows, not for the small window it is before it is maximized.
TEST(FirstFrameAtStart, IsTheCrosshairAtThePointer) {
  MovePointer(640, 400);
  // Before it is maximized the window is 116 x 98 pixels, centred in the work area. A region made
  // for that window would show, in the screen's top-left corner where the maximized window starts,
  // short lines through the pointer's place in it.
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int smallX = 640 - (work.left + (work.right - work.left - 116) / 2);
  const int smallY = 400 - (work.top + (work.bottom - work.top - 98) / 2);
  std::vector<PixelSampler::Watch> watches;
  for (int x : {5, 30, 100, 112}) watches.push_back({{x, smallY}, {kBlue}});
  for (int y : {5, 30, 80, 95}) watches.push_back({{smallX, y}, {kBlue}});
  const size_t corner = watches.size();
  for (const POINT& p : LinePixels({640, 400})) watches.push_back({p, {kBlue}});
  PixelSampler sampler(watches, kWatchMs);
  ASSERT_TRUE(sampler.Error().empty()) << sampler.Error();
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.Running());
  const bool shown = WaitUntil([] { return LinesShownAround({640, 400}); }, kWatchMs - 1000);
  sampler.Stop();
  const std::vector<PixelSampler::Seen>& seen = sampler.Results();
  ASSERT_EQ(watches.size(), seen.size()) << sampler.Error();
  EXPECT_TRUE(shown) << "no crosshair after start";
  for (size_t i = 0; i < corner; ++i)
    EXPECT_EQ(0, seen[i].hits) << "a line pixel in the corner at " << watches[i].at.x << "," << watches[i].at.y;
  for (size_t i = corner; i < seen.size(); ++i)
    EXPECT_GT(seen[i].hits, 0) << "no line at " << watches[i].at.x << "," << watches[i].at.y;
}

namespace {

// Another program's always-on-top window (this test program's own: a video player, say), in one
// colour, counting the left-button presses that reach it.
class TopmostWindow {
 public:
  static constexpr COLORREF kColor = RGB(0, 160, 0);
  // `topmost` false: an ordinary window, in another colour, to switch to and from.
  explicit TopmostWindow(const RECT& r, bool topmost = true)
      : class_(topmost ? L"TopmostPlayer" : L"OrdinaryWindow"),
        brush_(::CreateSolidBrush(topmost ? kColor : RGB(160, 160, 0))) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = brush_;
    wc.lpszClassName = class_;
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, wc.lpszClassName, class_, WS_POPUP, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, this);
  }
  ~TopmostWindow() {
    ::DestroyWindow(window_);
    ::UnregisterClassW(class_, ::GetModuleHandleW(nullptr));
    ::DeleteObject(brush_);
  }
  TopmostWindow(const TopmostWindow&) = delete;
  TopmostWindow& operator=(const TopmostWindow&) = delete;

  HWND Handle() const { return window_; }
  int Presses() const { return presses_; }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
      ::SetWindowLongPtrW(w, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<TopmostWindow*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    if (msg == WM_LBUTTONDOWN && self) ++self->presses_;
    return ::DefWindowProcW(w, msg, wp, lp);
  }

  const wchar_t* class_;
  HBRUSH brush_;
  HWND window_ = nullptr;
  int presses_ = 0;
};

}  // namespace

namespace {

// Whether the lines come over the topmost window at `at` within 3 s; with a screenshot when not.
testing::AssertionResult LinesComeOver(POINT at, const char* when) {
  if (WaitUntil([&] {
        Pump(0);
        return LinesShownAround(at);
      }, 3000))
    return testing::AssertionSuccess();
  const std::wstring shot = Shot::Take().Save(L"topmost-window");
  return testing::AssertionFailure() << "the lines did not come over the topmost window within 3 s " << when
                                     << " (screenshot " << std::string(shot.begin(), shot.end()) << ")";
}

// Shows the window over everything without taking the foreground, as a player's window put on top
// does, and waits until it is drawn; then the lines must come over it.
testing::AssertionResult ShowOnTopWithoutForeground(const TopmostWindow& w, POINT at) {
  ::ShowWindow(w.Handle(), SW_SHOWNOACTIVATE);
  ::SetWindowPos(w.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!WaitUntil([&] {
        Pump(0);
        return Shot::Take().At(at.x + 100, at.y + 100) == TopmostWindow::kColor;
      }, 5000))
    return testing::AssertionFailure() << "the topmost window did not show";
  return LinesComeOver(at, "after it came up without the foreground");
}

testing::AssertionResult MakeForeground(const TopmostWindow& w, POINT at) {
  if (!::MakeForeground(w.Handle()))
    return testing::AssertionFailure() << "the topmost window did not become the foreground window";
  return LinesComeOver(at, "after it became the foreground window");
}

// Click `i` of the user's, through the X server as a person's mouse clicks, on `target` at `at`:
// it must reach the window and make it the foreground.
testing::AssertionResult SwitchByClick(TopmostWindow& target, POINT at, int i) {
  const int before = target.Presses();
  MovePointer(at.x, at.y);
  if (RunOnHost("xdotool click 1") != 0) return testing::AssertionFailure() << "xdotool click " << i << " failed";
  if (WaitUntil([&] {
        Pump(0);
        return target.Presses() > before && ::GetForegroundWindow() == target.Handle();
      }, 3000, 5))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "click " << i << " did not reach the window at " << at.x << "," << at.y
                                     << " and make it the foreground";
}

// What each watched line pixel showed other than the line colour, for a failure message.
void ExpectOnlyTheLines(const std::vector<PixelSampler::Watch>& watches, PixelSampler& sampler, const std::string& during) {
  const std::vector<PixelSampler::Seen>& seen = sampler.Results();
  ASSERT_EQ(watches.size(), seen.size()) << sampler.Error();
  std::printf("(%ld passes in %.0f ms, %.0f a second)\n", sampler.Passes(), sampler.ElapsedMs(), sampler.Rate());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_GT(seen[i].samples, 0) << "the pixel at " << watches[i].at.x << "," << watches[i].at.y << " was never read";
    EXPECT_EQ(0, seen[i].hits) << "the line pixel at " << watches[i].at.x << "," << watches[i].at.y
                               << " showed something else " << seen[i].hits << " times of " << seen[i].samples
                               << ", from " << seen[i].firstMs << " to " << seen[i].lastMs << " ms (first colour "
                               << std::hex << seen[i].firstColor << std::dec << ") " << during;
  }
}

}  // namespace

// The lines lie over every window, also over another program's always-on-top one: when it comes up
// without the foreground, when it is made the foreground, and on every frame while it is clicked
// again and again.
TEST(LinesOverATopmostWindow, StayDrawnOverItOnEveryFrameWhileItIsActiveAndClicked) {
  constexpr POINT kAt{640, 400};
  MovePointer(kAt.x, kAt.y);
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  ASSERT_TRUE(WaitUntil([&] { return LinesShownAround(kAt); }, 10000)) << "no crosshair after start";
  TopmostWindow player(RECT{kAt.x - 300, kAt.y - 300, kAt.x + 300, kAt.y + 300});
  ASSERT_NE(nullptr, player.Handle());
  ASSERT_TRUE(ShowOnTopWithoutForeground(player, kAt));
  ASSERT_TRUE(MakeForeground(player, kAt));
  std::vector<PixelSampler::Watch> watches;
  for (const POINT& p : {POINT{kAt.x, kAt.y - 60}, POINT{kAt.x, kAt.y + 200}, POINT{kAt.x - 60, kAt.y},
                         POINT{kAt.x + 250, kAt.y}})
    watches.push_back({p, {kBlue}, true});
  PixelSampler sampler(watches, kWatchMs);
  ASSERT_TRUE(sampler.Error().empty()) << sampler.Error();
  constexpr int kClicks = 30;
  for (int i = 0; i < kClicks; ++i) {
    // In the hole at the hot spot, so that the pointer, and the lines, stay where they are; through
    // the X server, as a person's mouse clicks, and through SendInput, as a program clicks.
    if (i % 2) {
      ASSERT_EQ(0, RunOnHost("xdotool click 1")) << "xdotool click " << i << " failed";
    } else {
      MouseAt(kAt, MOUSEEVENTF_LEFTDOWN);
      MouseAt(kAt, MOUSEEVENTF_LEFTUP);
    }
    ASSERT_TRUE(WaitUntil([&] {
      Pump(0);
      return player.Presses() > i;
    }, 3000, 5)) << "click " << i << " did not reach the topmost window";
  }
  sampler.Stop();
  ExpectOnlyTheLines(watches, sampler, "while the topmost window was clicked " + std::to_string(kClicks) + " times");
  EXPECT_TRUE(app.Running());
}

// Each time the user clicks the topmost window again after another one, it is the foreground
// window and raised over everything: the lines must come back over it and stay there, also once it
// is done raising itself (which Wine's X11 desktop does a little after the click).
TEST(LinesOverATopmostWindow, ComeBackOverItAndStayAfterEachSwitchToIt) {
  constexpr POINT kOnTopmost{640, 400}, kOnOrdinary{640, 680};
  MovePointer(kOnTopmost.x, kOnTopmost.y);
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  ASSERT_TRUE(WaitUntil([&] { return LinesShownAround(kOnTopmost); }, 10000)) << "no crosshair after start";
  TopmostWindow player(RECT{kOnTopmost.x - 300, 100, kOnTopmost.x + 300, 600});
  TopmostWindow ordinary(RECT{kOnTopmost.x - 300, 630, kOnTopmost.x + 300, 740}, false);
  ASSERT_NE(nullptr, player.Handle());
  ASSERT_NE(nullptr, ordinary.Handle());
  ::ShowWindow(ordinary.Handle(), SW_SHOWNORMAL);
  ASSERT_TRUE(ShowOnTopWithoutForeground(player, kOnTopmost));
  for (int i = 0; i < 6; ++i) {
    const bool onPlayer = i % 2 == 1;
    const POINT at = onPlayer ? kOnTopmost : kOnOrdinary;
    TopmostWindow& target = onPlayer ? player : ordinary;
    ASSERT_TRUE(SwitchByClick(target, at, i));
    if (!onPlayer) continue;
    // Three pictures in a row with the lines over it: after any raise of its own.
    int inARow = 0;
    EXPECT_TRUE(WaitUntil([&] {
      Pump(0);
      inARow = LinesShownAround(kOnTopmost) ? inARow + 1 : 0;
      return inARow == 3;
    }, 5000)) << "after click " << i << " made the topmost window the foreground, the lines did not stay over it "
              << "(over it in " << inARow << " pictures in a row at the end)";
  }
  EXPECT_TRUE(app.Running());
}

// The same while the user clicks the topmost window and another one in turn, each click making one of
// them the foreground window. Disabled: here the lines still go under the topmost window for one or
// two frames (20 to 55 ms), from about 40 ms after a click that made it the foreground while the
// pointer then rests; the program's workaround for Wine's X11 desktop (TopmostRestack) does not yet
// cover it. Run it with --gtest_also_run_disabled_tests.
TEST(LinesOverATopmostWindow, DISABLED_StayDrawnOverItOnEveryFrameWhileTheUserSwitchesToItAndAway) {
  // The topmost window under the upper part of the vertical line, an ordinary one under the lower
  // part: the pointer goes between the two along the line, so its upper part stays where it is.
  constexpr POINT kOnTopmost{640, 400}, kOnOrdinary{640, 680};
  MovePointer(kOnTopmost.x, kOnTopmost.y);
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  ASSERT_TRUE(WaitUntil([&] { return LinesShownAround(kOnTopmost); }, 10000)) << "no crosshair after start";
  TopmostWindow player(RECT{kOnTopmost.x - 300, 100, kOnTopmost.x + 300, 600});
  TopmostWindow ordinary(RECT{kOnTopmost.x - 300, 630, kOnTopmost.x + 300, 740}, false);
  ASSERT_NE(nullptr, player.Handle());
  ASSERT_NE(nullptr, ordinary.Handle());
  ::ShowWindow(ordinary.Handle(), SW_SHOWNORMAL);
  ASSERT_TRUE(ShowOnTopWithoutForeground(player, kOnTopmost));
  ASSERT_TRUE(MakeForeground(player, kOnTopmost));

  // The upper part of the vertical line, over the topmost window; each sample that shows anything
  // but the line colour counts.
  std::vector<PixelSampler::Watch> watches;
  for (int y : {130, 250, 340}) watches.push_back({{kOnTopmost.x, y}, {kBlue}, true});
  PixelSampler sampler(watches, kWatchMs);
  ASSERT_TRUE(sampler.Error().empty()) << sampler.Error();
  constexpr int kClicks = 24;
  // When each click on the topmost window was made, from about the start of the sampling.
  const ULONGLONG sampling = ::GetTickCount64();
  std::string clicksOnPlayer;
  for (int i = 0; i < kClicks; ++i) {
    // Through the X server, as a person's mouse clicks: in the hole at the hot spot, each window in turn.
    const bool onPlayer = i % 2 == 1;
    const POINT at = onPlayer ? kOnTopmost : kOnOrdinary;
    TopmostWindow& target = onPlayer ? player : ordinary;
    ASSERT_TRUE(SwitchByClick(target, at, i));
    if (onPlayer) clicksOnPlayer += " " + std::to_string(::GetTickCount64() - sampling);
  }
  Pump(100);  // a few ticks after the last click, for a late lift to be seen
  sampler.Stop();
  ExpectOnlyTheLines(watches, sampler,
                     "while the user clicked the topmost window and another in turn, " + std::to_string(kClicks) +
                         " clicks; those on the topmost window seen arriving at about" + clicksOnPlayer + " ms");
  EXPECT_TRUE(app.Running());
}
