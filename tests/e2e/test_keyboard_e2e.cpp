// Trevelyx beside the program the user types in: switching the lines, the tray menu and the
// dialogs never leave that program without its keyboard, and Alt+F4 meant for it never ends us.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "harness.h"
#include "notepad.h"

using namespace e2e;

namespace {

constexpr int kX = 700, kY = 300;  // where the pointer rests while the lines are looked at

bool LinesShown() { return LinesShownAround({kX, kY}); }
bool LinesGone() { return LinesGoneAround({kX, kY}); }

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    MovePointer(kX, kY);
    ASSERT_TRUE(notepad_.Started()) << "notepad.exe did not start";
    ASSERT_TRUE(notepad_.Focus()) << "notepad did not become the foreground window";
    ASSERT_TRUE(app_.WaitUntilReady()) << "Trevelyx did not start up";
    if (!WaitUntil(LinesShown, 3000)) {
      Shot::Take().Save(L"keyboard-no-lines-at-start");
      FAIL() << "no crosshair after start";
    }
    EXPECT_EQ(notepad_.Window(), ::GetForegroundWindow()) << "starting Trevelyx took the keyboard";
  }
  HWND Overlay() const {
    return FindWindowOf(app_.Id(), [](HWND w) { return TextOf(w) == L"Form1"; });
  }
  // The user's program is there first; Trevelyx starts beside it.
  Notepad notepad_{{kX, kY}};
  Process app_{TrevelyxPath()};
};

struct SwitchWay {
  const char* name;
  std::function<void()> toggle;
  bool throughMenu;  // the menu holds the keyboard while it is open, and gives it back as it closes
};

const SwitchWay kSwitchWays[] = {
    {"the hotkey", [] { PressShiftBackSpace(); }, false},
    {"the hotkey sent by a program (SendInput)", [] { SendInputKeys({VK_SHIFT, VK_BACK}); }, false},
    {"Enable in the tray menu",
     [] {
       ASSERT_NE(nullptr, OpenTrayMenu());
       ChooseMenuItem(0);
       MovePointer(kX, kY);
     },
     true},
    // On Windows a click on the taskbar makes it the foreground window before the tray icon hears of
    // the click; Wine leaves the foreground where it was, so the test puts it on the taskbar first.
    {"Enable in the tray menu, clicked while the taskbar is the foreground (as on Windows)",
     [] {
       ASSERT_TRUE(MakeTheTaskbarTheForeground());
       ASSERT_NE(nullptr, OpenTrayMenu());
       ChooseMenuItem(0);
       MovePointer(kX, kY);
     },
     true},
};

}  // namespace

// Lines off and on again, each way: Notepad keeps the foreground and every letter typed after each
// switch; then Alt+F4 closes Notepad, not Trevelyx, which keeps its lines.
TEST_F(Keyboard, SwitchingTheLinesLeavesTheKeyboardWithTheUsersProgram) {
  for (const SwitchWay& way : kSwitchWays) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(notepad_.Focus());
    notepad_.Clear();
    notepad_.Type(L"abc");

    // The hotkey never takes the foreground; after the menu, Notepad has the keyboard again once
    // the menu has handed it back.
    const auto keyboardWithNotepad = [&] {
      if (!way.throughMenu) {
        EXPECT_EQ(notepad_.Window(), ::GetForegroundWindow());
      }
      EXPECT_TRUE(WaitUntil([&] { return notepad_.HasKeyboard(); }, 3000)) << notepad_.KeyboardAt();
    };
    way.toggle();
    EXPECT_TRUE(WaitUntil(LinesGone, 2000)) << "the lines did not switch off";
    keyboardWithNotepad();
    notepad_.Type(L"def");

    way.toggle();
    if (!WaitUntil(LinesShown, 2000)) {
      Shot::Take().Save(L"keyboard-lines-missing");
      ADD_FAILURE() << "the lines did not come back";
    }
    keyboardWithNotepad();
    EXPECT_NE(Overlay(), ::GetForegroundWindow());
    notepad_.Type(L"ghi");
    EXPECT_EQ(L"abcdefghi", notepad_.Text());
  }

  notepad_.MarkSaved();
  PressKeys({VK_MENU, VK_F4});
  EXPECT_TRUE(notepad_.Proc().WaitForExit(5000)) << "Alt+F4 did not reach Notepad";
  Pump(300);
  EXPECT_TRUE(app_.Running()) << "Alt+F4 meant for Notepad ended Trevelyx";
  EXPECT_TRUE(WaitUntil(LinesShown, 2000)) << "no lines at the pointer within 2000 ms";
}

// A dialog from the tray menu has the keyboard while it is open and gives it back when it closes.
TEST_F(Keyboard, TheDialogsGiveTheKeyboardBackWhenTheyClose) {
  struct Dialog {
    const char* name;
    int menuItem;
    const wchar_t* caption;
    const wchar_t* typedAfter;
  };
  const Dialog kDialogs[] = {{"Options", 1, L"Options", L"xy"}, {"About", 2, L"Information", L"zw"}};
  std::wstring typed;
  for (const Dialog& d : kDialogs) {
    SCOPED_TRACE(d.name);
    ASSERT_NE(nullptr, OpenTrayMenu());
    ChooseMenuItem(d.menuItem);
    HWND dialog = WaitForWindow(app_.Id(), d.caption, 3000);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(WaitUntil([&] { return HasKeyboard(dialog); }, 2000)) << "the dialog has no keyboard";
    PressKeys({VK_RETURN});  // OK
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 3000))
        << "still false after 3000 ms: !::IsWindow(dialog) || !::IsWindowVisible(dialog)";
    MovePointer(kX, kY);
    EXPECT_TRUE(WaitUntil([this] { return notepad_.HasKeyboard(); }, 2000))
        << "the keyboard did not go back to Notepad's text: " << notepad_.KeyboardAt();
    EXPECT_NE(Overlay(), ::GetForegroundWindow());
    EXPECT_TRUE(WaitUntil(LinesShown, 2000)) << "no lines at the pointer within 2000 ms";
    notepad_.Type(d.typedAfter);
    typed += d.typedAfter;
    EXPECT_EQ(typed, notepad_.Text());
  }
}

namespace {
bool MenuClosed() { return VisibleMenu() == nullptr; }
}  // namespace

// The tray menu answers the keyboard wherever the user is: beside Notepad, while About is open
// (lines on) and while Options is open (lines suspended). Esc or a click elsewhere closes it, and the
// keyboard goes back to the window that had it.
TEST_F(Keyboard, TheTrayMenuAnswersTheKeyboardAndGivesItBack) {
  notepad_.Clear();
  ASSERT_NE(nullptr, OpenTrayMenu());
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil(MenuClosed, 2000)) << "Esc did not close the menu";
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil([this] { return notepad_.HasKeyboard(); }, 2000)) << notepad_.KeyboardAt();
  notepad_.Type(L"ab");
  EXPECT_EQ(L"ab", notepad_.Text()) << "the menu's keys reached Notepad, or Notepad lost the keyboard";

  ASSERT_NE(nullptr, OpenTrayMenu());
  Click(kX, 60);  // the empty desktop above Notepad
  EXPECT_TRUE(WaitUntil(MenuClosed, 2000)) << "a click elsewhere did not close the menu";
  ASSERT_TRUE(notepad_.Focus());

  struct Open {
    const char* name;
    int menuItem;
    const wchar_t* caption;
    bool linesOn;
  };
  for (const Open& o : {Open{"About", 2, L"Information", true}, Open{"Options", 1, L"Options", false}}) {
    SCOPED_TRACE(o.name);
    ASSERT_NE(nullptr, OpenTrayMenu());
    ChooseMenuItem(o.menuItem);
    HWND dialog = WaitForWindow(app_.Id(), o.caption, 3000);
    ASSERT_NE(nullptr, dialog);
    MovePointer(kX, kY);
    EXPECT_EQ(o.linesOn, WaitUntil(LinesShown, 1000));

    // Over the open dialog: "Enable" switches the lines (off, or on from the suspension's view),
    // and Esc closes a second opening without a choice.
    ASSERT_NE(nullptr, OpenTrayMenu());
    ChooseMenuItem(0);
    ASSERT_TRUE(WaitUntil(MenuClosed, 2000)) << "Down, Enter did not choose Enable";
    MovePointer(kX, kY);
    if (o.linesOn) {
      EXPECT_TRUE(WaitUntil(LinesGone, 2000)) << "Enable chosen with the keys did nothing";
    }
    ASSERT_NE(nullptr, OpenTrayMenu());
    PressKeys({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil(MenuClosed, 2000))
        << "still false after 2000 ms: MenuClosed()";
    EXPECT_TRUE(::IsWindowVisible(dialog));

    // The dialog has the keyboard again: Esc closes it; then Notepad has it.
    MovePointer(kX, kY);
    EXPECT_TRUE(WaitUntil([&] { return HasKeyboard(dialog); }, 2000))
        << "still false after 2000 ms: HasKeyboard(dialog)";
    PressKeys({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 3000))
        << "still false after 3000 ms: !::IsWindow(dialog) || !::IsWindowVisible(dialog)";
    EXPECT_TRUE(WaitUntil([this] { return notepad_.HasKeyboard(); }, 2000)) << notepad_.KeyboardAt();
    if (o.linesOn) {  // back on for the next round, with the keys
      ASSERT_NE(nullptr, OpenTrayMenu());
      ChooseMenuItem(0);
      MovePointer(kX, kY);
      EXPECT_TRUE(WaitUntil(LinesShown, 2000)) << "no lines at the pointer within 2000 ms";
    }
  }
  // Options restored the state it suspended: on.
  EXPECT_TRUE(WaitUntil(LinesShown, 2000)) << "no lines at the pointer within 2000 ms";
  notepad_.Type(L"cd");
  EXPECT_EQ(L"abcd", notepad_.Text());
}

// Should the overlay be told to close all the same (a task manager does that), Trevelyx ends as
// "Exit" ends it.
TEST_F(Keyboard, ClosingTheOverlayEndsTrevelyxCleanly) {
  HWND overlay = Overlay();
  ASSERT_NE(nullptr, overlay);
  ::PostMessageW(overlay, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app_.WaitForExit(5000));
  EXPECT_EQ(0u, app_.ExitCode());
  EXPECT_EQ(notepad_.Window(), ::GetForegroundWindow());
}
