// How often and how long, as the user meets it with the program started: the tick that re-shapes
// the lines, and the start-up notice's time on the screen. Read from what happens (the ticks as they
// run, the notice's opacity), not from the settings, and bounded so that a loaded machine, whose
// timers come late, cannot make them fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frmMain.h"
#include "kit/desktopalert.h"
#include "pump.h"
#include "readback.h"
#include "started.h"

namespace {

class Paces : public StartedProgram {};

// The middle one of `gaps`.
double Median(std::vector<double> gaps) {
  std::sort(gaps.begin(), gaps.end());
  return gaps[gaps.size() / 2];
}

}  // namespace

// The lines are re-shaped at every tick, every 25 ms: over any 20 ticks in a row that come without
// the machine holding the program up, the middle gap is about 25 ms, and at 50 ms it would be about
// 50. A late tick only makes a gap longer, and the next one no shorter than needed to catch up, so
// the condition is looked for over up to 20 s of ticks.
TEST_F(Paces, TheLinesAreReShapedEveryTwentyFiveMilliseconds) {
  std::vector<double> at;
  const TNotifyEvent tick = Form1->tmr1->OnTimer;
  Form1->tmr1->OnTimer = [&](TObject* s) {
    LARGE_INTEGER now{}, rate{};
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&rate);
    at.push_back(1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(rate.QuadPart));
    tick(s);
  };
  constexpr size_t kRun = 20;
  double best = 1e9;
  const bool paced = PumpUntil([&] {
    if (at.size() <= kRun) return false;
    std::vector<double> gaps;
    for (size_t i = at.size() - kRun; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
    best = std::min(best, Median(gaps));
    return best < 37.5;
  }, 20000);
  Form1->tmr1->OnTimer = tick;
  EXPECT_TRUE(paced) << at.size() << " ticks in 20 s; the shortest middle gap of " << kRun << " in a row was " << best
                     << " ms";
  EXPECT_GT(best, 12.5) << "ticks come faster than every 25 ms";
}

// Once faded in, the notice stays fully shown for three seconds before its fade-out begins (with the
// pointer away from it): never less, as its timer is never early, and not the five seconds of a
// longer setting however late a loaded machine's timer comes (1.5 s of slack).
TEST_F(Paces, TheNoticeStaysFullyShownForThreeSecondsOnceFadedIn) {
  ::SetCursorPos(40, 40);
  const HWND notice = Form1->jvdsktplrt1->WindowHandle();
  ASSERT_NE(nullptr, notice);
  // Seen fading in, the moment it is full is known; already full, only the upper bound holds.
  const bool sawFadeIn = Opacity(notice) < 255;
  ASSERT_TRUE(PumpUntil([&] { return Opacity(notice) == 255; }, 10000)) << "the notice never faded in fully";
  const ULONGLONG shown = ::GetTickCount64();
  ASSERT_TRUE(PumpUntil([&] { return Opacity(notice) < 255; }, 10000)) << "the fade-out never began";
  const ULONGLONG held = ::GetTickCount64() - shown;
  if (sawFadeIn) {
    EXPECT_GE(held, 2900u);
  }
  EXPECT_LT(held, 4500u);
}
