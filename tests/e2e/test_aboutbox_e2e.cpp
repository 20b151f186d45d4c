// Trevelyx.exe in the Wine desktop: the About box opened from the tray menu, its text, where it
// shows, and the ways it is dismissed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "notice_util.h"

using namespace e2e;

namespace {

const wchar_t kAboutText[] =
    L"Trevelyx - Enable / Disable screen crossing lines following your mouse cursor\n\r"
    L"Made by the Trevelyx Project, 2012\n\r"
    L"https://trevelyx.example/";

HWND FindBox(DWORD pid) {
  return FindWindowOf(pid, [](HWND w) { return ::IsWindowVisible(w) && ClassOf(w) == L"#32770"; });
}

// The notice shares the corner with the tray menu: once it is fully shown (the window is there,
// hidden, a moment before that), it is closed with its close button. Says why when it cannot be.
bool CloseNotice(const Process& app) {
  HWND notice = nullptr;
  const bool shown = WaitUntil([&] {
    notice = FindNotice(app.Id());
    return notice && ::IsWindowVisible(notice) && Opacity(notice) == 255;
  }, 20000);
  POINT pointer{};
  if (shown) {
    const RECT r = WindowRect(notice);
    ClickSteadily(r.left + 319, r.top + 17);
    if (WaitUntil([&] { return !::IsWindowVisible(notice); }, 2000)) return true;
  }
  ::GetCursorPos(&pointer);
  ADD_FAILURE() << (shown ? "the notice did not close: " : "the notice was never fully shown: ")
                << (!notice ? std::string("no notice window")
                            : std::string(::IsWindowVisible(notice) ? "shown" : "hidden") + ", opacity " +
                                  std::to_string(Opacity(notice)))
                << "; the pointer at " << pointer.x << "," << pointer.y;
  return false;
}

// Opens the tray menu and chooses "About..." (the item between the two separators) with the
// mouse; says which step failed.
HWND OpenAbout(const Process& app) {
  HWND menu = OpenTrayMenu();
  if (!menu) {
    ADD_FAILURE() << "no tray menu";
    return nullptr;
  }
  if (!WaitUntil([&] { return SeparatorRows(menu).size() >= 2; }, 3000)) {
    ADD_FAILURE() << "the tray menu's separators are not drawn";
    return nullptr;
  }
  ClickItemAfterSeparator(menu, 0);
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = FindBox(app.Id())) != nullptr; }, 3000)) {
    ADD_FAILURE() << "no About box after the click on its item";
    return nullptr;
  }
  if (!WaitUntil([&] { return HasKeyboard(box); }, 3000))
    ADD_FAILURE() << "the About box never got the keyboard: " << InputState();
  return box;
}

// A point of the box's close box, found the way the system finds it.
bool CloseBoxPoint(HWND box, POINT* at) {
  const RECT r = WindowRect(box);
  for (int y = r.top + 2; y < r.top + 40; y += 2)
    for (int x = r.right - 2; x > r.right - 60; x -= 2)
      if (::SendMessageW(box, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
        *at = POINT{x, y};
        return true;
      }
  return false;
}

}  // namespace

// Trevelyx started with the pointer away from the tray and its notice closed, and the About box
// opened from the tray menu.
class AboutBox : public testing::Test {
 protected:
  void SetUp() override {
    MovePointerSteadily(200, 200);
    app_ = std::make_unique<Process>(TrevelyxPath());
    ASSERT_TRUE(CloseNotice(*app_));
    box_ = OpenAbout(*app_);
    ASSERT_NE(nullptr, box_);
  }
  // Once the box is dismissed, the program goes on and the lines follow the pointer.
  void ExpectClosedAndTheLinesFollowing() {
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box_) || !::IsWindowVisible(box_); }, 2000))
        << "the About box is still on the screen 2 s later";
    EXPECT_TRUE(app_->Running());
    MovePointerSteadily(400, 300);
    EXPECT_TRUE(WaitUntil([] { return LinesShownAround({400, 300}); }, 1000))
        << LinesAt(Shot::Take(), {400, 300}).message();
  }

  std::unique_ptr<Process> app_;
  HWND box_ = nullptr;
};

TEST_F(AboutBox, ShowsItsTextCentredWhileTheLinesKeepFollowingThePointer) {
  EXPECT_EQ(L"Information", TextOf(box_));
  bool text = false, icon = false, okDefault = false;
  int buttons = 0;
  for (HWND c : ChildrenOf(box_)) {
    const std::wstring cls = ClassOf(c);
    const LONG_PTR style = ::GetWindowLongPtrW(c, GWL_STYLE);
    if (!::IsWindowVisible(c)) continue;
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
      text |= ControlText(c) == kAboutText;
      icon |= (style & SS_TYPEMASK) == SS_ICON && ::SendMessageW(c, STM_GETICON, 0, 0) != 0;
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
      ++buttons;
      okDefault |= ControlText(c) == L"OK" && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    }
  }
  EXPECT_TRUE(text) << "the About text, three lines as they are";
  EXPECT_TRUE(icon) << "the information icon";
  // ... as the screen shows it: the information icon's picture, not the warning's or the stop's.
  if (const HWND iconControl = IconControl(box_)) {
    const RECT ir = WindowRect(iconControl);
    const int size = ::GetSystemMetrics(SM_CXICON);
    const RECT picture{ir.left, ir.top, ir.left + size, ir.top + size};
    int information = -1, warning = -1, stop = -1;
    EXPECT_TRUE(WaitUntil([&] {
      const Shot shot = Shot::Take();
      information = DifferingPixels(shot, picture, ::LoadIconW(nullptr, IDI_INFORMATION));
      warning = DifferingPixels(shot, picture, ::LoadIconW(nullptr, IDI_WARNING));
      stop = DifferingPixels(shot, picture, ::LoadIconW(nullptr, IDI_HAND));
      return information * 20 < size * size && warning > 10 * std::max(information, 1) &&
             stop > 10 * std::max(information, 1);
    }, 5000)) << "the icon is not the information icon: " << information << " of " << size * size
              << " pixels differ from it (the warning's: " << warning << ", the stop's: " << stop << ")";
  }
  EXPECT_TRUE(okDefault) << "OK, the default button";
  EXPECT_EQ(1, buttons);
  const RECT r = WindowRect(box_);
  const RECT work = WorkArea();
  EXPECT_NEAR((work.left + work.right) / 2, (r.left + r.right) / 2, 2);
  EXPECT_NEAR((work.top + work.bottom) / 2, (r.top + r.bottom) / 2, 2);
  Shot::Take().Save(L"about");

  // The crosshair is not suspended: the lines go where the pointer goes.
  for (POINT p : {POINT{300, 150}, POINT{180, 650}, POINT{1100, 120}}) {
    MovePointerSteadily(p.x, p.y);
    EXPECT_TRUE(WaitUntil([&] { return LinesShownAround(p); }, 1000)) << LinesAt(Shot::Take(), p).message();
  }

  // The tray menu still opens while the box is up.
  EXPECT_NE(nullptr, OpenTrayMenu());
  PressKeys({VK_ESCAPE});
  if (!WaitUntil([] { return VisibleMenu() == nullptr; }, 1000)) Click(640, 100);
  EXPECT_TRUE(WaitUntil([] { return VisibleMenu() == nullptr; }, 1000))
      << "still false after 1000 ms: VisibleMenu() == nullptr";
  ASSERT_TRUE(::IsWindowVisible(box_));

  // OK closes it; the program goes on.
  HWND ok = nullptr;
  for (HWND c : ChildrenOf(box_))
    if (ControlText(c) == L"OK") ok = c;
  ASSERT_NE(nullptr, ok);
  // The menu left the activation elsewhere: a click on the box brings it back first.
  const RECT body = WindowRect(box_);
  ClickSteadily(body.left + 20, body.bottom - 20);
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == box_; }, 1000))
      << "still false after 1000 ms: ::GetForegroundWindow() == box";
  const RECT b = WindowRect(ok);
  ClickSteadily((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  ExpectClosedAndTheLinesFollowing();
}

TEST_F(AboutBox, EscAndItsCloseBoxAlsoDismissIt) {
  // The box keeps the keyboard although the overlay is raised at every tick: watched for 300 ms,
  // a dozen ticks, it never loses the foreground.
  EXPECT_FALSE(WaitUntil([&] { return ::GetForegroundWindow() != box_; }, 300, 5))
      << "the box lost the foreground while the lines were raised";
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box_) || !::IsWindowVisible(box_); }, 2000))
      << "still false after 2000 ms: !::IsWindow(box) || !::IsWindowVisible(box)";

  box_ = OpenAbout(*app_);
  ASSERT_NE(nullptr, box_);
  POINT close;
  ASSERT_TRUE(CloseBoxPoint(box_, &close));
  ClickSteadily(close.x, close.y);
  ExpectClosedAndTheLinesFollowing();
}
