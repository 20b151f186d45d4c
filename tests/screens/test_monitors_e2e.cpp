// Trevelyx alone on an X screen of two monitors (run through scripts/screens-env.sh monitors,
// with the second monitor right or left of the primary): the lines cross both monitors at the
// pointer, wherever it is.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "harness.h"
#include "notice_util.h"
#include "screens_util.h"

using namespace e2e;

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM lp) {
  reinterpret_cast<std::vector<RECT>*>(lp)->push_back(*rect);
  return TRUE;
}

std::vector<RECT> Monitors() {
  std::vector<RECT> out;
  ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&out));
  return out;
}

RECT VirtualScreen() {
  const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::wstring Where(POINT p) { return std::to_wstring(p.x) + L"," + std::to_wstring(p.y); }

}  // namespace

TEST(TwoMonitors, TheLinesCrossBothMonitorsAtThePointer) {
  const std::vector<RECT> monitors = Monitors();
  ASSERT_EQ(2u, monitors.size()) << "meant for two monitors: scripts/screens-env.sh monitors <right|left>";
  const RECT all = VirtualScreen();
  const bool secondLeft = all.left < 0;

  ::SetCursorPos(300, 200);
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  HWND overlay = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    overlay = FindWindowOf(app.Id(), [](HWND w) { return ::IsWindowVisible(w) && TextOf(w) == L"Form1"; });
    return overlay != nullptr;
  }, 5000)) << "no overlay";

  // One window across the whole virtual screen.
  ASSERT_TRUE(WaitUntil([&] {
    const RECT r = WindowRect(overlay);
    return ::EqualRect(&r, &all) != FALSE;
  }, 2000)) << "overlay at " << WindowRect(overlay).left << "," << WindowRect(overlay).top << " to "
            << WindowRect(overlay).right << "," << WindowRect(overlay).bottom;

  // The notice on the primary monitor, in the corner of its work area; it has gone before the
  // lines are looked at, as it covers them there.
  HWND notice = FindNotice(app.Id());
  ASSERT_NE(nullptr, notice);
  const RECT n = WindowRect(notice), work = WorkArea();
  EXPECT_EQ(work.right, n.right);
  EXPECT_EQ(work.bottom, n.bottom);
  EXPECT_GE(n.left, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(notice); }, 8000))
      << "still false after 8000 ms: !::IsWindowVisible(notice)";

  // Several places on each monitor, near the edges too.
  std::vector<POINT> places;
  for (const RECT& m : monitors)
    for (const POINT offset : {POINT{300, 200}, POINT{1000, 600}, POINT{2, 2}, POINT{1277, 400}})
      places.push_back(POINT{m.left + offset.x, m.top + offset.y});
  for (const POINT p : places) {
    SCOPED_TRACE(testing::Message() << "pointer at " << p.x << "," << p.y << (secondLeft ? ", second left" : ", second right"));
    ::SetCursorPos(p.x, p.y);
    Shot shot;
    const std::wstring faults = screens::WaitForCrosshair(p, all, &shot);
    if (!faults.empty()) shot.Save(L"monitors-fault-" + Where(p));
    EXPECT_EQ(L"", faults) << Narrow(faults);
  }
  Shot::Take().Save(secondLeft ? L"monitors-second-left" : L"monitors-second-right");
}
