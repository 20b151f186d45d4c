// The start-up notice in this process: where it shows and how, closed by its button and shown
// again, dragged by a free spot.
#include <gtest/gtest.h>

#include "notice_fixture.h"

TEST_F(Notice, ShowsAsANonActivatingTopmostToolWindowInTheCornerOfTheWorkArea) {
  EXPECT_EQ(nullptr, Wnd()) << "no window before it is first shown";
  HWND activeBefore = ::GetActiveWindow();
  HWND foregroundBefore = ::GetForegroundWindow();
  alert_->Execute();
  ASSERT_NE(nullptr, Wnd());
  EXPECT_TRUE(Visible());
  EXPECT_TRUE(alert_->Showing());

  const RECT r = WindowRect(Wnd());
  const RECT work = WorkArea();
  EXPECT_EQ(329, r.right - r.left);
  EXPECT_EQ(76, r.bottom - r.top);
  EXPECT_EQ(work.right, r.right);
  EXPECT_EQ(work.bottom, r.bottom);

  const LONG_PTR style = ::GetWindowLongPtrW(Wnd(), GWL_STYLE);
  const LONG_PTR ex = ::GetWindowLongPtrW(Wnd(), GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
  for (LONG_PTR bit : {LONG_PTR{WS_EX_TOPMOST}, LONG_PTR{WS_EX_TOOLWINDOW}, LONG_PTR{WS_EX_NOACTIVATE}, LONG_PTR{WS_EX_LAYERED}})
    EXPECT_TRUE(ex & bit) << std::hex << bit;
  EXPECT_FALSE(ex & WS_EX_APPWINDOW);
  // Owned by the application window, so it never gets a taskbar button of its own.
  EXPECT_EQ(Application->Handle(), ::GetWindow(Wnd(), GW_OWNER));
  // Showing it counts as a form becoming visible: the application window shows with it.
  EXPECT_TRUE(::IsWindowVisible(Application->Handle()));

  Pump(100);
  EXPECT_NE(Wnd(), ::GetActiveWindow());
  EXPECT_NE(Wnd(), ::GetForegroundWindow());
  EXPECT_NE(Wnd(), ::GetFocus());
  EXPECT_EQ(activeBefore, ::GetActiveWindow());
  EXPECT_EQ(foregroundBefore, ::GetForegroundWindow());
  // A click does not activate it.
  EXPECT_EQ(MA_NOACTIVATE, ::SendMessageW(Wnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Wnd()),
                                          MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
}

TEST_F(Notice, TheCloseButtonHidesItAtOnceAndExecuteShowsItAgainInTheCorner) {
  ShowFully();
  const RECT home = WindowRect(Wnd());
  // Pressing and letting go elsewhere does nothing; on the button it hides the notice.
  Send(WM_LBUTTONDOWN, 319, 17, MK_LBUTTON);
  Send(WM_LBUTTONUP, 200, 60);
  EXPECT_TRUE(Visible());
  Send(WM_LBUTTONDOWN, 319, 17, MK_LBUTTON);
  Send(WM_LBUTTONUP, 319, 17);
  EXPECT_FALSE(Visible());
  EXPECT_FALSE(alert_->Showing());
  EXPECT_EQ(255, Opacity(Wnd())) << "no fade on the way out";
  // It stays hidden: watched while its timers would run.
  EXPECT_FALSE(PumpUntil([&] { return Visible(); }, 300)) << "the notice came back after its close button";

  // Moved away by hand, then shown again: back in the corner, from transparent.
  ::SetWindowPos(Wnd(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  alert_->Execute();
  EXPECT_TRUE(Visible());
  EXPECT_EQ(0, Opacity(Wnd()));
  const RECT again = WindowRect(Wnd());
  EXPECT_EQ(home.left, again.left);
  EXPECT_EQ(home.top, again.top);
}

TEST_F(Notice, DraggedByAFreeSpotItStaysWhereDroppedButNotByTheIconOrTheTexts) {
  ShowFully();
  const struct {
    const char* what;
    int x, y;
    bool moves;
  } kGrips[] = {
      {"caption strip", 100, 3, true},  {"free body spot", 300, 65, true}, {"left of the icon", 3, 40, true},
      {"icon", 30, 35, false},          {"header", 70, 18, false},        {"message", 100, 40, false},
  };
  for (const auto& g : kGrips) {
    SCOPED_TRACE(g.what);
    const RECT before = WindowRect(Wnd());
    Drag(At(g.x, g.y), POINT{before.left + g.x - 200, before.top + g.y - 150});
    const RECT after = WindowRect(Wnd());
    EXPECT_EQ(g.moves ? before.left - 200 : before.left, after.left);
    EXPECT_EQ(g.moves ? before.top - 150 : before.top, after.top);
    EXPECT_EQ(329, after.right - after.left);
    EXPECT_EQ(::GetCapture(), nullptr) << "the capture is given back";
    EXPECT_NE(Wnd(), ::GetActiveWindow());
    // Put it back in the corner for the next grip.
    ::SetWindowPos(Wnd(), nullptr, before.left, before.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(50);
  }
  // Dropped somewhere, it stays there while it is shown.
  const RECT before = WindowRect(Wnd());
  Drag(At(150, 4), POINT{before.left + 150 - 400, before.top + 4 - 300});
  const RECT dropped = WindowRect(Wnd());
  EXPECT_FALSE(PumpUntil([&] { return WindowRect(Wnd()).left != dropped.left || WindowRect(Wnd()).top != dropped.top; },
                         300))
      << "the notice moved on after it was dropped";
  EXPECT_EQ(before.left - 400, WindowRect(Wnd()).left);
  EXPECT_EQ(before.top - 300, WindowRect(Wnd()).top);
  EXPECT_TRUE(Visible());
}
