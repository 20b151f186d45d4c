// The start-up notice in this process: its fades, and the pointer holding it and bringing it back.
#include <gtest/gtest.h>

#include "notice_fixture.h"

TEST_F(Notice, FadesInStaysTheDisplayTimeAndFadesOutWithThePointerAway) {
  alert_->Execute();
  EXPECT_EQ(0, Opacity(Wnd())) << "starts fully transparent";
  const ULONGLONG start = ::GetTickCount64();
  std::vector<int> in = WatchOpacity(Wnd(), 3000, [&] { return Opacity(Wnd()) == 255; });
  const ULONGLONG opaqueAt = ::GetTickCount64();
  EXPECT_EQ(kFadeIn, in);
  EXPECT_GE(opaqueAt - start, 9u * 20u) << "ten steps of 25 ms";

  std::vector<int> out = WatchOpacity(Wnd(), 8000, [&] { return !Visible(); });
  const ULONGLONG hiddenAt = ::GetTickCount64();
  ASSERT_FALSE(Visible());
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(255, out.front());
  out.erase(out.begin());
  EXPECT_EQ(kFadeOut, out);
  // Fully shown for the display time (3000 ms) and ten 50-ms steps after it. How late a loaded
  // machine lets the timers come says nothing of the program: the exact times are the timeline's,
  // table-tested without a window.
  EXPECT_GE(hiddenAt - opaqueAt, 3000u + 9u * 40u);
  EXPECT_FALSE(alert_->Showing());
  // Hidden, not destroyed: it lives as long as its owner.
  EXPECT_TRUE(::IsWindow(Wnd()));
  HWND wnd = Wnd();
  owner_.reset();
  EXPECT_FALSE(::IsWindow(wnd));
}

TEST_F(Notice, StaysWhileThePointerIsOverItAndFadesOutAfterItLeaves) {
  alert_->StyleOptions.DisplayDuration = 300;
  ShowFully();
  PointerTo(250, 60);  // a free spot of the body
  // Watched message by message for 1.2 s, four times its display time: fully shown throughout.
  EXPECT_EQ(std::vector<int>{255}, WatchOpacity(Wnd(), 1200, [] { return false; }));
  EXPECT_TRUE(Visible());
  ExpectFadeOutOnceAway();
}

TEST_F(Notice, ThePointerComingBackDuringTheFadeOutMakesItOpaqueAndTheFadeStartsAfresh) {
  alert_->StyleOptions.DisplayDuration = 200;
  // A slow fade-out, so that the pointer arrives while it is still under way however long moving
  // it takes here: at 153 four steps of 400 ms are left.
  alert_->StyleOptions.EndInterval = 400;
  ShowFully();
  // Wait for the fade-out to be under way, then put the pointer on it.
  ASSERT_TRUE(WaitFor([&] { return Opacity(Wnd()) <= 153; }, 6000)) << "the fade-out did not begin";
  PointerTo(320, 50);
  ASSERT_TRUE(Visible()) << "the notice faded out before the pointer came back";
  ASSERT_TRUE(WaitFor([&] { return Opacity(Wnd()) == 255; }, 2000))
      << "the notice did not become opaque with the pointer on it; opacity " << Opacity(Wnd());
  // And it stays so while the pointer rests on it, watched message by message.
  EXPECT_EQ(std::vector<int>{255}, WatchOpacity(Wnd(), 600, [] { return false; }));
  EXPECT_TRUE(Visible());
  ExpectFadeOutOnceAway();
}
