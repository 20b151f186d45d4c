// The tray icon, its menu, the hotkey, a second instance and "Exit", driven as a user would.
#include <gtest/gtest.h>

#include "harness.h"

using namespace e2e;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kX = 600, kY = 400;  // where the pointer rests while the tests look at the lines

bool LinesShown() {
  const Shot s = Shot::Take();
  return s.At(kX, kY - 50) == kBlue && s.At(kX - 50, kY) == kBlue && s.At(kX, kY + 50) == kBlue;
}
bool LinesGone() {
  const Shot s = Shot::Take();
  return s.At(kX, kY - 50) != kBlue && s.At(kX - 50, kY) != kBlue && s.At(kX, kY + 50) != kBlue;
}

// Blue pixels of the cross icon in the notification area (the pointer rests far from it).
int IconPixels(int fromX, int toX) {
  const Shot s = Shot::Take();
  int n = 0;
  for (int y = 782; y < 799; ++y)
    for (int x = fromX; x < toX; ++x) n += s.At(x, y) == kBlue;
  return n;
}


class Running : public ::testing::Test {
 protected:
  void SetUp() override {
    MovePointer(kX, kY);
    ASSERT_TRUE(app_.Running());
    ASSERT_TRUE(WaitUntil(LinesShown, 3000)) << "no crosshair after start";
  }
  Process app_{TrevelyxPath()};
};

}  // namespace

TEST_F(Running, TheIconSitsInTheTrayAndItsMenuOpensAtThePointer) {
  EXPECT_GT(IconPixels(1258, 1280), 5);
  POINT at;
  ASSERT_TRUE(TrayIconPoint(&at));
  HWND menu = OpenTrayMenu();
  ASSERT_NE(nullptr, menu);
  Shot::Take().Save(L"tray-menu");
  RECT r;
  ::GetWindowRect(menu, &r);
  // Near the screen's corner the system moves the menu so it stays on screen: it ends at the pointer.
  EXPECT_LE(std::abs(r.right - at.x), 16) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  EXPECT_LE(std::abs(r.bottom - at.y), 16);
  EXPECT_TRUE(FirstItemChecked(menu));
  // Four items and two separators: the separators are the only full-width grey rules.
  const auto rules = [&r] {
    // The pointer still rests on the icon, whose tooltip may cover the bottom of the menu.
    std::vector<RECT> tips = VisibleTooltips();
    const Shot s = Shot::Take();
    for (const RECT& t : VisibleTooltips()) tips.push_back(t);
    int count = 0;
    bool inRule = false;
    for (int y = r.top + 3; y < r.bottom - 3; ++y) {  // inside the frame
      bool covered = false;
      for (const RECT& t : tips) covered |= y >= t.top && y < t.bottom && t.left < r.right && t.right > r.left;
      if (covered) break;
      int grey = 0;
      for (int x = r.left + 6; x < r.right - 6; ++x) {
        const COLORREF c = s.At(x, y);
        grey += GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) > 96 && GetRValue(c) < 200;
      }
      const bool rule = grey > (r.right - r.left - 12) * 3 / 4;
      count += rule && !inRule;
      inRule = rule;
    }
    return count;
  };
  EXPECT_TRUE(WaitUntil([&] { return rules() == 2; }, 1500))
      << rules() << " rules in the menu at " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(app_.Running());
}

TEST_F(Running, EnableSwitchesTheLinesAndItsCheckMark) {
  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(0);
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil(LinesGone, 1000));
  Pump(200);
  EXPECT_TRUE(LinesGone()) << "the tick must have stopped too";
  EXPECT_FALSE(EnableTicked(kX, kY));

  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(0);
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil(LinesShown, 1000));
  EXPECT_TRUE(EnableTicked(kX, kY));
}

TEST_F(Running, ShiftBackSpaceSwitchesFromAnywhere) {
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesGone, 1000));
  EXPECT_FALSE(EnableTicked(kX, kY));
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesShown, 1000));
  EXPECT_TRUE(EnableTicked(kX, kY));
}

TEST_F(Running, ASecondInstanceFailsAtStartAndLeavesTheFirstAlone) {
  const int iconsBefore = IconPixels(1200, 1258);
  Process second(TrevelyxPath());
  HWND box = WaitForWindow(second.Id(), L"Application Error", 5000);
  ASSERT_NE(nullptr, box);
  Shot::Take().Save(L"second-instance");
  const std::wstring text = MessageBoxText(box);
  const std::wstring head = L"Exception EOSError in module Trevelyx.exe at ";
  EXPECT_EQ(head, text.substr(0, head.size()));
  const std::wstring rest = text.substr(std::min(text.size(), head.size() + sizeof(void*) * 2));
  const std::wstring wanted =
      L".\r\nError reading cnglblkyhk1.HotKeys: Error reading TCnHotKeyItem.HotKey: System Error.  Code: 1409.\r\n";
  EXPECT_EQ(wanted, rest.substr(0, wanted.size()));
  EXPECT_EQ(L".\r\n", rest.substr(rest.size() - 3));
  // Its own tray icon came and went before the box.
  EXPECT_EQ(iconsBefore, IconPixels(1200, 1258));
  EXPECT_GT(IconPixels(1258, 1280), 5);

  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(second.WaitForExit(5000));
  EXPECT_EQ(1u, second.ExitCode());

  ASSERT_TRUE(app_.Running());
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesGone, 1000)) << "the first instance must still hold the hotkey";
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesShown, 1000));
}

TEST_F(Running, ExitEndsTheProgramAndGivesEverythingBack) {
  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(3);
  ASSERT_TRUE(app_.WaitForExit(5000));
  EXPECT_EQ(0u, app_.ExitCode());
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil([] { return IconPixels(1200, 1280) == 0; }, 2000)) << "the tray icon must leave";
  EXPECT_TRUE(LinesGone());
  // Shift+BackSpace is free again.
  HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(::RegisterHotKey(probe, 1, MOD_SHIFT, VK_BACK));
  ::UnregisterHotKey(probe, 1);
  ::DestroyWindow(probe);
}
