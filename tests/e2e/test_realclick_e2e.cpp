// The tray menu as a person uses it: the icon right-clicked with the mouse through the X server, an
// item chosen with either mouse button or the keys, then typing goes on in the program they were in. Wine keeps
// two keyboard focuses, Windows' and the X server's, and keys from the X server go to the X one; a
// failure says which of the two was wrong.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "builds.h"
#include "harness.h"
#include "notepad.h"

using namespace e2e;

namespace {

constexpr int kX = 700, kY = 300;  // where the pointer rests while the lines are looked at

// One way through the menu, from the open menu to the moment Trevelyx is done with it.
struct MenuPath {
  const char* name;
  std::function<void(HWND menu, const Process& app)> take;
};

// Opens the dialog of menu item `item` with the keys, and closes it with `key`.
void ThroughDialog(int item, const wchar_t* caption, WORD key, const Process& app) {
  ChooseMenuItem(item);
  const HWND dialog = WaitForWindow(app.Id(), caption, 3000);
  ASSERT_NE(nullptr, dialog) << "no window captioned " << ::testing::PrintToString(std::wstring(caption));
  ASSERT_TRUE(WaitUntil([&] { return HasKeyboard(dialog); }, 3000)) << "the dialog never had the keyboard; "
                                                                    << InputState();
  PressKeys({key});
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 3000))
      << "the dialog did not close";
}

// Another program's tooltip that is on the screen (the shell's for our icon, say).
bool AnotherProgramsTooltipShown() {
  for (HWND w = ::FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); w;
       w = ::FindWindowExW(nullptr, w, L"tooltips_class32", nullptr)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid != ::GetCurrentProcessId() && ::IsWindowVisible(w)) return true;
  }
  return false;
}

const MenuPath kPaths[] = {
    {"Enable with Down and Enter", [](HWND, const Process&) { ChooseMenuItem(0); }},
    {"Enable clicked",
     [](HWND menu, const Process&) {
       RECT r;
       ::GetWindowRect(menu, &r);
       ClickThroughX({r.left + 30, r.top + 12});
       EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(menu); }, 2000)) << "the click on Enable did not close the menu";
     }},
    // As the system's menus allow: the menu opened with the right button takes a choice from it too.
    {"Enable clicked with the right button",
     [](HWND menu, const Process&) {
       RECT r;
       ::GetWindowRect(menu, &r);
       ClickThroughX({r.left + 30, r.top + 12}, 3);
       EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(menu); }, 2000))
           << "a right-click on Enable did not choose it: the menu stayed open";
     }},
    {"Options..., closed with Esc",
     [](HWND, const Process& app) { ThroughDialog(1, L"Options", VK_ESCAPE, app); }},
    // The pointer left resting on the icon: when the dialog closes, the system may hand the
    // activation to the icon's tooltip, which nobody types into.
    {"Options..., closed with Esc while the icon's tooltip shows",
     [](HWND, const Process& app) {
       ChooseMenuItem(1);
       const HWND dialog = WaitForWindow(app.Id(), L"Options", 3000);
       ASSERT_NE(nullptr, dialog) << "no Options dialog";
       ASSERT_TRUE(WaitUntil([&] { return HasKeyboard(dialog); }, 3000)) << "the dialog never had the keyboard";
       POINT icon{};
       ASSERT_TRUE(TrayIconPoint(&icon));
       MovePointer(icon.x, icon.y);
       ASSERT_TRUE(WaitUntil(AnotherProgramsTooltipShown, 5000)) << "the icon's tooltip never showed";
       PressKeys({VK_ESCAPE});
       EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 3000))
           << "the dialog did not close";
     }},
    {"About..., closed with Enter",
     [](HWND, const Process& app) { ThroughDialog(2, L"Information", VK_RETURN, app); }},
    {"Esc",
     [](HWND menu, const Process&) {
       PressKeys({VK_ESCAPE});
       EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(menu); }, 2000)) << "Esc did not close the menu";
     }},
    {"Exit",
     [](HWND, const Process& app) {
       ChooseMenuItem(3);
       EXPECT_TRUE(app.WaitForExit(5000)) << "Exit did not end Trevelyx";
     }},
};

// Where the user was when they clicked the icon.
struct Before {
  const char* name;
  bool taskbar;  // Windows makes the taskbar the foreground on a click in it; Wine leaves it be
};
const Before kBefore[] = {{"Notepad the foreground", false}, {"the taskbar the foreground, as on Windows", true}};

class RealClick : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    E2E_SKIP_UNLESS_IT_RUNS(GetParam());
    MovePointer(kX, kY);
    ASSERT_TRUE(notepad_.Started()) << "notepad.exe did not start";
    ASSERT_TRUE(notepad_.Focus()) << "notepad did not become the foreground window";
    // ...and clicked into with the mouse, as a person does: the X keyboard focus on its window.
    RECT r;
    ::GetWindowRect(notepad_.Window(), &r);
    ClickThroughX({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    MovePointer(kX, kY);
    ASSERT_TRUE(WaitUntil([&] { return notepad_.HasWindowsKeyboard() && XFocusOn(notepad_.Window()); }, 3000))
        << "a click into Notepad did not give it the keyboard: " << notepad_.KeyboardAt();
  }

  void StartTrevelyx() {
    app_ = std::make_unique<Process>(ExePath(GetParam()));
    ASSERT_TRUE(app_->WaitUntilReady()) << "Trevelyx did not start up";
    MovePointer(kX, kY);
    ASSERT_TRUE(WaitUntil([] { return LinesShownAround({kX, kY}); }, 3000)) << "no crosshair after start";
  }

  // "abc" typed into Notepad, the icon right-clicked with `before` in place, `path` taken through the
  // menu, then "def" typed: all of it must be in Notepad.
  void TypeAroundTheMenu(const MenuPath& path, const Before& before) {
    SCOPED_TRACE(std::string(path.name) + ", " + before.name);
    notepad_.Clear();
    notepad_.Type(L"abc");
    ASSERT_TRUE(WaitUntil([&] { return notepad_.Text() == L"abc"; }, 2000))
        << "typing before the click did not reach Notepad: " << ::testing::PrintToString(notepad_.Text());
    if (before.taskbar) {
      ASSERT_TRUE(MakeTheTaskbarTheForeground());
    }
    const HWND menu = OpenTrayMenuThroughX();
    ASSERT_NE(nullptr, menu);
    path.take(menu, *app_);
    MovePointer(kX, kY);

    // Windows' focus first: Notepad the foreground, its text field focused...
    const bool windows = WaitUntil([&] { return notepad_.HasWindowsKeyboard(); }, 3000);
    EXPECT_TRUE(windows) << "Windows' focus is not in Notepad's text field: " << notepad_.KeyboardAt();
    // ...then the X server's, where the keys typed next go.
    EXPECT_TRUE(WaitUntil([&] { return XFocusOn(notepad_.Window()); }, 3000))
        << "Windows' focus is " << (windows ? "right" : "wrong") << ", and the X keyboard focus is on \""
        << XFocusName() << "\", not on Notepad's window";
    notepad_.Type(L"def");
    EXPECT_TRUE(WaitUntil([&] { return notepad_.Text() == L"abcdef"; }, 2000))
        << "\"def\" typed after the menu did not all reach Notepad: it has "
        << ::testing::PrintToString(notepad_.Text()) << "; " << notepad_.KeyboardAt();
  }

  Notepad notepad_{{kX, kY}};
  std::unique_ptr<Process> app_;
};

}  // namespace

TEST_P(RealClick, KeysTypedAfterEachWayThroughTheTrayMenuReachTheUsersProgram) {
  ASSERT_NO_FATAL_FAILURE(StartTrevelyx());
  for (const MenuPath& path : kPaths) {
    for (const Before& before : kBefore) {
      if (!app_->Running()) {  // after Exit
        ASSERT_NO_FATAL_FAILURE(StartTrevelyx());
      }
      TypeAroundTheMenu(path, before);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

E2E_WITH_EACH_BUILD(RealClick);
