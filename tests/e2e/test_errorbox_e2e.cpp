// Trevelyx.exe started a second time in the Wine desktop: the error box it shows before it ends,
// as the user sees it: its caption, its stop icon, its one button.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "notice_util.h"

using namespace e2e;

TEST(SecondStart, TheErrorBoxHasItsCaptionTheStopIconAndOneOkButton) {
  MovePointerSteadily(200, 200);
  Process first(TrevelyxPath());
  ASSERT_TRUE(first.WaitUntilReady()) << "Trevelyx did not start up";
  ASSERT_NE(nullptr, WaitForWindow(first.Id(), L"Trevelyx 1.0", 5000)) << "the first instance has no application window";
  Process second(TrevelyxPath());
  HWND box = WaitForWindow(second.Id(), L"Application Error", 10000);
  ASSERT_NE(nullptr, box) << "the second instance showed no error box";
  EXPECT_EQ(L"#32770", ClassOf(box));

  // One button: OK, the default.
  std::vector<std::wstring> buttons;
  bool okDefault = false;
  for (HWND c : ChildrenOf(box)) {
    if (!::IsWindowVisible(c) || _wcsicmp(ClassOf(c).c_str(), L"Button") != 0) continue;
    buttons.push_back(ControlText(c));
    okDefault |= ControlText(c) == L"OK" && (::GetWindowLongPtrW(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  }
  EXPECT_EQ(std::vector<std::wstring>{L"OK"}, buttons);
  EXPECT_TRUE(okDefault) << "OK is not the default button";

  // The stop icon, as the screen shows it: its picture, and not the warning's or the information's.
  const HWND icon = IconControl(box);
  ASSERT_NE(nullptr, icon) << "the box shows no icon";
  const RECT r = WindowRect(icon);
  const int size = ::GetSystemMetrics(SM_CXICON);
  const RECT picture{r.left, r.top, r.left + size, r.top + size};
  int stop = -1, warning = -1, information = -1;
  ASSERT_TRUE(WaitUntil([&] {
    const Shot shot = Shot::Take();
    stop = DifferingPixels(shot, picture, ::LoadIconW(nullptr, IDI_HAND));
    warning = DifferingPixels(shot, picture, ::LoadIconW(nullptr, IDI_WARNING));
    information = DifferingPixels(shot, picture, ::LoadIconW(nullptr, IDI_INFORMATION));
    return stop * 20 < size * size;
  }, 5000)) << "the icon is not the stop icon: " << stop << " of " << size * size
            << " pixels differ from it (the warning's: " << warning << ", the information's: " << information << ")";
  EXPECT_GT(warning, 10 * std::max(stop, 1));
  EXPECT_GT(information, 10 * std::max(stop, 1));

  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(second.WaitForExit(5000));
  EXPECT_EQ(1u, second.ExitCode());
  EXPECT_TRUE(first.Running());
}
