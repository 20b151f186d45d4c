// Shell events: the taskbar coming back after a shell restart, and the end of the session.
#include <gtest/gtest.h>

#include "harness.h"

#include <shellapi.h>

using namespace e2e;

namespace {

// The lines are looked for around this point; StillWorking also moves 100 right and 50 down from
// it, to (600, 350).
constexpr int kX = 500, kY = 300;

bool LinesGone() { return LinesGoneAround({kX, kY}); }

// What a shell that restarts does to the program's icon: forgets it.
bool ForgetIcon(DWORD pid) {
  // The shell knows an icon by its window and uID together, so each window of the process is tried
  // with uID 1 until a delete succeeds; false means none of them had such an icon.
  for (HWND w : WindowsOf(pid)) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = w;
    nid.uID = 1;
    if (::Shell_NotifyIconW(NIM_DELETE, &nid)) return true;
  }
  return false;
}

// Expects the lines to be switched on at entry: the first hotkey press turns them off, the second
// on again. A failed ASSERT here leaves only this helper, so both tests call it last.
void StillWorking() {
  MovePointer(kX, kY);
  ASSERT_TRUE(WaitUntil([] { return LinesShownAround({kX, kY}); }, 2000))
      << "no lines at the pointer";
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesGone, 1000)) << "the lines did not go within 1000 ms";
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil([] { return LinesShownAround({kX, kY}); }, 1000))
      << "the hotkey did not bring the lines back";
  MovePointer(kX + 100, kY + 50);
  EXPECT_TRUE(WaitUntil([] { return LinesShownAround({kX + 100, kY + 50}); }, 1000))
      << "the lines did not follow the pointer";
}

}  // namespace

TEST(ShellEvents, TheIconComesBackWhenTheTaskbarIsCreatedAgain) {
  MovePointer(kX, kY);
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  ASSERT_TRUE(WaitUntil([] { return TrayIconPixels() > 5; }, 3000))
      << "still false after 3000 ms: TrayIconPixels() > 5";
  ASSERT_TRUE(ForgetIcon(app.Id()));
  // Seen gone before the broadcast, or the icon still on screen would pass the check for its
  // return.
  ASSERT_TRUE(WaitUntil([] { return TrayIconPixels() == 0; }, 2000)) << "the shell did not drop the icon";

  ::PostMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(WaitUntil([] { return TrayIconPixels() > 5; }, 2000))
      << "still false after 2000 ms: TrayIconPixels() > 5";
  StillWorking();
}

TEST(ShellEvents, TheEndOfTheSessionTakesTheIconAway) {
  MovePointer(kX, kY);
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  // The icon has to be seen first, or the zero awaited below could just mean it had not appeared
  // yet.
  ASSERT_TRUE(WaitUntil([] { return TrayIconPixels() > 5; }, 3000))
      << "still false after 3000 ms: TrayIconPixels() > 5";
  // As Windows does at log-off: every top-level window hears that the session ends.
  for (HWND w : WindowsOf(app.Id())) ::SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 2000, nullptr);
  EXPECT_TRUE(WaitUntil([] { return TrayIconPixels() == 0; }, 2000))
      << "still false after 2000 ms: TrayIconPixels() == 0";
  // Only the message was sent and no session really ends, so the process is expected to live on,
  // hotkey and lines included.
  ASSERT_TRUE(app.Running());
  StillWorking();
}
