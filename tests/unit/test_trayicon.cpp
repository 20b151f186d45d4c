// The tray icon against a notification area that is not ready, answers late or restarts: the real
// component with its real hidden window and timer, in front of a shell the test plays (and once the
// Wine desktop's own shell).
#include <gtest/gtest.h>

#include "foreground.h"
#include "import_patch.h"
#include "pump.h"
#include "started.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frmMain.h"
#include "kit/trayicon.h"

namespace {

// How the played shell answers one NIM_ADD.
enum class AddAnswer {
  kFails,            // no notification area yet
  kTimesOut,         // too busy to answer, and the icon never came
  kTimesOutButAdds,  // too busy to answer in time, but it did add the icon
  kSucceeds,
};

// A notification area with room for our one icon. It answers the adds as its script says (the last
// answer repeats), and modify and delete as a shell does: only for an icon it holds.
class PlayedShell {
 public:
  explicit PlayedShell(std::vector<AddAnswer> script) : script_(std::move(script)) {}

  BOOL Answer(DWORD message, NOTIFYICONDATAW* nid) {
    calls_.push_back(message);
    owner_ = nid->hWnd;
    switch (message) {
      case NIM_ADD: {
        if (holds_) return Refuse(ERROR_ALREADY_EXISTS);
        const AddAnswer answer = script_[std::min(answered_, script_.size() - 1)];
        ++answered_;
        if (answer == AddAnswer::kFails) return Refuse(ERROR_FILE_NOT_FOUND);
        holds_ = answer != AddAnswer::kTimesOut;
        Take(*nid);
        return answer == AddAnswer::kSucceeds ? TRUE : Refuse(ERROR_TIMEOUT);
      }
      case NIM_MODIFY:
        if (!holds_) return Refuse(ERROR_FILE_NOT_FOUND);
        Take(*nid);
        return TRUE;
      case NIM_DELETE:
        if (!holds_) return Refuse(ERROR_FILE_NOT_FOUND);
        holds_ = false;
        return TRUE;
      default:
        return Refuse(ERROR_INVALID_PARAMETER);
    }
  }

  // What a shell that restarts does: it forgets every icon.
  void Restart() { holds_ = false; }

  bool Holds() const { return holds_; }
  const std::vector<DWORD>& Calls() const { return calls_; }
  size_t Count(DWORD message) const { return static_cast<size_t>(std::count(calls_.begin(), calls_.end(), message)); }
  size_t Adds() const { return Count(NIM_ADD); }
  HWND Owner() const { return owner_; }
  const std::wstring& Tip() const { return tip_; }
  bool HasIcon() const { return hasIcon_; }

 private:
  // As a shell does: only what the flags say is there.
  void Take(const NOTIFYICONDATAW& nid) {
    if (nid.uFlags & NIF_TIP) tip_ = nid.szTip;
    if (nid.uFlags & NIF_ICON) hasIcon_ = nid.hIcon != nullptr;
  }

  static BOOL Refuse(DWORD error) {
    ::SetLastError(error);
    return FALSE;
  }

  std::vector<AddAnswer> script_;
  size_t answered_ = 0;
  bool holds_ = false;
  std::vector<DWORD> calls_;
  HWND owner_ = nullptr;
  std::wstring tip_;
  bool hasIcon_ = false;
};

// Puts a stand-in in front of the shell for one scope.
class ShellStandIn {
 public:
  using Answer = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;
  explicit ShellStandIn(Answer answer)
      : answer_(std::move(answer)), outer_(current_), patch_("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<const void*>(&Call)) {
    current_ = this;
  }
  ~ShellStandIn() { current_ = outer_; }
  ShellStandIn(const ShellStandIn&) = delete;
  ShellStandIn& operator=(const ShellStandIn&) = delete;

 private:
  static BOOL WINAPI Call(DWORD message, PNOTIFYICONDATAW data) { return current_->answer_(message, data); }

  static ShellStandIn* current_;
  Answer answer_;
  ShellStandIn* outer_;
  ImportPatch patch_;  // the program's own call to the shell comes here
};
ShellStandIn* ShellStandIn::current_ = nullptr;

constexpr wchar_t kHint[] = L"Trevelyx - Right click for options";
// Long enough for a few retries on a loaded machine, where WM_TIMER comes late.
constexpr DWORD kRetriesMs = 4 * TTrayIcon::kAddRetryMs + 500;
// Long enough for one more retry to have come if the timer still ran.
constexpr DWORD kOneMoreRetryMs = TTrayIcon::kAddRetryMs + 500;

std::unique_ptr<TTrayIcon> ShownIcon() {
  auto icon = std::make_unique<TTrayIcon>(nullptr);
  icon->SetIcon(::LoadIconW(nullptr, IDI_APPLICATION));
  icon->SetHint(kHint);
  icon->SetVisible(true);
  return icon;
}

struct StartCase {
  const char* name;
  std::vector<AddAnswer> script;
  size_t adds;  // until the icon is there, and no more after that
};

// Test names show the case's name, not its bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class SlowShellAtStart : public ::testing::TestWithParam<StartCase> {};

}  // namespace

TEST_P(SlowShellAtStart, TheIconArrivesOnceWithItsTooltipAndLeavesWithTheComponent) {
  const StartCase& c = GetParam();
  PlayedShell shell(c.script);
  ShellStandIn standIn([&shell](DWORD m, NOTIFYICONDATAW* nid) { return shell.Answer(m, nid); });

  auto icon = ShownIcon();
  ASSERT_TRUE(PumpUntil([&] { return shell.Holds(); }, kRetriesMs)) << "adds tried: " << shell.Adds();
  EXPECT_EQ(kHint, shell.Tip());
  EXPECT_TRUE(shell.HasIcon());
  Pump(kOneMoreRetryMs);
  EXPECT_EQ(c.adds, shell.Adds()) << "the adds go on once the icon is there";

  icon.reset();
  EXPECT_FALSE(shell.Holds()) << "the icon was left behind";
  EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), shell.Calls().back());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SlowShellAtStart,
    ::testing::Values(
        StartCase{"AtOnce", {AddAnswer::kSucceeds}, 1},
        StartCase{"AfterTwoFailures", {AddAnswer::kFails, AddAnswer::kFails, AddAnswer::kSucceeds}, 3},
        // The shell was too slow to say so, but it holds the icon: no second add.
        StartCase{"TimedOutButAdded", {AddAnswer::kTimesOutButAdds}, 1},
        StartCase{"AfterATimeOutThatAddedNothing", {AddAnswer::kTimesOut, AddAnswer::kSucceeds}, 2}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

namespace {

// The ways retrying ends while the shell still refuses the icon.
struct GiveUpCase {
  const char* name;
  std::function<void(std::unique_ptr<TTrayIcon>& icon, HWND iconWindow)> end;
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

class ShellNeverReady : public ::testing::TestWithParam<GiveUpCase> {};

}  // namespace

TEST_P(ShellNeverReady, RetryingStopsAndNothingIsLeft) {
  PlayedShell shell({AddAnswer::kFails});
  ShellStandIn standIn([&shell](DWORD m, NOTIFYICONDATAW* nid) { return shell.Answer(m, nid); });

  auto icon = ShownIcon();
  ASSERT_TRUE(PumpUntil([&] { return shell.Adds() >= 2; }, kRetriesMs)) << "the add was not tried again";
  GetParam().end(icon, shell.Owner());
  const size_t calls = shell.Calls().size();
  Pump(kOneMoreRetryMs);
  EXPECT_EQ(calls, shell.Calls().size()) << "still calling the shell";
  EXPECT_EQ(0u, shell.Count(NIM_DELETE)) << "there was no icon to delete";
  EXPECT_FALSE(shell.Holds());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ShellNeverReady,
    ::testing::Values(GiveUpCase{"Exit", [](std::unique_ptr<TTrayIcon>& icon, HWND) { icon.reset(); }},
                      GiveUpCase{"Hidden", [](std::unique_ptr<TTrayIcon>& icon, HWND) { icon->SetVisible(false); }},
                      GiveUpCase{"EndOfSession",
                                 [](std::unique_ptr<TTrayIcon>&, HWND iconWindow) {
                                   ::SendMessageW(iconWindow, WM_ENDSESSION, TRUE, 0);
                                 }}),
    [](const ::testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

TEST(SlowShell, ShowingAgainAfterHidingStartsOver) {
  PlayedShell shell({AddAnswer::kFails, AddAnswer::kFails, AddAnswer::kSucceeds});
  ShellStandIn standIn([&shell](DWORD m, NOTIFYICONDATAW* nid) { return shell.Answer(m, nid); });
  auto icon = ShownIcon();
  icon->SetVisible(false);
  Pump(kOneMoreRetryMs);
  EXPECT_EQ(1u, shell.Adds());
  icon->SetVisible(true);
  EXPECT_TRUE(PumpUntil([&] { return shell.Holds(); }, kRetriesMs))
      << "still false after kRetriesMs: shell.Holds()";
  icon.reset();
  EXPECT_FALSE(shell.Holds());
}

namespace {

struct TaskbarCase {
  const char* name;
  bool shellRestarted;  // false: a "TaskbarCreated" while the shell still holds the icon
  std::vector<AddAnswer> script;
};

void PrintTo(const TaskbarCase& c, std::ostream* os) { *os << c.name; }

class TaskbarCreatedAgain : public ::testing::TestWithParam<TaskbarCase> {};

}  // namespace

TEST_P(TaskbarCreatedAgain, TheIconIsThereAgainAndLeavesWithTheComponent) {
  const TaskbarCase& c = GetParam();
  PlayedShell shell(c.script);
  ShellStandIn standIn([&shell](DWORD m, NOTIFYICONDATAW* nid) { return shell.Answer(m, nid); });
  auto icon = ShownIcon();
  ASSERT_TRUE(shell.Holds());

  if (c.shellRestarted) shell.Restart();
  const size_t before = shell.Adds();
  // As the shell announces itself: to every top-level window.
  ::PostMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return shell.Adds() > before && shell.Holds(); }, kRetriesMs))
      << "still false after kRetriesMs: shell.Adds() > before && shell.Holds()";
  EXPECT_EQ(kHint, shell.Tip());
  const size_t adds = shell.Adds();
  Pump(kOneMoreRetryMs);
  EXPECT_EQ(adds, shell.Adds()) << "the adds go on once the icon is there";

  icon.reset();
  EXPECT_FALSE(shell.Holds()) << "the icon was left behind";
  EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), shell.Calls().back());
}

INSTANTIATE_TEST_SUITE_P(
    Shells, TaskbarCreatedAgain,
    ::testing::Values(
        TaskbarCase{"Restarted", true, {AddAnswer::kSucceeds}},
        TaskbarCase{"RestartedAndNotReadyAtOnce", true, {AddAnswer::kSucceeds, AddAnswer::kFails, AddAnswer::kSucceeds}},
        TaskbarCase{"StillHoldingTheIcon", false, {AddAnswer::kSucceeds}}),
    [](const ::testing::TestParamInfo<TaskbarCase>& info) { return std::string(info.param.name); });

namespace {

// The shell's own Shell_NotifyIconW, whatever this executable's import of it points at now.
BOOL RealShellNotify(DWORD message, PNOTIFYICONDATAW data) {
  using Fn = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
  static const auto real = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"shell32.dll"), "Shell_NotifyIconW")));
  return real(message, data);
}

// Asks the Wine desktop's notification area whether it holds the icon of `owner`.
bool RealShellHolds(HWND owner) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = owner;
  nid.uID = 1;
  return RealShellNotify(NIM_MODIFY, &nid) != FALSE;
}

}  // namespace

TEST(RealShell, AnAddRefusedOnceIsRetriedIntoTheNotificationAreaAndRemovedAtTheEnd) {
  int refused = 0;
  HWND owner = nullptr;
  ShellStandIn standIn([&](DWORD m, NOTIFYICONDATAW* nid) -> BOOL {
    owner = nid->hWnd;
    if (m == NIM_ADD && refused++ == 0) {
      ::SetLastError(ERROR_TIMEOUT);
      return FALSE;
    }
    return RealShellNotify(m, nid);
  });

  auto icon = ShownIcon();
  ASSERT_NE(nullptr, owner);
  EXPECT_FALSE(RealShellHolds(owner));
  EXPECT_TRUE(PumpUntil([&] { return RealShellHolds(owner); }, kRetriesMs))
      << "still false after kRetriesMs: RealShellHolds(owner)";
  icon.reset();
  EXPECT_FALSE(RealShellHolds(owner)) << "the icon was left behind";
}

namespace {

class MainFormWithSlowShell : public ::testing::Test {
 protected:
  MainFormWithSlowShell()
      : shell_({AddAnswer::kFails, AddAnswer::kFails, AddAnswer::kSucceeds}),
        standIn_([this](DWORD m, NOTIFYICONDATAW* nid) { return shell_.Answer(m, nid); }) {}
  void SetUp() override {
    app_ = StartApplication();
    ASSERT_NE(nullptr, Form1);
  }
  void TearDown() override {
    app_.reset();
    Form1 = nullptr;
  }

  PlayedShell shell_;
  ShellStandIn standIn_;
  std::unique_ptr<TApplication> app_;
};

void PressShiftBackSpace() {
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[3].ki.wVk = VK_SHIFT;
  in[1].ki.wVk = in[2].ki.wVk = VK_BACK;
  in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(4, in, sizeof(INPUT));
}

}  // namespace

TEST_F(MainFormWithSlowShell, StartsAndWorksWhileTheIconWaitsThenTheIconComesAndGoesAtExit) {
  EXPECT_FALSE(shell_.Holds());
  EXPECT_TRUE(Form1->jvdsktplrt1->Showing());
  EXPECT_TRUE(Form1->tmr1->Enabled());

  PressShiftBackSpace();
  EXPECT_TRUE(PumpUntil([] { return !Form1->tmr1->Enabled(); }, 1000)) << "the hotkey did not reach the toggle";
  PressShiftBackSpace();
  EXPECT_TRUE(PumpUntil([] { return Form1->tmr1->Enabled(); }, 1000))
      << "still false after 1000 ms: Form1->tmr1->Enabled()";

  ASSERT_TRUE(PumpUntil([&] { return shell_.Holds(); }, kRetriesMs))
      << "still false after kRetriesMs: shell_.Holds()";
  EXPECT_EQ(L"Trevelyx - Right click for options", shell_.Tip());
  EXPECT_EQ(3u, shell_.Adds());

  Form1->Exit1->Click();
  app_->Run();
  app_.reset();
  Form1 = nullptr;
  EXPECT_FALSE(shell_.Holds()) << "the icon was left behind";
}

namespace {

// Keys for the tray menu, posted to this thread from inside the menu's own loop once the menu is on
// the screen; the menu reads the keyboard messages of its thread.
std::vector<WPARAM> gMenuKeys;
bool gMenuSeen = false;

HWND OurVisibleMenu() {
  for (HWND m = ::FindWindowExW(nullptr, nullptr, L"#32768", nullptr); m; m = ::FindWindowExW(nullptr, m, L"#32768", nullptr))
    if (::IsWindowVisible(m) && IsOurProcessWindow(m)) return m;
  return nullptr;
}

void CALLBACK TypeIntoMenu(HWND, UINT, UINT_PTR, DWORD) {
  const HWND menu = OurVisibleMenu();
  if (!menu || gMenuSeen) return;
  gMenuSeen = true;
  for (WPARAM key : gMenuKeys) {
    ::PostMessageW(menu, WM_KEYDOWN, key, 1);
    ::PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
  }
}

struct MenuCase {
  const char* name;
  std::vector<WPARAM> keys;
  bool aboutRuns;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class TrayMenuChoice : public MainFormWithSlowShell, public ::testing::WithParamInterface<MenuCase> {};

}  // namespace

// The chosen item runs from the message loop once the menu and the shell's callback that opened it
// are over, with the foreground still ours (a dialog it opens can take it); then the keyboard goes
// back to the window the user was in. A menu closed with no choice gives it back as well.
TEST_P(TrayMenuChoice, TheItemRunsAfterTheMenuAndTheCallbackThenTheKeyboardGoesBack) {
  const MenuCase& c = GetParam();
  ASSERT_TRUE(PumpUntil([&] { return shell_.Holds(); }, kRetriesMs)) << "the icon never came";
  const HWND user = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 300, 200, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, user);
  ASSERT_TRUE(MakeForeground(user)) << "the user's window never had the foreground";

  bool callbackReturned = false, ran = false, ranAfterTheCallback = false, menuGoneWhenItRan = false,
       foregroundOursWhenItRan = false;
  Form1->About1->OnClick = [&](TObject*) {
    ran = true;
    ranAfterTheCallback = callbackReturned;
    menuGoneWhenItRan = OurVisibleMenu() == nullptr;
    foregroundOursWhenItRan = IsOurProcessWindow(::GetForegroundWindow()) && ::GetForegroundWindow() != user;
  };
  gMenuKeys = c.keys;
  gMenuSeen = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, TypeIntoMenu);
  // What the shell does on a right-click on the icon.
  ::SendMessageW(shell_.Owner(), kMsgTrayCallback, 1, WM_RBUTTONUP);
  callbackReturned = true;
  EXPECT_FALSE(gMenuSeen) << "the menu opened inside the shell's callback";
  EXPECT_TRUE(PumpUntil([] { return gMenuSeen; }, 3000)) << "the menu never came up";
  ::KillTimer(nullptr, timer);

  if (c.aboutRuns) {
    EXPECT_TRUE(PumpUntil([&] { return ran; }, 2000)) << "the chosen item never ran";
    EXPECT_TRUE(ranAfterTheCallback);
    EXPECT_TRUE(menuGoneWhenItRan) << "the item ran while the menu was still open";
    EXPECT_TRUE(foregroundOursWhenItRan) << "the keyboard went back before the item had run";
  }
  EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == user; }, 2000))
      << "the keyboard did not go back to the user's window; the foreground is " << ::GetForegroundWindow();
  EXPECT_EQ(nullptr, OurVisibleMenu());
  EXPECT_FALSE(!c.aboutRuns && ran) << "an item ran with no choice made";
  ::DestroyWindow(user);
}

INSTANTIATE_TEST_SUITE_P(
    TrayIcon, TrayMenuChoice,
    ::testing::Values(
        // Enable, Options..., a line, About..., a line, Exit: up twice from nothing is About.
        MenuCase{"About", {VK_UP, VK_UP, VK_RETURN}, true},
        MenuCase{"Escape", {VK_ESCAPE}, false}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

namespace {

// Closes whichever menu of ours is open, and counts the menus it saw (each is made anew when shown).
HMENU gFirstMenu = nullptr;
int gMenusSeen = 0;
std::function<void()> gOnFirstMenu;

void CALLBACK CloseMenus(HWND, UINT, UINT_PTR, DWORD) {
  const HWND open = OurVisibleMenu();
  if (!open) return;
  const auto menu = reinterpret_cast<HMENU>(::SendMessageW(open, MN_GETHMENU, 0, 0));
  if (!gFirstMenu) {
    gFirstMenu = menu;
    gMenusSeen = 1;
    if (gOnFirstMenu) gOnFirstMenu();
  } else if (menu != gFirstMenu) {
    ++gMenusSeen;
  }
  ::EndMenu();
}

LRESULT CALLBACK MarkHandled(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR handled) {
  if (msg == WM_APP) *reinterpret_cast<bool*>(handled) = true;
  return ::DefSubclassProc(w, msg, wp, lp);
}

class TrayCallback : public MainFormWithSlowShell {
 protected:
  void SetUp() override {
    MainFormWithSlowShell::SetUp();
    ASSERT_TRUE(PumpUntil([&] { return shell_.Holds(); }, kRetriesMs)) << "the icon never came";
    gFirstMenu = nullptr;
    gMenusSeen = 0;
    gOnFirstMenu = nullptr;
    timer_ = ::SetTimer(nullptr, 0, 20, CloseMenus);
  }
  void TearDown() override {
    ::KillTimer(nullptr, timer_);
    gOnFirstMenu = nullptr;
    MainFormWithSlowShell::TearDown();
  }
  void RightClick() { ::SendMessageW(shell_.Owner(), kMsgTrayCallback, 1, WM_RBUTTONUP); }
  // Handles this thread's messages until everything queued so far has been handled.
  void HandleQueued() {
    bool handled = false;
    const HWND marker = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ::SetWindowSubclass(marker, MarkHandled, 1, reinterpret_cast<DWORD_PTR>(&handled));
    ::PostMessageW(marker, WM_APP, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return handled; }, 5000)) << "the queue was never worked through";
    ::DestroyWindow(marker);
  }
  UINT_PTR timer_ = 0;
};

}  // namespace

// A command of an earlier menu still in the queue when the icon is right-clicked runs from the
// message loop, not inside the shell's call (where a dialog it opened would be modal).
TEST_F(TrayCallback, ACommandQueuedBeforeTheRightClickDoesNotRunInsideIt) {
  // About's command number, read from the menu as it shows.
  UINT about = 0;
  gOnFirstMenu = [&] { about = ::GetMenuItemID(gFirstMenu, 3); };
  RightClick();
  HandleQueued();
  ASSERT_NE(0u, about) << "no menu to read About's command from";
  ASSERT_NE(static_cast<UINT>(-1), about);

  bool inCallback = false, ran = false, ranInCallback = false;
  Form1->About1->OnClick = [&](TObject*) {
    ran = true;
    ranInCallback = inCallback;
  };
  gFirstMenu = nullptr;
  ::PostMessageW(app_->Handle(), WM_COMMAND, about, 0);
  inCallback = true;
  RightClick();
  inCallback = false;
  HandleQueued();
  EXPECT_TRUE(ran) << "the queued command never ran";
  EXPECT_FALSE(ranInCallback) << "the queued command ran inside the shell's callback";
  EXPECT_EQ(1, gMenusSeen) << "the right-click opened no menu";
}

// What another thread's SendMessage to one of our windows sees, and whether the shell's call was
// under way when it ran.
struct SentSeen {
  const bool* inCallback;
  bool handled = false, handledInCallback = false;
};

LRESULT CALLBACK MarkSent(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR seen) {
  if (msg == WM_APP + 1) {
    SentSeen& s = *reinterpret_cast<SentSeen*>(seen);
    s.handled = true;
    s.handledInCallback = *s.inCallback;
  }
  return ::DefSubclassProc(w, msg, wp, lp);
}

DWORD WINAPI SendFromAnotherThread(void* window) {
  ::SendMessageW(static_cast<HWND>(window), WM_APP + 1, 0, 0);
  return 0;
}

// A message another thread has sent us, waiting when the shell tells of the right-click, is handled
// from the message loop afterwards: the icon retrieves no message inside the shell's call, where a
// sent message would otherwise be handled.
TEST_F(TrayCallback, AMessageSentFromAnotherThreadWaitsUntilTheShellsCallHasReturned) {
  bool inCallback = false;
  SentSeen seen{&inCallback};
  const HWND target = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, target);
  ::SetWindowSubclass(target, MarkSent, 1, reinterpret_cast<DWORD_PTR>(&seen));
  const HANDLE sender = ::CreateThread(nullptr, 0, SendFromAnotherThread, target, 0, nullptr);
  ASSERT_NE(nullptr, sender);
  // Waiting in our queue, unhandled: this thread retrieves nothing until the right-click.
  const DWORD start = ::GetTickCount();
  while (!(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && ::GetTickCount() - start < 5000)
    ::WaitForSingleObject(sender, 1);
  EXPECT_TRUE(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) << "the other thread's message never arrived";
  inCallback = true;
  RightClick();
  inCallback = false;
  HandleQueued();
  EXPECT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(sender, 0) == WAIT_OBJECT_0; }, 5000))
      << "the other thread's SendMessage never returned";
  ::CloseHandle(sender);
  ::DestroyWindow(target);
  EXPECT_TRUE(seen.handled) << "the sent message was never handled";
  EXPECT_FALSE(seen.handledInCallback) << "the sent message was handled inside the shell's callback";
  EXPECT_EQ(1, gMenusSeen) << "the right-click opened no menu";
}

// The shell tells of a right-click on the icon while its menu is open: no second menu opens, inside
// the first or after it.
TEST_F(TrayCallback, ASecondRightClickDuringTheMenuOpensNoSecondMenu) {
  gOnFirstMenu = [this] { RightClick(); };
  RightClick();
  HandleQueued();
  EXPECT_NE(nullptr, gFirstMenu) << "the first right-click opened no menu";
  EXPECT_EQ(1, gMenusSeen) << "a second menu opened";
  // ...and the icon's menu opens again afterwards.
  gFirstMenu = nullptr;
  gOnFirstMenu = nullptr;
  RightClick();
  HandleQueued();
  EXPECT_EQ(1, gMenusSeen) << "no menu on the next right-click";
}

namespace {

// Refuses the next window made with the menu's stand-in's look (a 1 by 1 pop-up that is never
// activated), as the system does when it is out of window handles.
bool gRefuseStandIn = false;
LRESULT CALLBACK RefuseStandIn(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND && gRefuseStandIn) {
    const CREATESTRUCTW& cs = *reinterpret_cast<CBT_CREATEWNDW*>(lp)->lpcs;
    if ((cs.style & WS_POPUP) && (cs.dwExStyle & WS_EX_NOACTIVATE) && cs.cx == 1 && cs.cy == 1) {
      gRefuseStandIn = false;
      return 1;
    }
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

// Whether an error box was up, and whether the shell's call was under way when it was; closes it.
struct ErrorBoxSeen {
  const bool* inCallback = nullptr;
  bool seen = false, seenInCallback = false;
};
ErrorBoxSeen* gErrorBox = nullptr;

BOOL CALLBACK CloseErrorBox(HWND w, LPARAM) {
  wchar_t cls[16] = {};
  ::GetClassNameW(w, cls, 16);
  if (!::IsWindowVisible(w) || std::wstring(cls) != L"#32770") return TRUE;
  gErrorBox->seen = true;
  gErrorBox->seenInCallback = gErrorBox->seenInCallback || *gErrorBox->inCallback;
  ::PostMessageW(w, WM_COMMAND, IDOK, 0);
  return TRUE;
}
void CALLBACK WatchErrorBoxes(HWND, UINT, UINT_PTR, DWORD) {
  if (gErrorBox) ::EnumThreadWindows(::GetCurrentThreadId(), CloseErrorBox, 0);
}

}  // namespace

// When the foreground cannot be taken for the menu, the error says so from the message loop, after
// the shell's call has returned: a box inside it would hold the shell up for as long as it is open.
TEST_F(TrayCallback, AFailureToTakeTheForegroundShowsItsBoxAfterTheShellsCall) {
  bool inCallback = false;
  ErrorBoxSeen box;
  box.inCallback = &inCallback;
  gErrorBox = &box;
  const HHOOK hook = ::SetWindowsHookExW(WH_CBT, RefuseStandIn, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  const UINT_PTR watcher = ::SetTimer(nullptr, 0, 20, WatchErrorBoxes);
  gRefuseStandIn = true;
  inCallback = true;
  RightClick();
  inCallback = false;
  const bool refused = !gRefuseStandIn;
  EXPECT_TRUE(PumpUntil([&] { return box.seen; }, 5000)) << "no error box for the window that could not be made";
  ::KillTimer(nullptr, watcher);
  ::UnhookWindowsHookEx(hook);
  gErrorBox = nullptr;
  gRefuseStandIn = false;
  ASSERT_TRUE(refused) << "the right-click made no stand-in window to refuse";
  EXPECT_FALSE(box.seenInCallback) << "the error box showed inside the shell's callback";
  EXPECT_EQ(0, gMenusSeen) << "a menu opened without its stand-in";
  // ...and the next right-click opens the menu.
  RightClick();
  HandleQueued();
  EXPECT_EQ(1, gMenusSeen) << "no menu on the next right-click";
}
