// The notice's timing, driven through events at given times with no window and no timer: what the
// window would show, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <vector>

#include "kit/alerttimeline.h"

namespace {

using Ms = AlertTimeline::Ms;

// The opacity tables hold bytes: as ints they can be compared with the expected lists, and a
// failure prints numbers rather than characters.
std::vector<int> Ints(const std::vector<std::uint8_t>& v) { return std::vector<int>(v.begin(), v.end()); }

// What happens to the notice at a time. A move onto it and a leave reach the window as messages;
// the pointer can also arrive or go without one (the notice fades under a resting pointer, a leave
// gets lost), and only the timeline's own look at the pointer then finds out.
enum class Event { Show, PointerOn, PointerOff, PointerOnUnseen, PointerOffUnseen, Close };
// A script must list its events in ascending time, since Drive takes them in the order given and
// does not sort them.
struct Scripted {
  Ms at;
  Event what;
};

// A change the window would show: from `at` on, this opacity, shown or hidden.
struct Seen {
  // EXPECT_EQ compares whole vectors of these, so a wrong time, a missing step and an extra one
  // all fail.
  Ms at;
  int opacity;
  bool visible;
  bool operator==(const Seen& o) const { return at == o.at && opacity == o.opacity && visible == o.visible; }
};
// Lets a failed comparison print its entries in the notation of the expected lists; only the
// hidden state is spelled out.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.at << ", " << s.opacity << (s.visible ? "" : ", hidden") << "}";
}

// Drives the timeline as the window does: the script's events at their times, and a tick at each time
// the timeline asks for one, with the pointer where the script has put it; up to `until`. Returns
// every change from `from` on.
std::vector<Seen> Drive(const AlertTiming& timing, const std::vector<Scripted>& script, Ms from, Ms until) {
  // A fresh timeline for each run, so nothing carries over from one script to the next.
  AlertTimeline t;
  // Stands for "nothing due". `until` has to stay below it: once the script is used up and the
  // notice is hidden, both times are kNever, and only `now > until` ends the loop.
  constexpr Ms kNever = std::numeric_limits<Ms>::max();
  std::vector<Seen> seen;
  // The state before any event. Showing at 0 counts as a change even though the opacity is 0,
  // because the visibility differs.
  Seen shown{0, t.Opacity(), t.Visible()};
  bool over = false;
  size_t next = 0;
  for (;;) {
    const Ms scripted = next < script.size() ? script[next].at : kNever;
    // A hidden notice has no tick due, so only the script can move things on from there.
    const Ms tick = t.Visible() ? t.TickAt() : kNever;
    const Ms now = std::min(scripted, tick);
    // Something due exactly at `until` is still carried out.
    if (now > until) break;
    // On a tie the script goes first. With Close and a tick both due at 100, the notice is hidden
    // before that tick could take its step; a tick still due at the same time follows in the next
    // round.
    if (scripted <= tick) {
      switch (script[next++].what) {
        case Event::Show: t.Show(now, timing); break;
        // The message and the flag change together, so the ticks that follow see the pointer where
        // the message put it.
        case Event::PointerOn: over = true; t.PointerMoved(now); break;
        case Event::PointerOff: over = false; t.PointerLeft(now); break;
        // Only the flag changes here; the timeline learns of it from the next Tick that looks at
        // the pointer.
        case Event::PointerOnUnseen: over = true; break;
        case Event::PointerOffUnseen: over = false; break;
        case Event::Close: t.Close(); break;
      }
    } else {
      t.Tick(now, over);
    }
    // Ticks that alter nothing visible, such as the end of the display time or a check on a
    // resting pointer, leave no entry. That is why the expected lists jump from 250 to 3300.
    if (t.Opacity() != shown.opacity || t.Visible() != shown.visible) {
      // Brought up to date before `from` as well, so the first entry recorded is a real change and
      // not a difference from a stale state.
      shown = Seen{now, t.Opacity(), t.Visible()};
      if (now >= from) seen.push_back(shown);
    }
  }
  return seen;
}

// The default fade-in takes its last step at 10 x 25 = 250 ms; starting 1 ms later leaves the
// whole fade-in out of the expected lists.
constexpr Ms kAfterFadeIn = 251;
// Well past the last change in any script here (5550 ms), so a change that came too late or too
// often would show up.
constexpr Ms kLong = 20000;

}  // namespace

// Fading in, step i is 255 * i / 10 rounded down (25.5 gives 25), with the transparent start
// included. Fading out, each value is 255 less its fade-in counterpart (255 - 25 = 230), and the
// opaque start is left out, since the notice already shows it.
TEST(AlertFades, InAndOutOverTenStepsOfTheFullRange) {
  EXPECT_EQ((std::vector<int>{0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255}), Ints(FadeInOpacities(10)));
  EXPECT_EQ((std::vector<int>{230, 204, 179, 153, 128, 102, 77, 51, 26, 0}), Ints(FadeOutOpacities(10)));
}

// Fading in gives one value more than the steps, fading out as many as the steps. With no steps,
// each still gives its end value, 255 or 0, so the notice can reach it.
TEST(AlertFades, OtherStepCounts) {
  const struct {
    int steps;
    std::vector<int> in, out;
  } kCases[] = {
      {0, {255}, {0}},
      {1, {0, 255}, {0}},
      {2, {0, 127, 255}, {128, 0}},
      {4, {0, 63, 127, 191, 255}, {192, 128, 64, 0}},
      {3, {0, 85, 170, 255}, {170, 85, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.steps << " steps");
    EXPECT_EQ(c.in, Ints(FadeInOpacities(c.steps)));
    EXPECT_EQ(c.out, Ints(FadeOutOpacities(c.steps)));
  }
}

// The display time runs from the last fade-in step: 250 + 3000 = 3250. The first fade-out step
// comes one 50 ms interval later, at 3300, and the tenth, at 3750, hides the notice.
TEST(AlertTimeline, WithThePointerAwayItFadesInStaysThreeSecondsAndFadesOut) {
  const std::vector<Seen> expected{
      {0, 0, true},       {25, 25, true},     {50, 51, true},     {75, 76, true},     {100, 102, true},
      {125, 127, true},   {150, 153, true},   {175, 178, true},   {200, 204, true},   {225, 229, true},
      {250, 255, true},   {3300, 230, true},  {3350, 204, true},  {3400, 179, true},  {3450, 153, true},
      {3500, 128, true},  {3550, 102, true},  {3600, 77, true},   {3650, 51, true},   {3700, 26, true},
      {3750, 0, false},
  };
  EXPECT_EQ(expected, Drive(AlertTiming{}, {{0, Event::Show}}, 0, kLong));
  // The pointer passing over it before the display time is up changes nothing.
  EXPECT_EQ(expected, Drive(AlertTiming{}, {{0, Event::Show}, {100, Event::PointerOn}, {2000, Event::PointerOff}}, 0, kLong));
}

// A leave message starts the fade at once, so its first step comes 50 ms later (5000, then 5050).
// An unseen leave waits for the next 200 ms check: gone at 5000, found at 5050, first step at
// 5100. Coming back during the fade-out restores 255 in one go, without fading in.
TEST(AlertTimeline, ThePointerOnItHoldsItAndWhereverItComesBackTheFadeStartsAfresh) {
  const struct {
    const char* what;
    std::vector<Scripted> script;
    std::vector<Seen> expected;  // from the end of the fade-in on
  } kCases[] = {
      {"resting on it past the display time, then leaving",
       {{0, Event::Show}, {1000, Event::PointerOn}, {5000, Event::PointerOff}},
       {{5050, 230, true}, {5100, 204, true}, {5150, 179, true}, {5200, 153, true}, {5250, 128, true},
        {5300, 102, true}, {5350, 77, true}, {5400, 51, true}, {5450, 26, true}, {5500, 0, false}}},
      // Display time up at 3250; looked for at 3450, 3650, ... 5050.
      {"leaving without a leave message: the 200 ms check finds it gone",
       {{0, Event::Show}, {1000, Event::PointerOn}, {5000, Event::PointerOffUnseen}},
       {{5100, 230, true}, {5150, 204, true}, {5200, 179, true}, {5250, 153, true}, {5300, 128, true},
        {5350, 102, true}, {5400, 77, true}, {5450, 51, true}, {5500, 26, true}, {5550, 0, false}}},
      {"moving onto it during the fade-out",
       {{0, Event::Show}, {3420, Event::PointerOn}, {4000, Event::PointerOff}},
       {{3300, 230, true}, {3350, 204, true}, {3400, 179, true}, {3420, 255, true}, {4050, 230, true},
        {4100, 204, true}, {4150, 179, true}, {4200, 153, true}, {4250, 128, true}, {4300, 102, true},
        {4350, 77, true}, {4400, 51, true}, {4450, 26, true}, {4500, 0, false}}},
      {"coming to rest under it during the fade-out without a move: the next step finds it",
       {{0, Event::Show}, {3420, Event::PointerOnUnseen}, {4000, Event::PointerOffUnseen}},
       {{3300, 230, true}, {3350, 204, true}, {3400, 179, true}, {3450, 255, true}, {4100, 230, true},
        {4150, 204, true}, {4200, 179, true}, {4250, 153, true}, {4300, 128, true}, {4350, 102, true},
        {4400, 77, true}, {4450, 51, true}, {4500, 26, true}, {4550, 0, false}}},
      {"leaving for a moment between two checks",
       {{0, Event::Show}, {1000, Event::PointerOn}, {3500, Event::PointerOffUnseen}, {3600, Event::PointerOnUnseen},
        {3700, Event::PointerOff}},
       {{3750, 230, true}, {3800, 204, true}, {3850, 179, true}, {3900, 153, true}, {3950, 128, true},
        {4000, 102, true}, {4050, 77, true}, {4100, 51, true}, {4150, 26, true}, {4200, 0, false}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, Drive(AlertTiming{}, c.script, kAfterFadeIn, kLong));
  }
}

// Closing keeps the opacity reached and only hides the notice, hence {110, 102, false}. A pointer
// leaving after the close must not bring it back or start a fade.
TEST(AlertTimeline, CloseHidesAtOnceAndShowStartsAgainFromTransparent) {
  const struct {
    const char* what;
    std::vector<Scripted> script;
    // The window of changes compared: the first case starts at 60 to catch the fade-in it
    // interrupts, and the re-show case stops at 3600, before its second display time is up.
    Ms from, until;
    std::vector<Seen> expected;
  } kCases[] = {
      {"closed while fading in",
       {{0, Event::Show}, {110, Event::Close}},
       60, kLong,
       {{75, 76, true}, {100, 102, true}, {110, 102, false}}},
      {"closed while held by the pointer",
       {{0, Event::Show}, {1000, Event::PointerOn}, {4000, Event::Close}, {4100, Event::PointerOff}},
       kAfterFadeIn, kLong,
       {{4000, 255, false}}},
      {"closed while fading out",
       {{0, Event::Show}, {3370, Event::Close}},
       kAfterFadeIn, kLong,
       {{3300, 230, true}, {3350, 204, true}, {3370, 204, false}}},
      {"shown again while fading out",
       {{0, Event::Show}, {3320, Event::Show}},
       kAfterFadeIn, 3600,
       {{3300, 230, true}, {3320, 0, true}, {3345, 25, true}, {3370, 51, true}, {3395, 76, true}, {3420, 102, true},
        {3445, 127, true}, {3470, 153, true}, {3495, 178, true}, {3520, 204, true}, {3545, 229, true},
        {3570, 255, true}}},
      {"shown again after closing: the whole timeline again",
       {{0, Event::Show}, {100, Event::Close}, {1000, Event::Show}},
       kAfterFadeIn, kLong,
       {{1000, 0, true},     {1025, 25, true},   {1050, 51, true},   {1075, 76, true},   {1100, 102, true},
        {1125, 127, true},   {1150, 153, true},  {1175, 178, true},  {1200, 204, true},  {1225, 229, true},
        {1250, 255, true},   {4300, 230, true},  {4350, 204, true},  {4400, 179, true},  {4450, 153, true},
        {4500, 128, true},   {4550, 102, true},  {4600, 77, true},   {4650, 51, true},   {4700, 26, true},
        {4750, 0, false}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, Drive(AlertTiming{}, c.script, c.from, c.until));
  }
}

TEST(AlertTimeline, OtherStepsIntervalsAndDisplayTimes) {
  const struct {
    const char* what;
    // In order: fade-in interval and steps, display time, fade-out interval and steps. For {10, 2,
    // 100, 20, 2}, opaque comes at 20, the display time ends at 120, and the steps out fall at 140
    // and 160. A display time of 0 still takes 1 ms: 25 + 1 + 50 = 76.
    AlertTiming timing;
    std::vector<Seen> expected;
  } kCases[] = {
      {"two quick steps each way", {10, 2, 100, 20, 2}, {{0, 0, true}, {10, 127, true}, {20, 255, true}, {140, 128, true}, {160, 0, false}}},
      {"no fade-in steps: opaque at once", {25, 0, 100, 50, 1}, {{0, 255, true}, {150, 0, false}}},
      {"no display time: the fade-out follows the fade-in", {25, 1, 0, 50, 1}, {{0, 0, true}, {25, 255, true}, {76, 0, false}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, Drive(c.timing, {{0, Event::Show}}, 0, kLong));
  }
}

// Drive ticks exactly when asked, so this test calls Tick by hand at other times.
TEST(AlertTimeline, ALateOrEarlyTickTakesOneStepAndTheNextFollowsAFullIntervalAfterIt) {
  AlertTimeline t;
  t.Show(1000, AlertTiming{});
  EXPECT_EQ(1025u, t.TickAt());
  t.Tick(1090, false);  // late: still the next step only, none skipped
  EXPECT_EQ(25, t.Opacity());
  // Counted from the tick itself, 1090 + 25, not from the 1025 it was due.
  EXPECT_EQ(1115u, t.TickAt());
  t.Tick(1110, false);  // a little early
  EXPECT_EQ(51, t.Opacity());
  // An early tick counts as a full step too, and again the next is due 25 ms after it: 1110 + 25.
  EXPECT_EQ(1135u, t.TickAt());
  EXPECT_EQ(AlertTimeline::Phase::FadingIn, t.CurrentPhase());
}
