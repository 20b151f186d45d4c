// Awkward moments a user can produce: ending the program with a dialog open, the hotkey during the
// Options dialog, and "Options..." chosen again while the dialog is open.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness.h"

using namespace e2e;

namespace {

constexpr int kX = 450, kY = 250;

bool LinesShown() { return LinesShownAround({kX, kY}); }
bool LinesGone() { return LinesGoneAround({kX, kY}); }

int VisibleWindowsTitled(DWORD pid, const std::wstring& caption) {
  int n = 0;
  for (HWND w : WindowsOf(pid)) n += ::IsWindowVisible(w) && TextOf(w) == caption;
  return n;
}


class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    MovePointer(kX, kY);
    ASSERT_TRUE(app_.WaitUntilReady()) << "Trevelyx did not start up";
    ASSERT_TRUE(WaitUntil(LinesShown, 3000)) << "no lines at the pointer within 3000 ms";
  }
  HWND Open(int item, const wchar_t* caption) {
    if (!OpenTrayMenu()) return nullptr;
    ChooseMenuItem(item);
    return WaitForWindow(app_.Id(), caption, 3000);
  }
  void Exit() {
    ASSERT_NE(nullptr, OpenTrayMenu()) << "the tray menu must work while a dialog is open";
    ChooseMenuItem(3);
  }
  Process app_{TrevelyxPath()};
};

}  // namespace

// "Exit" chosen in the tray menu while one of the program's windows is open over it: the menu
// item that opens it, and its caption.
struct OpenWindow {
  const char* name;
  int item;
  const wchar_t* caption;
};

void PrintTo(const OpenWindow& w, std::ostream* out) { *out << w.name; }

class HostileWhileOpen : public Hostile, public testing::WithParamInterface<OpenWindow> {};

TEST_P(HostileWhileOpen, ExitEndsCleanly) {
  ASSERT_NE(nullptr, Open(GetParam().item, GetParam().caption)) << "the window did not open from the tray menu";
  Exit();
  ASSERT_TRUE(app_.WaitForExit(5000)) << "Trevelyx did not end within 5 s of \"Exit\"";
  EXPECT_EQ(0u, app_.ExitCode());
}

INSTANTIATE_TEST_SUITE_P(Windows, HostileWhileOpen,
                         testing::Values(OpenWindow{"Options", 1, L"Options"}, OpenWindow{"About", 2, L"Information"}),
                         [](const testing::TestParamInfo<OpenWindow>& info) { return std::string(info.param.name); });

// The hotkey switches while the dialog is open (the dialog had the lines off: the first press puts
// them on over it), and it is pressed until the lines are the other way from the state before the
// dialog: the closing brings that state back, check mark included, or the lines stay as they are.
TEST_F(Hostile, TheHotKeyDuringOptionsIsOverriddenWhenItCloses) {
  for (const bool startOn : {true, false}) {
    SCOPED_TRACE(startOn ? "crosshair on" : "crosshair off");
    if (!startOn) {
      PressShiftBackSpace();
      ASSERT_TRUE(WaitUntil(LinesGone, 1000)) << "the lines did not go within 1000 ms";
    }
    HWND dialog = Open(1, L"Options");
    ASSERT_NE(nullptr, dialog);
    MovePointer(kX, kY);
    EXPECT_TRUE(WaitUntil(LinesGone, 1000)) << "the lines did not go within 1000 ms";
    // Each press is seen handled before the next, and before the dialog closes.
    PressShiftBackSpace();
    ASSERT_TRUE(WaitUntil(LinesShown, 10000)) << "the hotkey was not handled while the dialog was open";
    if (startOn) {
      PressShiftBackSpace();
      ASSERT_TRUE(WaitUntil(LinesGone, 10000)) << "the second press while the dialog was open was not handled";
    }
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dialog); }, 2000))
        << "still false after 2000 ms: !::IsWindowVisible(dialog)";
    MovePointer(kX, kY);
    if (startOn) {
      EXPECT_TRUE(WaitUntil(LinesShown, 2000)) << "closing the dialog did not bring the lines back on";
    } else {
      EXPECT_TRUE(WaitUntil(LinesGone, 2000)) << "closing the dialog did not take the lines away again";
    }
    EXPECT_EQ(startOn, EnableTicked(kX, kY));
  }
}

TEST_F(Hostile, OptionsChosenAgainWhileOpenLeavesTheStateRight) {
  HWND first = Open(1, L"Options");
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(1);
  // The second opening comes up over the first, which its modal loop disables.
  ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsTitled(app_.Id(), L"Options") == 2; }, 3000))
      << "the second Options did not open; visible: " << VisibleWindowsTitled(app_.Id(), L"Options");
  // No lines while either is open: the pointer at a new place, the screen watched for half a second,
  // twenty ticks.
  MovePointer(kX, kY);
  EXPECT_FALSE(WaitUntil([] { return !LinesGone(); }, 500)) << "lines came with two Options windows open";
  // Close the Options windows one at a time, the one the user can reach (enabled) first, as the user
  // can; each closing is waited for.
  for (int open = 2; open > 0; --open) {
    for (HWND w : WindowsOf(app_.Id()))
      if (::IsWindowVisible(w) && ::IsWindowEnabled(w) && TextOf(w) == L"Options") ::PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsTitled(app_.Id(), L"Options") == open - 1; }, 5000))
        << "an Options window did not close; still open: " << VisibleWindowsTitled(app_.Id(), L"Options");
  }
  MovePointer(kX, kY);
  if (!WaitUntil(LinesShown, 5000)) {
    Shot::Take().Save(L"hostile-options-twice-no-lines");
    ADD_FAILURE() << "the lines did not come back after both Options windows closed";
  }
  EXPECT_TRUE(EnableTicked(kX, kY));
  EXPECT_TRUE(app_.Running());
}
