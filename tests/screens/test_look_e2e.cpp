// The Options dialog of the running Trevelyx.exe beside the system's own push buttons, made by this
// test at the sizes of OK and Cancel: read from the screen, their edges are the same, at rest and
// under the pointer. And the start-up notice's close button beside the system's own drawing of a
// caption's close button, at rest, under the pointer and held down. And the tray icon: its small
// picture, and its tooltip under the pointer. Run in the test desktop (its visual style, "Light")
// and in a prefix with the visual style switched off (scripts/screens-env.sh theme off), where both
// are drawn the classic way; TREVELYX_LOOK says which of the two the desktop is meant to show.
#include <gtest/gtest.h>

#include <windows.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "notice_util.h"
#include "reference.h"

using namespace e2e;

namespace {

constexpr POINT kRest{300, 120};  // where the pointer waits, away from every button
constexpr int kEdge = 3;          // the frame and what lies just inside it
constexpr int kGap = 30;          // between the dialog and the reference buttons

bool ClassicMeant() {
  const char* look = std::getenv("TREVELYX_LOOK");
  return look && std::string(look) == "classic";
}

SIZE SizeOf(HWND wnd) {
  const RECT r = WindowRect(wnd);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

POINT Centre(HWND wnd) {
  const RECT r = WindowRect(wnd);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Where two buttons of the same size differ along their edges on the screen: empty when they agree.
std::string EdgeDifference(const Shot& shot, HWND ours, HWND system) {
  const RECT a = WindowRect(ours), b = WindowRect(system);
  return EdgeDifference(SIZE{a.right - a.left, a.bottom - a.top}, SIZE{b.right - b.left, b.bottom - b.top}, kEdge,
                        [&](int x, int y) { return shot.At(a.left + x, a.top + y); },
                        [&](int x, int y) { return shot.At(b.left + x, b.top + y); });
}

class NativeLook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(!ClassicMeant(), ::IsThemeActive() != FALSE)
        << "this desktop should " << (ClassicMeant() ? "have no" : "have its") << " visual style";
    MovePointer(kRest.x, kRest.y);
    app_ = std::make_unique<Process>(TrevelyxPath());
    ASSERT_TRUE(app_->WaitUntilReady()) << "Trevelyx did not start up";
    ASSERT_NE(nullptr, OpenTrayMenu()) << "the tray menu did not open";
    ChooseMenuItem(1);  // "Options..."
    dialog_ = WaitForWindow(app_->Id(), L"Options", 3000);
    ASSERT_NE(nullptr, dialog_) << "no Options dialog from the tray menu";
    for (HWND c : ChildrenOf(dialog_)) {
      if (ClassOf(c) == L"Button" && ControlText(c) == L"OK") ok_ = c;
      if (ClassOf(c) == L"Button" && ControlText(c) == L"Cancel") cancel_ = c;
    }
    ASSERT_TRUE(ok_ && cancel_);
    MovePointer(kRest.x, kRest.y);
    const RECT r = WindowRect(dialog_);
    reference_ = std::make_unique<ReferenceButtons>(POINT{r.right + kGap, r.top}, SizeOf(ok_), SizeOf(cancel_));
    Pump(200);
  }
  void TearDown() override {
    reference_.reset();
    if (dialog_ && ::IsWindow(dialog_)) ::PostMessageW(dialog_, WM_CLOSE, 0, 0);
    app_.reset();
  }

  // The screen once both sides have painted what the pointer or the keys did (this thread paints
  // the reference buttons, the dialog is made to paint what it has to).
  Shot Settled() const { return Shot::Settled({dialog_}); }
  // The window of the dialog that has its thread's keyboard focus.
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog_, nullptr), &info);
    return info.hwndFocus;
  }

  std::unique_ptr<Process> app_;
  HWND dialog_ = nullptr, ok_ = nullptr, cancel_ = nullptr;
  std::unique_ptr<ReferenceButtons> reference_;
};

}  // namespace

TEST_F(NativeLook, OkAndCancelHaveTheEdgesOfTheSystemsPushButtons) {
  // The list has the focus: OK is the default button, Cancel an ordinary one.
  const Shot shot = Settled();
  const std::string look = ClassicMeant() ? "classic" : "themed";
  const RECT r = WindowRect(dialog_);
  std::wprintf(L"%ls: the dialog at %ld,%ld, %ld x %ld\n",
               shot.Save(L"look-options-" + std::wstring(look.begin(), look.end())).c_str(), r.left, r.top,
               r.right - r.left, r.bottom - r.top);
  EXPECT_EQ("", EdgeDifference(shot, ok_, reference_->Ok())) << "OK, " << look;
  EXPECT_EQ("", EdgeDifference(shot, cancel_, reference_->Cancel())) << "Cancel, " << look;
  // The two looks the comparison relies on are different ones.
  const RECT ok = WindowRect(reference_->Ok()), cancel = WindowRect(reference_->Cancel());
  EXPECT_NE(shot.At(ok.left, (ok.top + ok.bottom) / 2), shot.At(cancel.left, (cancel.top + cancel.bottom) / 2));
}

TEST_F(NativeLook, UnderThePointerCancelLooksAsTheSystemsButtonDoes) {
  // Hot tracking: the visual style lights the button under the pointer; the classic look does not.
  const Shot before = Settled();
  const POINT ours = Centre(cancel_), system = Centre(reference_->Cancel());
  // Steadily: a late report of an earlier place would light the wrong button.
  ASSERT_TRUE(MovePointerSteadily(system.x, system.y));
  const Shot systemHot = Settled();
  ASSERT_TRUE(MovePointerSteadily(ours.x, ours.y));
  const Shot oursHot = Settled();
  oursHot.Save(ClassicMeant() ? L"look-hot-classic" : L"look-hot-themed");
  // Each read while the pointer rests on it, the other one at rest.
  const RECT a = WindowRect(cancel_), b = WindowRect(reference_->Cancel());
  int count = 0;
  for (int y = 0; y < a.bottom - a.top; ++y)
    for (int x = 0; x < a.right - a.left; ++x) {
      if (x >= kEdge && y >= kEdge && x < a.right - a.left - kEdge && y < a.bottom - a.top - kEdge) continue;
      if (oursHot.At(a.left + x, a.top + y) != systemHot.At(b.left + x, b.top + y)) ++count;
    }
  EXPECT_EQ(0, count) << "edge pixels of Cancel under the pointer unlike the system's button under it";
  // With a visual style the lit edge differs from the one at rest, so the comparison saw hot tracking.
  const bool lit = before.At(b.left, (b.top + b.bottom) / 2) != systemHot.At(b.left, (b.top + b.bottom) / 2);
  EXPECT_EQ(!ClassicMeant(), lit);
  // And under the pointer Cancel still shows its red cross, not the greyed one of a disabled button.
  const auto reddish = [&a](const Shot& shot) {
    int n = 0;
    for (int y = a.top + kEdge; y < a.bottom - kEdge; ++y)
      for (int x = a.left + kEdge; x < a.right - kEdge; ++x) {
        const COLORREF c = shot.At(x, y);
        n += GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60;
      }
    return n;
  };
  EXPECT_GT(reddish(before), 10) << "no red cross on Cancel at rest";
  EXPECT_GT(reddish(oursHot), 10) << "no red cross on Cancel under the pointer";
  MovePointer(kRest.x, kRest.y);
}

TEST_F(NativeLook, TabCarriesTheDefaultLookAsOnTheSystemsDialogs) {
  // Keys from the X server, in the dialog that has the keyboard; the focus starts in the list.
  ASSERT_TRUE(WaitUntil([this] { return ::GetForegroundWindow() == dialog_; }, 3000)) << "the dialog has no keyboard";
  const auto edge = [](const Shot& shot, HWND wnd) {
    const RECT r = WindowRect(wnd);
    return shot.At(r.left, (r.top + r.bottom) / 2);
  };
  struct Step {
    const char* focus;  // after one more Tab
    bool okDefault, cancelDefault;
  };
  const Step steps[] = {{"the list (at the start)", true, false},
                        {"the thickness list", true, false},
                        {"OK", true, false},
                        {"Cancel", false, true},
                        {"the list again", true, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.focus);
    if (&step != steps) {
      // Handled once the focus has moved on; only then is the picture worth reading.
      const HWND before = Focus();
      PressKeys({VK_TAB});
      ASSERT_TRUE(WaitUntil([&] { return Focus() != before; }, 3000)) << "Tab did not move the focus";
    }
    const Shot shot = Settled();
    const COLORREF asDefault = edge(shot, reference_->Ok()), ordinary = edge(shot, reference_->Cancel());
    ASSERT_NE(asDefault, ordinary);
    EXPECT_EQ(step.okDefault ? asDefault : ordinary, edge(shot, ok_));
    EXPECT_EQ(step.cancelDefault ? asDefault : ordinary, edge(shot, cancel_));
  }
}

TEST_F(NativeLook, TheFocusAndTheDefaultLookComeBackWhenTheDialogIsActivatedAgain) {
  ASSERT_TRUE(WaitUntil([this] { return ::GetForegroundWindow() == dialog_; }, 3000)) << "the dialog has no keyboard";
  const auto focus = [this] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog_, nullptr), &info);
    return info.hwndFocus;
  };
  // Tab, Tab, Tab: the focus on Cancel, which looks the default button.
  for (int i = 0; i < 3; ++i) PressKeys({VK_TAB});
  ASSERT_TRUE(WaitUntil([&] { return focus() == cancel_; }, 2000))
      << "still false after 2000 ms: focus() == cancel_";
  // The tray menu takes the activation; Esc closes it and the dialog is active again.
  ASSERT_NE(nullptr, OpenTrayMenu());
  EXPECT_NE(dialog_, ::GetForegroundWindow());
  PressKeys({VK_ESCAPE});
  MovePointer(kRest.x, kRest.y);
  ASSERT_TRUE(WaitUntil([this] { return ::GetForegroundWindow() == dialog_; }, 3000))
      << "still false after 3000 ms: ::GetForegroundWindow() == dialog_";
  EXPECT_TRUE(WaitUntil([&] { return focus() == cancel_; }, 2000)) << "the focus did not come back to Cancel";
  const Shot shot = Settled();
  const auto edge = [&shot](HWND wnd) {
    const RECT r = WindowRect(wnd);
    return shot.At(r.left, (r.top + r.bottom) / 2);
  };
  EXPECT_EQ(edge(reference_->Ok()), edge(cancel_)) << "Cancel no longer looks the default button";
  EXPECT_EQ(edge(reference_->Cancel()), edge(ok_));
  // And the keys go on from there: Tab to the list.
  PressKeys({VK_TAB});
  EXPECT_TRUE(WaitUntil([&] {
    const HWND f = focus();
    return f && f != cancel_ && f != ok_ && ClassOf(f) == L"ListBox";
  }, 2000));
}

TEST_F(NativeLook, TheDefaultLookFollowsAFocusTheMouseGives) {
  ASSERT_TRUE(WaitUntil([this] { return ::GetForegroundWindow() == dialog_; }, 3000)) << "the dialog has no keyboard";
  HWND list = nullptr;
  for (HWND c : ChildrenOf(dialog_))
    if (ClassOf(c) == L"ListBox") list = c;
  ASSERT_NE(nullptr, list);
  const auto edge = [](const Shot& shot, HWND wnd) {
    const RECT r = WindowRect(wnd);
    return shot.At(r.left, (r.top + r.bottom) / 2);
  };
  const auto press = [](POINT at, DWORD flag) {
    MovePointer(at.x, at.y);
    Pump(50);
    MouseAt(at, flag);
    Pump(50);
  };
  struct Step {
    const char* what;
    HWND target;
    bool dragOff;  // let go off the target, so that a button is not clicked
    bool okDefault, cancelDefault;
  };
  const RECT listRect = WindowRect(list);
  const Step steps[] = {{"pressed on Cancel and dragged off", cancel_, true, false, true},
                        {"a click in the list", list, false, true, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const RECT r = WindowRect(step.target);
    const POINT on{(r.left + r.right) / 2, step.target == list ? listRect.top + 8 : (r.top + r.bottom) / 2};
    press(on, MOUSEEVENTF_LEFTDOWN);
    press(step.dragOff ? POINT{on.x, r.top - 20} : on, MOUSEEVENTF_LEFTUP);
    MovePointer(kRest.x, kRest.y);
    // Handled once the press has given the target the focus.
    ASSERT_TRUE(WaitUntil([&] { return Focus() == step.target; }, 3000)) << "the press gave the focus elsewhere";
    const Shot shot = Settled();
    const COLORREF asDefault = edge(shot, reference_->Ok()), ordinary = edge(shot, reference_->Cancel());
    ASSERT_NE(asDefault, ordinary);
    EXPECT_EQ(step.okDefault ? asDefault : ordinary, edge(shot, ok_));
    EXPECT_EQ(step.cancelDefault ? asDefault : ordinary, edge(shot, cancel_));
  }
}

// ---------------------------------------------------------------------------------------------
// The notice's close button

namespace {

constexpr RECT kCloseButton{312, 10, 327, 25};  // in the notice, at 96 DPI
constexpr POINT kBodySpot{280, 10};  // a free spot of the body in the same rows: the same background
constexpr POINT kRestOnNotice{300, 65};  // a free spot of the body, right of the texts

enum class ButtonState { Rest, Hot, Pushed };

// The pixels of a w x h area of the screen, top-down, 0x00RRGGBB.
std::vector<DWORD> Pixels(const Shot& shot, POINT at, int w, int h) {
  std::vector<DWORD> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = shot.At(at.x + x, at.y + y);
      out.push_back(static_cast<DWORD>(GetRValue(c)) << 16 | static_cast<DWORD>(GetGValue(c)) << 8 | GetBValue(c));
    }
  return out;
}

// What `draw` puts over `background` (w x h pixels, 0x00RRGGBB, top-down), drawn by this test.
std::vector<DWORD> DrawnOver(std::vector<DWORD> background, int w, int h,
                             const std::function<void(HDC, RECT)>& draw) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = ::CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, dib);
  auto* px = static_cast<DWORD*>(bits);
  std::copy(background.begin(), background.end(), px);
  draw(dc, RECT{0, 0, w, h});
  ::GdiFlush();
  std::vector<DWORD> out(px, px + static_cast<size_t>(w) * static_cast<size_t>(h));
  for (DWORD& p : out) p &= 0xFFFFFF;
  ::SelectObject(dc, old);
  ::DeleteObject(dib);
  ::DeleteDC(dc);
  return out;
}

// What the system draws for a caption's close button in `state` over `background`: the visual
// style's part for a tool window's caption (or the full-size one where the style has no small one),
// or the classic caption button without a style.
std::vector<DWORD> SystemCloseButton(std::vector<DWORD> background, int w, int h, ButtonState state) {
  return DrawnOver(std::move(background), w, h, [state](HDC dc, RECT r) {
    if (HTHEME theme = ::IsThemeActive() ? ::OpenThemeData(nullptr, VSCLASS_WINDOW) : nullptr) {
      const int part = ::IsThemePartDefined(theme, WP_SMALLCLOSEBUTTON, 0) ? WP_SMALLCLOSEBUTTON : WP_CLOSEBUTTON;
      const int s = state == ButtonState::Pushed ? CBS_PUSHED : state == ButtonState::Hot ? CBS_HOT : CBS_NORMAL;
      ::DrawThemeBackground(theme, dc, part, s, &r, nullptr);
      ::CloseThemeData(theme);
    } else {
      const UINT s = state == ButtonState::Pushed ? DFCS_PUSHED : state == ButtonState::Hot ? DFCS_HOT : 0;
      ::DrawFrameControl(dc, &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | s);
    }
  });
}

// Where two pictures of the same size differ: empty when they agree.
std::string PictureDifference(const std::vector<DWORD>& ours, const std::vector<DWORD>& system, int w) {
  int count = 0;
  std::string first;
  for (size_t i = 0; i < ours.size() && i < system.size(); ++i) {
    if (ours[i] == system[i]) continue;
    if (!count++) {
      char text[96];
      std::snprintf(text, sizeof text, "at %d,%d ours %06lX, the system's %06lX", static_cast<int>(i % w),
                    static_cast<int>(i / w), static_cast<unsigned long>(ours[i]), static_cast<unsigned long>(system[i]));
      first = text;
    }
  }
  return count ? first + " (" + std::to_string(count) + " pixels)" : std::string();
}

}  // namespace

TEST(NoticeLook, TheCloseButtonIsTheSystemsAtRestUnderThePointerAndHeldDown) {
  ASSERT_EQ(!ClassicMeant(), ::IsThemeActive() != FALSE);
  MovePointer(kRest.x, kRest.y);
  Process app(TrevelyxPath());
  HWND notice = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    notice = FindNotice(app.Id());
    return notice && ::IsWindowVisible(notice) && Opacity(notice) == 255;
  }, 5000)) << "the notice never showed fully";
  const RECT r = WindowRect(notice);
  const int w = kCloseButton.right - kCloseButton.left, h = kCloseButton.bottom - kCloseButton.top;
  const POINT button{r.left + kCloseButton.left, r.top + kCloseButton.top};
  const POINT body{r.left + kBodySpot.x, r.top + kBodySpot.y};
  // The pointer on the notice from here on, off the button: it stays until the button is let go.
  const POINT resting{r.left + kRestOnNotice.x, r.top + kRestOnNotice.y};
  MovePointer(resting.x, resting.y);
  // The crosshair off, so that its lines cross nothing of the button.
  PressShiftBackSpace();
  ASSERT_TRUE(WaitUntil([&] { return LinesGoneAround(resting); }, 3000)) << "the lines stayed on";
  ASSERT_TRUE(WaitUntil([&] { return Opacity(notice) == 255; }, 1000))
      << "still false after 1000 ms: Opacity(notice) == 255";
  const std::wstring look = ClassicMeant() ? L"classic" : L"themed";
  const auto check = [&](ButtonState state, const std::string& name) {
    const Shot shot = Shot::Settled({notice});
    shot.Save(L"look-notice-" + std::wstring(name.begin(), name.end()) + L"-" + look);
    const std::vector<DWORD> ours = Pixels(shot, button, w, h);
    EXPECT_EQ("", PictureDifference(ours, SystemCloseButton(Pixels(shot, body, w, h), w, h, state), w))
        << "the close button " << name;
    return ours;
  };

  const std::vector<DWORD> rest = check(ButtonState::Rest, "rest");
  // Steadily: the press below lands wherever the system has the pointer then, and a late report of
  // the resting place would start a drag of the notice instead.
  const POINT centre{button.x + w / 2, button.y + h / 2};
  ASSERT_TRUE(MovePointerSteadily(centre.x, centre.y));
  const std::vector<DWORD> hot = check(ButtonState::Hot, "hot");
  // The pointer gone from the button (still on the notice): plain again.
  ASSERT_TRUE(MovePointerSteadily(resting.x, resting.y));
  check(ButtonState::Rest, "rest-after-hover");
  // Held down, then moved off it with the button held: plain while off, and let go there it closes
  // nothing; back on it, it lights again, which also says the release has been handled.
  ASSERT_TRUE(MovePointerSteadily(centre.x, centre.y));
  MouseAt(centre, MOUSEEVENTF_LEFTDOWN);
  check(ButtonState::Pushed, "pushed-before-moving-off");
  MouseAt(resting, 0);
  ASSERT_TRUE(MovePointerSteadily(resting.x, resting.y));
  check(ButtonState::Rest, "held-off-the-button");
  MouseAt(resting, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(MovePointerSteadily(centre.x, centre.y));
  check(ClassicMeant() ? ButtonState::Rest : ButtonState::Hot, "hot-after-letting-go-off-it");
  EXPECT_TRUE(::IsWindowVisible(notice)) << "let go off the button, the notice closed";
  MouseAt(centre, MOUSEEVENTF_LEFTDOWN);
  const std::vector<DWORD> pushed = check(ButtonState::Pushed, "pushed");
  // Held down, the button looks pushed in either look; under a visual style it also lights up.
  EXPECT_NE(rest, pushed);
  if (!ClassicMeant()) {
    EXPECT_NE(rest, hot);
  }
  MouseAt(centre, MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(notice); }, 1000)) << "let go on it, it closes the notice";
  MovePointer(kRest.x, kRest.y);
}

// ---------------------------------------------------------------------------------------------
// The tray icon's tooltip

TEST(TrayIconLook, ThePointerRestingOnTheIconShowsItsTooltip) {
  MovePointer(kRest.x, kRest.y);
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  POINT icon{};
  ASSERT_TRUE(TrayIconPoint(&icon)) << "no icon in the notification area";
  ASSERT_TRUE(MovePointerSteadily(icon.x, icon.y));
  // The shell's tooltip, which reads as the text it shows.
  std::vector<std::wstring> shown;
  EXPECT_TRUE(WaitUntil([&] {
    shown.clear();
    for (HWND tip : VisibleTooltipWindows()) shown.push_back(ControlText(tip));
    return std::find(shown.begin(), shown.end(), L"Trevelyx - Right click for options") != shown.end();
  }, 5000)) << shown.size() << " tooltips shown, none with the icon's hint";
  MovePointer(kRest.x, kRest.y);
}

TEST(TrayIconLook, TheIconShowsThePictureMadeForTheSmallSize) {
  MovePointer(kRest.x, kRest.y);
  Process app(TrevelyxPath());
  ASSERT_TRUE(app.WaitUntilReady()) << "Trevelyx did not start up";
  POINT icon{};
  ASSERT_TRUE(TrayIconPoint(&icon)) << "no icon in the notification area";
  // The program's own small picture (its icon resource at that size), drawn by this test over the
  // notification area's background: the shell shows the same pixels somewhere around the icon's place.
  const int size = ::GetSystemMetrics(SM_CXSMICON);
  HMODULE exe = ::LoadLibraryExW(TrevelyxPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, exe);
  HICON picture = static_cast<HICON>(::LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
  ASSERT_NE(nullptr, picture);
  const Shot shot = Shot::Settled({::FindWindowW(L"Shell_TrayWnd", nullptr)});
  shot.Save(ClassicMeant() ? L"look-tray-icon-classic" : L"look-tray-icon-themed");
  // The background: the colour most of the area round the icon has (the picture is mostly clear).
  const RECT area{icon.x - size, icon.y - size, icon.x + size, icon.y + size};
  std::vector<COLORREF> seen;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) seen.push_back(shot.At(x, y));
  std::sort(seen.begin(), seen.end());
  COLORREF background = seen.front();
  size_t best = 0;
  for (size_t i = 0; i < seen.size();) {
    size_t j = i;
    while (j < seen.size() && seen[j] == seen[i]) ++j;
    if (j - i > best) best = j - i, background = seen[i];
    i = j;
  }
  const DWORD bg = static_cast<DWORD>(GetRValue(background)) << 16 | GetGValue(background) << 8 | GetBValue(background);
  const std::vector<DWORD> reference =
      DrawnOver(std::vector<DWORD>(static_cast<size_t>(size) * size, bg), size, size,
                [picture, size](HDC dc, RECT) { ::DrawIconEx(dc, 0, 0, picture, size, size, 0, nullptr, DI_NORMAL); });
  ::DestroyIcon(picture);
  ::FreeLibrary(exe);
  int fewest = size * size;
  for (int top = area.top; top + size <= area.bottom; ++top)
    for (int left = area.left; left + size <= area.right; ++left) {
      const std::vector<DWORD> there = Pixels(shot, POINT{left, top}, size, size);
      int differ = 0;
      for (size_t i = 0; i < there.size(); ++i) differ += there[i] != reference[i];
      fewest = std::min(fewest, differ);
    }
  EXPECT_EQ(0, fewest) << "no place round " << icon.x << "," << icon.y << " shows the " << size << "-pixel picture";
}
