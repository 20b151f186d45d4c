// The Options dialog of the running Trevelyx.exe, opened from the tray menu and used with the real
// pointer and keyboard; its effect read from the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "builds.h"
#include "harness.h"

using namespace e2e;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kX = 500, kY = 350;  // where the pointer rests while the tests look at the lines
constexpr int kRowHeight = 16;

bool LinesShownAt(int t, COLORREF color) { return bool(LinesAt(Shot::Take(), {kX, kY}, color, t)); }

// The lines at the pointer in two shots in a row, after the pointer has settled there: a single shot
// can catch them before a late report of the pointer's older place has moved them away again.
bool LinesSteadyAt(int t, COLORREF color, DWORD ms) {
  if (!MovePointerSteadily(kX, kY)) return false;
  bool before = false;
  return WaitUntil([&] {
    const bool now = LinesShownAt(t, color);
    const bool twice = before && now;
    before = now;
    return twice;
  }, ms);
}

// The text a drop-down list shows; asked of the control itself, which GetWindowText does not do
// across processes.
std::wstring ComboText(HWND combo) {
  wchar_t text[64] = {};
  ::SendMessageW(combo, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  return text;
}

POINT ClientToScreenPoint(HWND wnd, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(wnd, &p);
  return p;
}

// The window of the program that holds the mouse capture, or nullptr.
HWND CaptureOf(HWND anyWindow) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(anyWindow, nullptr), &info)) return nullptr;
  return info.hwndCapture;
}

// Waits until the program has finished with the mouse. A click is routed to the window holding the
// capture when it is queued, so one sent while the program is still busy with the previous click
// would go to the wrong window.
bool Settled(HWND anyWindow, DWORD ms = 3000) {
  return WaitUntil([anyWindow] { return CaptureOf(anyWindow) == nullptr; }, ms);
}

// The dialog of the running program and its controls, found from outside.
struct Dialog {
  HWND wnd = nullptr, list = nullptr, combo = nullptr, ok = nullptr, cancel = nullptr;

  static Dialog Find(DWORD pid) {
    Dialog d;
    d.wnd = WaitForWindow(pid, L"Options", 3000);
    if (!d.wnd) return d;
    ::EnumChildWindows(d.wnd, &Dialog::Collect, reinterpret_cast<LPARAM>(&d));
    return d;
  }
  static BOOL CALLBACK Collect(HWND child, LPARAM lp) {
    auto* self = reinterpret_cast<Dialog*>(lp);
    const std::wstring cls = ClassOf(child);
    if (cls == L"ListBox") self->list = child;
    else if (cls == L"ComboBox") self->combo = child;
    else if (cls == L"Button" && TextOf(child) == L"OK") self->ok = child;
    else if (cls == L"Button" && TextOf(child) == L"Cancel") self->cancel = child;
    return TRUE;
  }
  bool Complete() const { return wnd && list && combo && ok && cancel; }
  bool Open() const { return ::IsWindow(wnd) && ::IsWindowVisible(wnd); }

  int ListSelection() const { return static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0)); }
  int ComboSelection() const { return static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)); }
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(wnd, nullptr), &info);
    return info.hwndFocus;
  }

  // Clicks a row of the colour list, scrolling it into view first if needed.
  void ClickRow(int row) const {
    RECT client;
    ::GetClientRect(list, &client);
    const int visible = client.bottom / kRowHeight;
    int top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    if (row < top || row >= top + visible) {
      ::SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
      Pump(100);
      top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    }
    const POINT p = ClientToScreenPoint(list, 40, (row - top) * kRowHeight + kRowHeight / 2);
    Click(p.x, p.y);
    if (!WaitUntil([&] { return ListSelection() == row; }, 3000))
      ADD_FAILURE() << "a click on row " << row << " of the colour list did not select it (row " << ListSelection()
                    << " is)";
    Settled(wnd);
  }

  // Opens the drop-down with a click and clicks one of its items.
  bool ChooseThickness(int index, DWORD pid) const {
    Settled(wnd);
    const RECT r = WindowRect(combo);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    HWND dropped = nullptr;
    WaitUntil([&] {
      for (HWND w : WindowsOf(pid, L"ComboLBox"))
        if (::IsWindowVisible(w)) dropped = w;
      return dropped != nullptr;
    }, 3000);
    if (!dropped) {
      Shot::Take().Save(L"options-not-dropped");
      ADD_FAILURE() << "the list did not drop down";
      return false;
    }
    // The button's release is handled once the dropped list holds the mouse.
    if (!WaitUntil([&] { return CaptureOf(wnd) == dropped; }, 3000)) {
      ADD_FAILURE() << "the dropped list does not hold the mouse";
      return false;
    }
    Pump(50);
    const int height = static_cast<int>(::SendMessageW(dropped, LB_GETITEMHEIGHT, 0, 0));
    const int top = static_cast<int>(::SendMessageW(dropped, LB_GETTOPINDEX, 0, 0));
    const POINT p = ClientToScreenPoint(dropped, 20, (index - top) * height + height / 2);
    Click(p.x, p.y);
    if (WaitUntil([&] { return !::IsWindowVisible(dropped); }, 3000)) return Settled(wnd);
    Shot::Take().Save(L"options-still-dropped");
    ADD_FAILURE() << "the list stayed down after clicking item " << index << " at " << p.x << "," << p.y;
    return false;
  }

  void ClickButton(HWND button) const {
    Settled(wnd);
    const RECT r = WindowRect(button);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // Presses the left button on `button`, drags off it and lets go there: the button takes the focus
  // from the mouse but is not clicked.
  void PressAndDragOff(HWND button) const {
    Settled(wnd);
    const RECT r = WindowRect(button);
    const POINT on{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, off{on.x, r.top - 20};
    MovePointer(on.x, on.y);
    Pump(50);
    for (const auto& [at, flag] : {std::pair<POINT, DWORD>{on, MOUSEEVENTF_LEFTDOWN}, {off, 0}, {off, MOUSEEVENTF_LEFTUP}}) {
      MouseAt(at, flag);
      Pump(50);
    }
  }
  bool LooksDefault(HWND button) const {
    return (::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  }

  // The close box, found by asking the window what each point of its caption is.
  bool ClickCloseBox() const {
    Settled(wnd);
    const RECT r = WindowRect(wnd);
    for (int y = r.top + 2; y < r.top + 24; ++y) {
      for (int x = r.right - 2; x > r.right - 40; --x) {
        const LRESULT hit = ::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
        if (hit == HTCLOSE) {
          Click(x - 3, y + 3);
          return true;
        }
      }
    }
    return false;
  }

  bool WaitClosed() const { return WaitUntil([&] { return !Open(); }, 5000); }
};

// Pure line-coloured pixels anywhere but in the given rectangles, in the program's other windows
// (the dialog, the start-up notice) and on the tray icon, which have blue of their own.
int PixelsOf(COLORREF color, DWORD pid, std::vector<RECT> except = {}) {
  except.push_back(TrayIconsRect());
  for (HWND w : WindowsOf(pid))
    if (::IsWindowVisible(w) && TextOf(w) != L"Form1") except.push_back(WindowRect(w));
  const Shot s = Shot::Take();
  int n = 0;
  for (int y = 0; y < s.Height(); y += 2)
    for (int x = 0; x < s.Width(); x += 2) {
      bool skip = false;
      for (const RECT& r : except) skip |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (!skip && s.At(x, y) == color) ++n;
    }
  return n;
}

class OptionsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start()); }
  void TearDown() override { Stop(); }

  void Start(const std::wstring& exe = TrevelyxPath()) {
    MovePointer(kX, kY);
    app_ = std::make_unique<Process>(exe);
    ASSERT_TRUE(app_->WaitUntilReady()) << "Trevelyx did not start up";
    if (!WaitUntil([] { return LinesShownAt(1, kBlue); }, 3000)) {
      POINT p{};
      ::GetCursorPos(&p);
      FAIL() << "no crosshair after start at " << kX << "," << kY << " (the pointer is at " << p.x << "," << p.y
             << "; screenshot " << Narrow(Shot::Take().Save(L"options-no-lines-at-start")) << ")";
    }
  }
  // Ended the way "Exit" ends it, so that its tray icon leaves with it and the next start finds
  // only its own.
  void Stop() {
    if (!app_) return;
    HWND left = FindWindowOf(Pid(), [](HWND w) { return ::IsWindowVisible(w) && TextOf(w) == L"Options"; });
    if (left) ::PostMessageW(left, WM_CLOSE, 0, 0);
    HWND appWindow = FindWindowOf(Pid(), [](HWND w) { return TextOf(w) == L"Trevelyx 1.0"; });
    if (appWindow) ::PostMessageW(appWindow, WM_CLOSE, 0, 0);
    EXPECT_TRUE(app_->WaitForExit(5000));
    app_.reset();
  }
  DWORD Pid() const { return app_->Id(); }

  // "Options..." from the tray menu.
  Dialog OpenOptions() {
    if (!OpenTrayMenu()) {
      Shot::Take().Save(L"options-no-menu");
      ADD_FAILURE() << "the tray menu did not open";
      return {};
    }
    ChooseMenuItem(1);  // "Options..."
    Dialog d = Dialog::Find(Pid());
    if (!d.wnd) {
      Shot::Take().Save(L"options-missing");
      ADD_FAILURE() << "no Options window from the tray menu";
      return {};
    }
    Settled(d.wnd);
    if (d.ok) DrawnShot(d.wnd, d.ok);  // the tests read it from the screen
    return d;
  }

  std::unique_ptr<Process> app_;
};

// With each build: the parameter names it.
class OptionsOnScreenOf : public OptionsOnScreen, public testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    E2E_SKIP_UNLESS_IT_RUNS(GetParam());
    ASSERT_NO_FATAL_FAILURE(Start(ExePath(GetParam())));
  }
};

}  // namespace

TEST_F(OptionsOnScreen, OpensCentredOnTopWithTheCurrentChoicesAndTheLinesGone) {
  const Dialog d = OpenOptions();
  ASSERT_TRUE(d.Complete());
  const RECT r = WindowRect(d.wnd);
  const Shot shot = Shot::Take();
  shot.Save(L"options-dialog");

  // Centred on the work area (the 1280 x 800 desktop above the taskbar), client 118 x 212.
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.left + (work.right - work.left - (r.right - r.left)) / 2, r.left);
  EXPECT_EQ(work.top + (work.bottom - work.top - (r.bottom - r.top)) / 2, r.top);
  RECT client;
  ::GetClientRect(d.wnd, &client);
  EXPECT_EQ(118, client.right);
  EXPECT_EQ(212, client.bottom);
  const LONG_PTR ex = ::GetWindowLongPtrW(d.wnd, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_EQ(nullptr, ::GetWindow(d.wnd, GW_OWNER));

  // Blue, row 12, selected; "1" in the drop-down; the focus in the list.
  EXPECT_EQ(50, ::SendMessageW(d.list, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(12, d.ListSelection());
  EXPECT_EQ(0, d.ComboSelection());
  EXPECT_EQ(L"1", ComboText(d.combo));
  EXPECT_EQ(d.list, d.Focus());

  // On screen: the blue swatch of the selected row, the green check and the red cross.
  const int top = static_cast<int>(::SendMessageW(d.list, LB_GETTOPINDEX, 0, 0));
  const POINT swatch = ClientToScreenPoint(d.list, 10, (12 - top) * kRowHeight + 8);
  EXPECT_EQ(kBlue, shot.At(swatch.x, swatch.y));
  const auto count = [&shot](HWND wnd, bool (*test)(COLORREF)) {
    const RECT b = WindowRect(wnd);
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) n += test(shot.At(x, y));
    return n;
  };
  const auto green = [](COLORREF c) { return GetGValue(c) > 100 && GetRValue(c) < 60 && GetBValue(c) < 60; };
  const auto red = [](COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 60 && GetBValue(c) < 60; };
  EXPECT_GT(count(d.ok, green), 20);
  EXPECT_EQ(0, count(d.ok, red));
  EXPECT_GT(count(d.cancel, red), 20);
  EXPECT_EQ(0, count(d.cancel, green));

  // No line pixel anywhere while the dialog is open.
  EXPECT_EQ(0, PixelsOf(kBlue, Pid()));
  // The tick stopped too: the pointer at a new place, the screen is watched for half a second, twenty
  // ticks, every picture without a line pixel.
  MovePointer(kX, kY);
  int seen = 0;
  EXPECT_FALSE(WaitUntil([&] { return (seen = PixelsOf(kBlue, Pid())) != 0; }, 500))
      << seen << " line pixels came while the dialog was open: the tick must be stopped too";

  PressKeys({VK_ESCAPE});
  ASSERT_TRUE(d.WaitClosed());
  EXPECT_TRUE(WaitUntil([] { return LinesShownAt(1, kBlue); }, 4000))
      << "still false after 4000 ms: LinesShownAt(1, kBlue)";
}

TEST_P(OptionsOnScreenOf, RedAndFourThenOkGiveRedLinesFourPixelsThick) {
  const Dialog d = OpenOptions();
  ASSERT_TRUE(d.Complete());
  d.ClickRow(9);
  EXPECT_EQ(9, d.ListSelection());
  ASSERT_TRUE(d.ChooseThickness(3, Pid()));
  EXPECT_EQ(3, d.ComboSelection());
  EXPECT_EQ(L"4", ComboText(d.combo));
  // Nothing applies before OK.
  EXPECT_EQ(0, PixelsOf(kRed, Pid()));

  d.ClickButton(d.ok);
  ASSERT_TRUE(d.WaitClosed());
  EXPECT_TRUE(LinesSteadyAt(4, kRed, 4000));
  const Shot shot = Shot::Take();
  shot.Save(L"options-red-4");
  EXPECT_TRUE(LinesAt(shot, {kX, kY}, kRed, 4));

  // The lines follow the pointer with the new settings.
  MovePointer(kX + 123, kY - 77);
  EXPECT_TRUE(WaitUntil([] { return bool(LinesAt(Shot::Take(), {kX + 123, kY - 77}, kRed, 4)); }, 4000))
      << "still false after 4000 ms: bool(LinesAt(Shot::Take(), {kX + 123, kY - 77}, kRed, 4))";

  // The next opening shows what was chosen (opened with the lines off, see OpenOptions).
  PressShiftBackSpace();
  ASSERT_TRUE(WaitUntil([this] { return PixelsOf(kRed, Pid()) == 0; }, 4000))
      << "still false after 4000 ms: PixelsOf(kRed, Pid()) == 0";
  const Dialog again = OpenOptions();
  ASSERT_TRUE(again.Complete());
  EXPECT_EQ(9, again.ListSelection());
  EXPECT_EQ(L"4", ComboText(again.combo));
  PressKeys({VK_ESCAPE});
  ASSERT_TRUE(again.WaitClosed());
  PressShiftBackSpace();
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil([] { return LinesShownAt(4, kRed); }, 4000))
      << "still false after 4000 ms: LinesShownAt(4, kRed)";
}

E2E_WITH_EACH_BUILD(OptionsOnScreenOf);

TEST_F(OptionsOnScreen, CancelEscTheCloseBoxAndAltF4LeaveColourAndThicknessAlone) {
  struct Way {
    const char* name;
    bool (*close)(const Dialog&);
  };
  const Way ways[] = {
      {"Cancel", [](const Dialog& d) { d.ClickButton(d.cancel); return true; }},
      {"Esc", [](const Dialog&) { PressKeys({VK_ESCAPE}); return true; }},
      {"close box", [](const Dialog& d) { return d.ClickCloseBox(); }},
      {"Alt+F4", [](const Dialog&) { PressKeys({VK_MENU, VK_F4}); return true; }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const Dialog d = OpenOptions();
    ASSERT_TRUE(d.Complete());
    d.ClickRow(9);
    ASSERT_EQ(9, d.ListSelection());
    ASSERT_TRUE(d.ChooseThickness(3, Pid()));
    ASSERT_TRUE(way.close(d));
    ASSERT_TRUE(d.WaitClosed());
    MovePointer(kX, kY);
    // Blue and one pixel thick over several ticks, and no red anywhere: neither choice applied,
    // not even in part or a moment later.
    EXPECT_TRUE(LinesSteadyAt(1, kBlue, 4000));
    EXPECT_EQ(0, PixelsOf(kRed, Pid()));
  }
}

// Settings live in memory only: what OK applied is gone with the program.
TEST_F(OptionsOnScreen, AStartAfterAnOkThatChangedBothBeginsAgainBlueAndOnePixelThick) {
  const Dialog d = OpenOptions();
  ASSERT_TRUE(d.Complete());
  d.ClickRow(9);
  ASSERT_EQ(9, d.ListSelection());
  ASSERT_TRUE(d.ChooseThickness(3, Pid()));
  d.ClickButton(d.ok);
  ASSERT_TRUE(d.WaitClosed());
  ASSERT_TRUE(LinesSteadyAt(4, kRed, 4000)) << "OK did not give red lines four pixels thick";
  Stop();
  app_ = std::make_unique<Process>(TrevelyxPath());
  ASSERT_TRUE(app_->WaitUntilReady()) << "Trevelyx did not start again";
  const bool blue = LinesSteadyAt(1, kBlue, 4000);
  const int red = PixelsOf(kRed, Pid());
  if (!blue || red) {
    const std::wstring shot = Shot::Take().Save(L"options-new-start");
    ADD_FAILURE() << "after a new start the lines are not blue and one pixel thick at the pointer (" << red
                  << " red pixels on the screen; screenshot " << Narrow(shot) << ")";
  }
}

// The mouse moves the focus as Tab does: the default look goes with it and Enter clicks the focused
// push button; back on the list, Enter is OK again. Red is picked each time, so the lines say
// whether OK or Cancel was clicked.
TEST_F(OptionsOnScreen, EnterClicksTheButtonTheMouseFocusedAndTheDefaultLookGoesWithIt) {
  struct Case {
    const char* name;
    bool backToTheList;  // after Cancel took the focus, a click on the list
    COLORREF lines;
  };
  const Case cases[] = {{"the focus on Cancel", false, kBlue}, {"the focus back on the list", true, kRed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Dialog d = OpenOptions();
    ASSERT_TRUE(d.Complete());
    d.ClickRow(9);
    ASSERT_EQ(9, d.ListSelection());
    EXPECT_TRUE(d.LooksDefault(d.ok));
    d.PressAndDragOff(d.cancel);
    ASSERT_TRUE(WaitUntil([&] { return d.Focus() == d.cancel; }, 2000)) << "the press left the focus on "
                                                                          << TextOf(d.Focus()).c_str();
    ASSERT_TRUE(d.Open()) << "dragged off, Cancel was clicked all the same";
    EXPECT_TRUE(d.LooksDefault(d.cancel));
    EXPECT_FALSE(d.LooksDefault(d.ok));
    if (c.backToTheList) {
      d.ClickRow(9);
      ASSERT_TRUE(WaitUntil([&] { return d.Focus() == d.list; }, 2000))
          << "still false after 2000 ms: d.Focus() == d.list";
      EXPECT_TRUE(d.LooksDefault(d.ok));
      EXPECT_FALSE(d.LooksDefault(d.cancel));
    }
    PressKeys({VK_RETURN});
    ASSERT_TRUE(d.WaitClosed());
    MovePointer(kX, kY);
    EXPECT_TRUE(WaitUntil([&] { return LinesShownAt(1, c.lines); }, 4000))
        << "still false after 4000 ms: LinesShownAt(1, c.lines)";
  }
}

TEST_F(OptionsOnScreen, WhileTheCrosshairIsOffOptionsLeavesItOff) {
  PressShiftBackSpace();
  ASSERT_TRUE(WaitUntil([this] { return PixelsOf(kBlue, Pid()) == 0; }, 4000))
      << "still false after 4000 ms: PixelsOf(kBlue, Pid()) == 0";
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "OK" : "Esc");
    const Dialog d = OpenOptions();
    ASSERT_TRUE(d.Complete());
    if (accept) {
      d.ClickRow(9);
      d.ClickButton(d.ok);
    } else {
      PressKeys({VK_ESCAPE});
    }
    ASSERT_TRUE(d.WaitClosed());
    // Still off: the pointer at a new place, the screen watched for half a second, twenty ticks.
    MovePointer(kX, kY);
    int blue = 0, red = 0;
    EXPECT_FALSE(WaitUntil([&] { return (blue = PixelsOf(kBlue, Pid())) + (red = PixelsOf(kRed, Pid())) != 0; }, 500))
        << blue << " blue and " << red << " red line pixels after the dialog closed";
  }
  // Switched on again, it has the colour chosen while it was off.
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil([] { return LinesShownAt(1, kRed); }, 4000))
      << "still false after 4000 ms: LinesShownAt(1, kRed)";
}

TEST_F(OptionsOnScreen, ASystemColourChosenWithTheKeyboardPaintsTheLinesInIt) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const Dialog d = OpenOptions();
  ASSERT_TRUE(d.Complete());
  ASSERT_EQ(d.list, d.Focus());
  // From clBlue (row 12) down to clBtnFace (row 24), then Tab, Down, Down to "3", and Enter for OK.
  for (int i = 0; i < 12; ++i) PressKeys({VK_DOWN});
  EXPECT_TRUE(WaitUntil([&] { return d.ListSelection() == 24; }, 3000)) << d.ListSelection();
  PressKeys({VK_TAB});
  EXPECT_TRUE(WaitUntil([&] { return d.Focus() == d.combo; }, 3000))
      << "still false after 3000 ms: d.Focus() == d.combo";
  PressKeys({VK_DOWN});
  PressKeys({VK_DOWN});
  EXPECT_TRUE(WaitUntil([&] { return ComboText(d.combo) == L"3"; }, 3000)) << ComboText(d.combo).c_str();
  EXPECT_TRUE(d.Open());
  PressKeys({VK_RETURN});
  ASSERT_TRUE(d.WaitClosed());
  EXPECT_TRUE(LinesSteadyAt(3, face, 4000));
  const Shot shot = Shot::Take();
  const testing::AssertionResult lines = LinesAt(shot, {kX, kY}, face, 3);
  if (!lines) shot.Save(L"options-system-colour");
  EXPECT_TRUE(lines);
}

// The dialog with the keyboard alone: Tab goes list, thickness, OK, Cancel and round again; Enter and
// Esc only close the dropped thickness list; Enter is OK, except on Cancel, where it cancels.
TEST_F(OptionsOnScreen, TheKeyboardAloneWorksTheDialog) {
  const Dialog d = OpenOptions();
  ASSERT_TRUE(d.Complete());
  ASSERT_EQ(d.list, d.Focus());
  for (HWND next : {d.combo, d.ok, d.cancel, d.list, d.combo}) {
    PressKeys({VK_TAB});
    EXPECT_TRUE(WaitUntil([&] { return d.Focus() == next; }, 2000)) << "Tab went to " << TextOf(d.Focus()).c_str();
  }
  const auto dropped = [&d] { return ::SendMessageW(d.combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };
  for (WORD closer : {VK_ESCAPE, VK_RETURN}) {
    SCOPED_TRACE(closer == VK_ESCAPE ? "Esc" : "Enter");
    PressKeys({VK_F4});
    ASSERT_TRUE(WaitUntil(dropped, 2000)) << "F4 did not drop the list down";
    PressKeys({VK_DOWN});
    PressKeys({closer});
    EXPECT_TRUE(WaitUntil([&] { return !dropped(); }, 2000))
        << "still false after 2000 ms: !dropped()";
    // The dialog takes its keys in order: the list dropped down again by the next F4 shows that the
    // closer went no further than the list.
    PressKeys({VK_F4});
    EXPECT_TRUE(WaitUntil(dropped, 2000) && d.Open()) << "closing the list closed the dialog";
    PressKeys({VK_ESCAPE});
    ASSERT_TRUE(WaitUntil([&] { return !dropped(); }, 2000)) << "Esc did not close the list dropped down again";
  }
  // Esc may or may not have kept what Down picked in the list; Enter in it keeps what it picks.
  const std::wstring chosen = ComboText(d.combo);
  ASSERT_TRUE(chosen == L"2" || chosen == L"3") << chosen.c_str();
  const int t = chosen[0] - L'0';
  PressKeys({VK_RETURN});
  ASSERT_TRUE(d.WaitClosed());
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil([t] { return LinesShownAt(t, kBlue); }, 4000)) << "Enter did not apply the choice";

  // Enter on Cancel cancels.
  const Dialog again = OpenOptions();
  ASSERT_TRUE(again.Complete());
  again.ClickRow(9);  // red, which Cancel must not apply
  for (int i = 0; i < 3; ++i) PressKeys({VK_TAB});
  ASSERT_TRUE(WaitUntil([&] { return again.Focus() == again.cancel; }, 2000))
      << "still false after 2000 ms: again.Focus() == again.cancel";
  PressKeys({VK_RETURN});
  ASSERT_TRUE(again.WaitClosed());
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil([t] { return LinesShownAt(t, kBlue); }, 4000))
      << "still false after 4000 ms: LinesShownAt(t, kBlue)";
}

// The colour list scrolls as the system's lists do: the mouse wheel, turned through the X server as
// a person's mouse turns it, moves it by the system's wheel step, and a click on its scroll bar's
// arrows by a row; each time the rows shown on the screen move with it.
TEST_F(OptionsOnScreen, TheColourListScrollsWithTheWheelAndItsScrollBar) {
  const Dialog d = OpenOptions();
  ASSERT_TRUE(d.Complete());
  const auto top = [&] { return static_cast<int>(::SendMessageW(d.list, LB_GETTOPINDEX, 0, 0)); };
  RECT client{};
  ::GetClientRect(d.list, &client);
  const int page = client.bottom / kRowHeight;
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const int step = std::min(static_cast<int>(lines), page);
  // The first row's swatch on the screen, where the list draws the row at the top.
  const POINT firstSwatch = ClientToScreenPoint(d.list, 10, kRowHeight / 2);
  const auto swatchShown = [&] { return Shot::Settled({d.wnd}).At(firstSwatch.x, firstSwatch.y); };
  // From the top of the list.
  ::SendMessageW(d.list, LB_SETTOPINDEX, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return top() == 0; }, 2000));
  const COLORREF atTop = swatchShown();

  const RECT list = WindowRect(d.list);
  const POINT middle{(list.left + list.right) / 2 - 10, (list.top + list.bottom) / 2};
  ASSERT_TRUE(MovePointerSteadily(middle.x, middle.y));
  const POINT origin{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN)};
  const std::string at = std::to_string(middle.x - origin.x) + " " + std::to_string(middle.y - origin.y);
  ASSERT_EQ(0, RunOnHost("xdotool mousemove " + at + " click 5"));  // one notch down
  EXPECT_TRUE(WaitUntil([&] { return top() == step; }, 3000)) << "one notch of the wheel: row " << top() << " on top";
  EXPECT_NE(atTop, swatchShown()) << "the rows on the screen did not move with the wheel";
  ASSERT_EQ(0, RunOnHost("xdotool mousemove " + at + " click 4"));  // and back up
  EXPECT_TRUE(WaitUntil([&] { return top() == 0; }, 3000)) << "the wheel turned back: row " << top() << " on top";
  EXPECT_EQ(atTop, swatchShown());

  // The scroll bar's arrows, at the list's right edge, inside its frame.
  const int arrow = ::GetSystemMetrics(SM_CYVSCROLL), bar = ::GetSystemMetrics(SM_CXVSCROLL);
  const int barX = list.right - 2 - bar / 2;
  ClickSteadily(barX, list.bottom - 2 - arrow / 2);
  EXPECT_TRUE(WaitUntil([&] { return top() == 1; }, 3000)) << "the down arrow: row " << top() << " on top";
  EXPECT_NE(atTop, swatchShown()) << "the rows on the screen did not move with the scroll bar";
  ASSERT_TRUE(Settled(d.wnd)) << "the scroll bar kept the mouse";
  ClickSteadily(barX, list.top + 2 + arrow / 2);
  EXPECT_TRUE(WaitUntil([&] { return top() == 0; }, 3000)) << "the up arrow: row " << top() << " on top";
  EXPECT_EQ(atTop, swatchShown());
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(d.WaitClosed());
}
