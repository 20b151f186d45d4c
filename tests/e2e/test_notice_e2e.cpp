// Trevelyx.exe in the Wine desktop: the start-up notice in the corner of the work area, its fades
// and what the real pointer does to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foreground.h"
#include "harness.h"
#include "notice_util.h"

using namespace e2e;

namespace {

constexpr int kWidth = 329, kHeight = 76;
const std::vector<int> kFadeIn{0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
const std::vector<int> kFadeOut{230, 204, 179, 153, 128, 102, 77, 51, 26, 0};
constexpr COLORREF kNavy = RGB(0, 0, 0x80);

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

std::string Join(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}

// One look at the notice from outside.
struct Sample {
  ULONGLONG at;  // ms since the program started
  int alpha;
  bool visible;
  bool foreground;
};

// Watches the notice until `until` says stop or `ms` pass, noting each change of opacity or
// visibility (and whether it ever was the foreground window).
class NoticeWatch {
 public:
  NoticeWatch(const Process& app, ULONGLONG start) : app_(app), start_(start) {}

  HWND Notice() {
    if (!notice_) notice_ = FindNotice(app_.Id());
    return notice_;
  }

  void Run(DWORD ms, const std::function<bool(const Sample&)>& until) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (::GetTickCount64() < end) {
      if (HWND n = Notice()) {
        const Sample s{::GetTickCount64() - start_, Opacity(n), ::IsWindowVisible(n) != FALSE,
                       ::GetForegroundWindow() == n};
        everForeground_ |= s.foreground;
        if (samples_.empty() || s.alpha != samples_.back().alpha || s.visible != samples_.back().visible)
          samples_.push_back(s);
        if (until(s)) return;
      }
      Pump(2);
    }
  }

  const std::vector<Sample>& Samples() const { return samples_; }
  bool EverForeground() const { return everForeground_; }
  std::string Describe() const {
    std::string out;
    for (const Sample& s : samples_)
      out += std::to_string(s.at) + "ms:" + (s.visible ? std::to_string(s.alpha) : std::string("hidden")) + " ";
    return out;
  }

 private:
  const Process& app_;
  ULONGLONG start_;
  HWND notice_ = nullptr;
  std::vector<Sample> samples_;
  bool everForeground_ = false;
};

// Starts Trevelyx with the pointer parked away from the corner and waits until the notice is fully
// shown: first for its window, which comes once the program has started up (seconds on a busy
// machine), then for the fade.
struct Started {
  Started() : start(::GetTickCount64()), app(TrevelyxPath()), watch(app, start) {
    watch.Run(20000, [](const Sample&) { return true; });
    watch.Run(3000, [](const Sample& s) { return s.visible && s.alpha == 255; });
    notice = watch.Notice();
  }
  ULONGLONG start;
  Process app;
  NoticeWatch watch;
  HWND notice = nullptr;

  POINT At(int x, int y) const {
    const RECT r = WindowRect(notice);
    return POINT{r.left + x, r.top + y};
  }
  bool Shown() const { return ::IsWindowVisible(notice) && Opacity(notice) == 255; }
  bool Gone() const { return !::IsWindowVisible(notice); }
};

int NavyPixels(const Shot& shot, const RECT& r) {
  int n = 0;
  for (int y = r.top + 26; y < r.bottom - 1; ++y)
    for (int x = r.left + 69; x < r.left + 297; ++x) n += shot.At(x, y) == kNavy;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The start-up notice

TEST(NoticeOnScreen, FadesInAtTheCornerOfTheWorkAreaAndIsGoneAboutFourSecondsAfterStart) {
  MovePointerSteadily(200, 200);
  Started s;
  ASSERT_NE(nullptr, s.notice) << "no notice window";
  ASSERT_TRUE(s.Shown()) << s.watch.Describe();

  // In the corner of the work area, not of the screen: above the taskbar.
  const RECT r = WindowRect(s.notice);
  const RECT work = WorkArea();
  EXPECT_EQ(work.right, r.right);
  EXPECT_EQ(work.bottom, r.bottom);
  EXPECT_EQ(kWidth, r.right - r.left);
  EXPECT_EQ(kHeight, r.bottom - r.top);
  EXPECT_LT(r.bottom, ::GetSystemMetrics(SM_CYSCREEN)) << "the taskbar stays uncovered";

  // What the screen shows: the frame, the caption strip, the body, the icon, the texts.
  const Shot shot = Shot::Take();
  shot.Save(L"notice");
  const auto px = [&](int x, int y) { return shot.At(r.left + x, r.top + y); };
  for (POINT p : {POINT{0, 0}, POINT{328, 0}, POINT{0, 75}, POINT{328, 75}, POINT{200, 75}, POINT{0, 30}})
    EXPECT_EQ(RGB(0x80, 0x80, 0x80), px(p.x, p.y)) << p.x << "," << p.y;
  EXPECT_TRUE(Near(RGB(0x10, 0x41, 0x94), px(20, 7), 9));  // the caption's last row, one step short
  EXPECT_EQ(RGB(0xCE, 0xE7, 0xFF), px(20, 8));
  EXPECT_TRUE(Near(RGB(0x7B, 0xA6, 0xE7), px(20, 74), 3));
  int iconBlue = 0, dark = 0;
  for (int y = 13; y < 61; ++y)
    for (int x = 8; x < 56; ++x) iconBlue += px(x, y) == kLineBlue;
  for (int y = 13; y < 74; ++y)
    for (int x = 61; x < 297; ++x) dark += GetRValue(px(x, y)) < 90 && GetGValue(px(x, y)) < 90;
  EXPECT_GT(iconBlue, 40) << "the cross icon";
  EXPECT_GT(dark, 200) << "the header and the message";

  // Gone by itself with the pointer away.
  s.watch.Run(8000, [](const Sample& x) { return !x.visible; });
  ASSERT_TRUE(s.Gone()) << s.watch.Describe();
  std::printf("notice timeline: %s\n", s.watch.Describe().c_str());

  // The opacities seen on the way: only those of the fades, rising, then falling.
  const std::vector<Sample>& seen = s.watch.Samples();
  std::vector<int> rising, falling;
  ULONGLONG firstShown = 0, opaqueAt = 0, fadeOutAt = 0, hiddenAt = 0;
  for (const Sample& x : seen) {
    if (!x.visible) {
      if (firstShown && !hiddenAt) hiddenAt = x.at;
      continue;
    }
    if (!firstShown) firstShown = x.at;
    if (x.alpha == 255) {
      if (!opaqueAt) opaqueAt = x.at;
    } else if (!opaqueAt) {
      rising.push_back(x.alpha);
    } else {
      if (!fadeOutAt) fadeOutAt = x.at;
      falling.push_back(x.alpha);
    }
  }
  SCOPED_TRACE(s.watch.Describe());
  ASSERT_FALSE(rising.empty()) << "never seen partly transparent";
  EXPECT_LT(rising.front(), 128) << "starts (almost) transparent";
  EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end())) << Join(rising);
  for (int a : rising) EXPECT_TRUE(Contains(kFadeIn, a)) << a;
  EXPECT_TRUE(std::is_sorted(falling.rbegin(), falling.rend())) << Join(falling);
  for (int a : falling) EXPECT_TRUE(Contains(kFadeOut, a)) << a;
  EXPECT_GE(falling.size(), 3u) << "fades out rather than vanishing";
  // Timing: held for the 3 s display time, never less. How late a busy machine lets the timers come
  // says nothing of the program; the exact times of every step and of the display time are the
  // notice's state machine's, table-tested in-process (test_alert_timeline.cpp).
  EXPECT_GE(fadeOutAt - opaqueAt, 2900u) << "the fade-out began before the 3 s display time was over";
  EXPECT_GE(hiddenAt - firstShown, 3300u) << "gone sooner than its fades and display time allow";

  // Hidden, not destroyed; it never took the foreground.
  EXPECT_TRUE(::IsWindow(s.notice));
  EXPECT_TRUE(s.app.Running());
  EXPECT_FALSE(s.watch.EverForeground());
}

TEST(NoticeOnScreen, StaysWhileThePointerRestsOnItAndGoesAfterItLeaves) {
  MovePointerSteadily(200, 200);
  Started s;
  ASSERT_TRUE(s.Shown()) << s.watch.Describe();
  const POINT rest = s.At(300, 62);  // a free spot of the body
  ASSERT_TRUE(MovePointerSteadily(rest.x, rest.y));
  // From the moment the pointer rests on it, well past the 3.5 s of display time and fade it would
  // have left with the pointer away, however long the start took.
  const ULONGLONG rested = ::GetTickCount64();
  while (::GetTickCount64() - rested < 4500) {
    ASSERT_TRUE(s.Shown()) << "at " << ::GetTickCount64() - rested << " ms of rest on it";
    Pump(50);
  }
  ASSERT_TRUE(MovePointerSteadily(200, 200)) << "the pointer did not stay away from the notice";
  s.watch.Run(6000, [](const Sample& x) { return !x.visible; });
  EXPECT_TRUE(s.Gone()) << "the notice did not go within 6 s of the pointer leaving it; " << s.watch.Describe();
  EXPECT_FALSE(s.watch.EverForeground());
}

TEST(NoticeOnScreen, ThePointerComingBackDuringTheFadeOutBringsItBack) {
  MovePointerSteadily(200, 200);
  Started s;
  ASSERT_TRUE(s.Shown()) << s.watch.Describe();
  // As soon as the fade-out has begun (its whole half second still ahead), the pointer goes onto it
  // through SendInput, which the notice's next look at the pointer sees at once.
  s.watch.Run(6000, [](const Sample& x) { return x.visible && x.alpha < 255; });
  const POINT on = s.At(250, 4);  // the caption strip
  MouseAt(on, 0);
  ASSERT_TRUE(::IsWindowVisible(s.notice)) << "the fade-out was over before the pointer came back; "
                                           << s.watch.Describe();
  MovePointer(on.x, on.y);  // the display's pointer too, so that Wine does not read the old place back
  EXPECT_TRUE(WaitUntil([&] { return s.Shown(); }, 3000))
      << "the notice did not come back fully shown with the pointer on it; " << s.watch.Describe();
  // And it stays so with the pointer resting on it: watched for 1.5 s, it never fades.
  s.watch.Run(1500, [](const Sample& x) { return !x.visible || x.alpha < 255; });
  EXPECT_TRUE(s.Shown()) << s.watch.Describe();
  MovePointerSteadily(200, 200);
  s.watch.Run(3000, [](const Sample& x) { return !x.visible; });
  EXPECT_TRUE(s.Gone()) << s.watch.Describe();
}

TEST(NoticeOnScreen, TheCloseButtonHidesItAtOnceWithoutTakingTheForeground) {
  MovePointerSteadily(200, 200);
  Started s;
  ASSERT_TRUE(s.Shown()) << s.watch.Describe();
  // A foreground known to all, whatever the start left: the click must leave it there.
  ASSERT_TRUE(MakeTheTaskbarTheForeground());
  const HWND foreground = ::GetForegroundWindow();
  const POINT close = s.At(319, 17);
  ClickSteadily(close.x, close.y);
  const ULONGLONG clicked = ::GetTickCount64();
  s.watch.Run(5000, [](const Sample& x) { return !x.visible; });
  EXPECT_TRUE(s.Gone()) << "the close button did not hide the notice; " << s.watch.Describe();
  // No fade on the way out: nothing between fully shown and hidden.
  for (const Sample& x : s.watch.Samples()) {
    if (x.visible && x.at >= clicked - s.start) {
      EXPECT_EQ(255, x.alpha) << s.watch.Describe();
    }
  }
  EXPECT_EQ(foreground, ::GetForegroundWindow());
  EXPECT_FALSE(s.watch.EverForeground());
  EXPECT_TRUE(s.app.Running());
  EXPECT_TRUE(::IsWindow(s.notice));
}

TEST(NoticeOnScreen, ItsMessageLightsUpUnderThePointerAndAFreeSpotDragsIt) {
  MovePointerSteadily(200, 200);
  Started s;
  ASSERT_TRUE(s.Shown()) << s.watch.Describe();
  const RECT home = WindowRect(s.notice);

  // The message lights up under the pointer only while Trevelyx is the active application, and
  // nothing of it takes the activation (the overlay neither), so it stays plain while the user works
  // elsewhere. Made the active application (its application window the foreground, as a click on its
  // About box would), Trevelyx lights it; with the taskbar in front again, it is plain.
  //
  // Plain first, while Trevelyx has never been active. The pointer rests on the close button until
  // its hover look shows, then goes onto the message: the one painting that takes the close button's
  // hover look away draws the message as the pointer on it makes it. (The button is read without
  // the row and the column the lines take while the pointer is on it.)
  const POINT text = s.At(100, 38), close = s.At(319, 17);
  const RECT closeBox{close.x - 6, close.y - 6, close.x + 7, close.y + 7};
  const auto closeLook = [&](const Shot& shot) {
    std::vector<COLORREF> px;
    for (LONG y = closeBox.top; y < closeBox.bottom; ++y)
      for (LONG x = closeBox.left; x < closeBox.right; ++x)
        if (x != close.x && y != close.y) px.push_back(shot.At(x, y));
    return px;
  };
  const std::vector<COLORREF> atRest = closeLook(Shot::Take());
  ASSERT_TRUE(MovePointerSteadily(close.x, close.y));
  ASSERT_TRUE(WaitUntil([&] { return closeLook(Shot::Take()) != atRest; }, 3000))
      << "the close button showed no hover look under the pointer";
  ASSERT_TRUE(MovePointerSteadily(text.x, text.y));
  Shot onMessage;
  ASSERT_TRUE(WaitUntil([&] {
    onMessage = Shot::Take();
    return closeLook(onMessage) == atRest;
  }, 3000)) << "the close button kept its hover look with the pointer gone onto the message";
  EXPECT_EQ(0, NavyPixels(onMessage, home))
      << "the message lit up under the pointer while Trevelyx had never been the active application";
  HWND appWindow = FindWindowOf(s.app.Id(), [](HWND w) { return TextOf(w) == L"Trevelyx 1.0"; });
  HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  ASSERT_TRUE(appWindow && taskbar);
  ASSERT_TRUE(MakeForeground(appWindow)) << "Trevelyx's window did not become the foreground window";
  EXPECT_TRUE(WaitUntil([&] { return NavyPixels(Shot::Take(), home) > 100; }, 3000))
      << "the message under the pointer did not light up with Trevelyx the active application";
  ASSERT_TRUE(MakeForeground(taskbar)) << "the taskbar did not become the foreground window";
  EXPECT_TRUE(WaitUntil([&] { return NavyPixels(Shot::Take(), home) == 0; }, 3000))
      << "the message stayed lit with another program the active one";
  Shot::Take().Save(L"notice-hover");

  // Dragged by its caption strip it follows the pointer. (While a window moves under it, the
  // display here can report the pointer a few steps behind, so the drop is checked to have come
  // most of the way, and no further than the pointer went.)
  const POINT grip{120, 3};
  const POINT shift{-500, -350};
  Drag(s.At(grip.x, grip.y), s.At(grip.x + shift.x, grip.y + shift.y));
  const RECT dropped = WindowRect(s.notice);
  EXPECT_LE(dropped.left, home.left + shift.x * 8 / 10);
  EXPECT_LE(dropped.top, home.top + shift.y * 8 / 10);
  EXPECT_GE(dropped.left, home.left + shift.x - kDragStep);
  EXPECT_GE(dropped.top, home.top + shift.y - kDragStep);
  EXPECT_EQ(kWidth, dropped.right - dropped.left);
  EXPECT_EQ(kHeight, dropped.bottom - dropped.top);
  EXPECT_NE(s.notice, ::GetForegroundWindow());

  // A drag that starts on the message text does not move it.
  Drag(s.At(100, 38), s.At(100 - 200, 38 - 100));
  EXPECT_EQ(dropped.left, WindowRect(s.notice).left);
  EXPECT_EQ(dropped.top, WindowRect(s.notice).top);
  Shot::Take().Save(L"notice-dropped");

  // It stays where it was dropped until it goes.
  MovePointerSteadily(200, 200);
  s.watch.Run(3000, [](const Sample& x) { return !x.visible; });
  EXPECT_TRUE(s.Gone()) << s.watch.Describe();
  EXPECT_EQ(dropped.left, WindowRect(s.notice).left);
  EXPECT_EQ(dropped.top, WindowRect(s.notice).top);
  EXPECT_FALSE(s.watch.EverForeground());
}
