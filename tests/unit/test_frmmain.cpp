// The main form for real: its window, its tick, its on/off state and its start-up failure.
#include <gtest/gtest.h>

#include "foreground.h"
#include "pump.h"
#include "screen.h"
#include "started.h"

#include <commctrl.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "crosshair.h"
#include "frmMain.h"
#include "gdi_budget.h"
#include "kit/lastchance.h"
#include "kit/sysutils.h"

namespace {


// Each tick reads the window size afresh; the first one may still see the restored size.
class MainForm : public StartedProgram {};

// A window the user types into, in the foreground, with the pointer at (200, 150) over it and the
// lines shown there by a tick; nullptr, with the failure said, when one of these does not happen.
HWND UsersWindowUnderTheLines() {
  const HWND user = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                                      nullptr, nullptr, nullptr);
  const char* missing = nullptr;
  if (!user) {
    missing = "no window for the user";
  } else {
    ::SetCursorPos(200, 150);
    if (!MakeForeground(user))
      missing = "the user's window did not become the foreground window";
    else if (!PumpUntil([] { return ::IsWindowVisible(Form1->Handle()) != FALSE; }, 3000))
      missing = "no tick showed the lines";
    // Right after SetCursorPos the system may still report the pointer where it was: the lines are
    // waited for where it is now, both of them.
    else if (!PumpUntil(
                 [] {
                   const UniqueRgn rgn = WindowRegion(Form1->Handle());
                   return rgn && ::PtInRegion(rgn.get(), 200, 100) && ::PtInRegion(rgn.get(), 100, 150);
                 },
                 3000))
      missing = "the lines were not drawn through the pointer at 200,150";
  }
  if (!missing) return user;
  ADD_FAILURE() << missing;
  return nullptr;
}

// Holds the lines where they are, as they are between two ticks before the input has moved them:
// no tick, and no pointer input heard.
void HoldTheLines() {
  Form1->tmr1->SetEnabled(false);
  RAWINPUTDEVICE none{1, 2, RIDEV_REMOVE, nullptr};
  ::RegisterRawInputDevices(&none, 1, sizeof none);
}

// Moves the pointer to `at`, waits for both lines through it, and holds them there. A move heard
// before the hold but handled after it draws them where the pointer is, which is where they are.
bool LinesHeldAt(POINT at) {
  ::SetCursorPos(at.x, at.y);
  const bool there = PumpUntil(
      [&] {
        const UniqueRgn rgn = WindowRegion(Form1->Handle());
        return rgn && ::PtInRegion(rgn.get(), at.x, at.y - 50) && ::PtInRegion(rgn.get(), at.x - 50, at.y);
      },
      3000);
  HoldTheLines();
  return there;
}

// Whether this thread has retrieved a left button's release: the press before it has been handled,
// and with it whatever activation it brings.
bool gReleaseRetrieved = false;
LRESULT CALLBACK SeeRelease(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && wp == PM_REMOVE && reinterpret_cast<const MSG*>(lp)->message == WM_LBUTTONUP)
    gReleaseRetrieved = true;
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

// A left click at (x, y) on the primary screen that carries its own move, so that it lands there
// whatever the system last knew of the pointer.
bool ClickWithItsMove(int x, int y) {
  INPUT in[2] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = (x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN);
    i.mi.dy = (y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN);
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  return ::SendInput(2, in, sizeof(INPUT)) == 2;
}

// Clicks at (x, y) and handles this thread's messages until the release has been retrieved.
bool ClickHandled(int x, int y) {
  gReleaseRetrieved = false;
  const HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, SeeRelease, nullptr, ::GetCurrentThreadId());
  const bool handled = hook && ClickWithItsMove(x, y) && PumpUntil([] { return gReleaseRetrieved; }, 3000);
  if (hook) ::UnhookWindowsHookEx(hook);
  return handled;
}
}  // namespace

TEST_F(MainForm, StartsHiddenWithItsSettingsAndTheTickSwitchedOn) {
  EXPECT_EQ(clBlue, Form1->Color());
  EXPECT_EQ(L"1", Form1->edt1->Text());
  EXPECT_EQ(1, LineThickness);
  EXPECT_FALSE(::IsWindowVisible(Wnd()));
  EXPECT_FALSE(Form1->edt1->Visible());
  EXPECT_TRUE(Form1->tmr1->Enabled());
  EXPECT_EQ(25u, Form1->tmr1->Interval());
  EXPECT_TRUE(Form1->Active1->Checked());
  EXPECT_EQ(TBorderStyle::bsNone, Form1->BorderStyle());
  EXPECT_EQ(Form1, Application->MainForm());
  // The application window owns the overlay, so the overlay never has a taskbar button.
  EXPECT_EQ(Application->Handle(), ::GetWindow(Wnd(), GW_OWNER));
  // Components in the order of the form's description.
  const TComponent* kOrder[] = {Form1->edt1,    Form1->tmr1,   Form1->pm1,         Form1->Active1,
                                Form1->Options1, Form1->N1,     Form1->About1,      Form1->N2,
                                Form1->Exit1,   Form1->trycn1, Form1->cnglblkyhk1, Form1->jvdsktplrt1};
  ASSERT_EQ(12, Form1->ComponentCount());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(kOrder[i], Form1->Components(i)) << "component " << i;
  // The crosshair starts switched on: the hotkey's first press switches it off.
  Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
  EXPECT_FALSE(Form1->tmr1->Enabled()) << "the first press of the hotkey did not switch the crosshair off";
  EXPECT_FALSE(Form1->Active1->Checked());
}

// The start-up notice says what the program is and how to use it, exactly as the user reads it: two
// spaces before "disable", and each line ended by CR LF.
TEST_F(MainForm, TheNoticeAtStartHasTheProgramsHeaderAndMessage) {
  EXPECT_TRUE(Form1->jvdsktplrt1->Showing()) << "the notice is not up after start";
  EXPECT_EQ(L"Trevelyx 1.0", Form1->jvdsktplrt1->HeaderText);
  EXPECT_EQ(L"Trevelyx is running minimized\r\n"
            L"Use Shift+BackSpace to enable /  disable\r\n"
            L"Right click on the cross icon for menu",
            Form1->jvdsktplrt1->MessageText);
  // Held for three seconds once faded in. On the screen a loaded machine's timers stretch it, so
  // the end-to-end test bounds it from below only; the value the program gives is read here.
  EXPECT_EQ(3000u, Form1->jvdsktplrt1->StyleOptions.DisplayDuration);
}

TEST_F(MainForm, TheTimerAloneBringsTheCrosshairToThePointer) {
  ::SetCursorPos(300, 200);
  ASSERT_TRUE(PumpUntil([&] {
    const UniqueRgn rgn = WindowRegion(Wnd());
    return ::IsWindowVisible(Wnd()) && rgn && ::PtInRegion(rgn.get(), 300, 10);
  }, 3000)) << "no tick showed the overlay with the lines through the pointer";
  EXPECT_TRUE(::IsZoomed(Wnd()));
  EXPECT_TRUE(::GetWindowLongPtrW(Wnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(::GetWindowLongPtrW(Wnd(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
  EXPECT_FALSE(::IsWindowVisible(Application->Handle())) << "the application window must hide with the first tick";
  RECT r;
  ::GetWindowRect(Wnd(), &r);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(r.right - r.left, Form1->Width());
  const UniqueRgn rgn = WindowRegion(Wnd());
  ASSERT_TRUE(rgn);
  EXPECT_TRUE(::PtInRegion(rgn.get(), 300, 10));
  EXPECT_TRUE(::PtInRegion(rgn.get(), 10, 200));
  EXPECT_FALSE(::PtInRegion(rgn.get(), 300, 200));
  EXPECT_FALSE(::PtInRegion(rgn.get(), 301, 10));
}

TEST_F(MainForm, EachTickSetsTheComputedRegionEvenWhenThePointerStaysPut) {
  Form1->tmr1->SetEnabled(false);
  ::SetCursorPos(640, 100);
  Tick();
  Tick();
  // The window's size as the system has it, not as the form keeps it.
  RECT window{};
  ::GetWindowRect(Wnd(), &window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  const UniqueRgn expected = ComputeCrosshairRegion({640, 100, w, h, 1});
  UniqueRgn got = WindowRegion(Wnd());
  ASSERT_TRUE(got);
  EXPECT_TRUE(::EqualRgn(expected.get(), got.get()));

  // Put something else in place; a tick with the pointer unmoved must set the crosshair again.
  ::SetWindowRgn(Wnd(), ::CreateRectRgn(0, 0, 5, 5), FALSE);
  Tick();
  got = WindowRegion(Wnd());
  EXPECT_TRUE(::EqualRgn(expected.get(), got.get()));

  // The thickness copy is what the tick draws with.
  LineThickness = 6;
  Tick();
  const UniqueRgn thick = ComputeCrosshairRegion({640, 100, w, h, 6});
  got = WindowRegion(Wnd());
  EXPECT_TRUE(::EqualRgn(thick.get(), got.get()));
}

TEST_F(MainForm, TicksDoNotLeakRegions) {
  Form1->tmr1->SetEnabled(false);
  Tick();
  Tick();
  const size_t before = FreeGdiHandles();
  for (int i = 0; i < 1000; ++i) {
    ::SetCursorPos(i % 1000, i % 700);
    Tick();
  }
  // The window owns its one region; each new one replaces the last.
  EXPECT_GE(FreeGdiHandles() + 3, before);
}

TEST_F(MainForm, AFailingShowHidesTheFormAndTheNextTickRecovers) {
  Form1->tmr1->SetEnabled(false);
  Tick();
  ASSERT_TRUE(::IsWindowVisible(Wnd()));
  Form1->Hide();
  const TNotifyEvent normal = Form1->OnShow;
  int shows = 0;
  Form1->OnShow = [&](TObject* s) {
    if (++shows == 1) throw std::runtime_error("show failed");
    normal(s);
  };
  EXPECT_NO_THROW(Tick());
  EXPECT_FALSE(::IsWindowVisible(Wnd()));
  EXPECT_FALSE(Form1->Visible());
  Tick();
  EXPECT_EQ(2, shows);
  EXPECT_TRUE(::IsWindowVisible(Wnd()));
}

TEST_F(MainForm, ATickWithoutRegionsHidesAndTheNextOneRecovers) {
  Form1->tmr1->SetEnabled(false);
  Tick();
  ASSERT_TRUE(::IsWindowVisible(Wnd()));
  {
    std::vector<UniqueRgn> hog;
    for (;;) {
      UniqueRgn r(::CreateRectRgn(0, 0, 1, 1));
      if (!r || hog.size() > 200000) break;
      hog.push_back(std::move(r));
    }
    Tick();
    EXPECT_FALSE(::IsWindowVisible(Wnd()));
  }
  Tick();
  EXPECT_TRUE(::IsWindowVisible(Wnd()));
}

// Fitted again while shown (a display change), the window needs its lines made anew; when they
// cannot be, it goes as the tick goes: hidden, nothing said, and the next tick brings it back.
int escapedFromAWindow = 0;
TEST_F(MainForm, AChangeOfBoundsWithoutRegionsHidesTheLinesSaysNothingAndTheNextTickRecovers) {
  Form1->tmr1->SetEnabled(false);
  Tick();
  ASSERT_TRUE(::IsWindowVisible(Wnd()));
  escapedFromAWindow = 0;
  SetWindowExceptionHandler([] { ++escapedFromAWindow; });
  const RECT was = WindowRect(Wnd());
  {
    std::vector<UniqueRgn> hog;
    for (;;) {
      UniqueRgn r(::CreateRectRgn(0, 0, 1, 1));
      if (!r || hog.size() > 200000) break;
      hog.push_back(std::move(r));
    }
    ::SetWindowPos(Wnd(), nullptr, was.left, was.top, was.right - was.left - 40, was.bottom - was.top - 30,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(::IsWindowVisible(Wnd())) << "the lines stayed up with the region of the old size";
    EXPECT_EQ(0, escapedFromAWindow) << "the failure went on to the error box";
  }
  Tick();
  EXPECT_TRUE(::IsWindowVisible(Wnd())) << "the next tick did not bring the lines back";
}

TEST_F(MainForm, EveryTransitionKeepsStateTickOverlayAndCheckMarkTogether) {
  Pump(100);
  const auto expectState = [&](bool on, const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(on, Form1->tmr1->Enabled());
    EXPECT_EQ(on, Form1->Visible());
    EXPECT_EQ(on, ::IsWindowVisible(Wnd()) != FALSE);
    EXPECT_EQ(on, Form1->Active1->Checked());
  };
  expectState(true, "start");
  Form1->Active1->Click();  // what choosing "Enable" in the menu does
  expectState(false, "menu off");
  Pump(100);
  expectState(false, "menu off, after a while");
  Form1->Active1->Click();
  expectState(true, "menu on");  // shown at once, before any tick
  Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
  expectState(false, "hotkey off");
  Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
  expectState(true, "hotkey on");
}

// The overlay lies over the window the user works in: neither its first show, nor the ticks, nor a
// click that lands on a line take the activation from that window.
TEST_F(MainForm, TheOverlayNeverTakesTheActivation) {
  const HWND user = UsersWindowUnderTheLines();
  ASSERT_NE(nullptr, user);
  Pump(300);  // later ticks raise it
  EXPECT_TRUE(::IsZoomed(Wnd()));
  EXPECT_EQ(user, ::GetForegroundWindow());

  // Hold the lines, and click on the vertical one away from the pointer: the click goes through the
  // line to the window under it.
  ASSERT_TRUE(LinesHeldAt({300, 250})) << "the lines did not follow the pointer to 300,250";
  {
    const UniqueRgn rgn = WindowRegion(Wnd());
    ASSERT_TRUE(rgn && ::PtInRegion(rgn.get(), 300, 100)) << "no line under the click";
  }
  EXPECT_EQ(user, ::WindowFromPoint(POINT{300, 100})) << "the line takes the click";
  EXPECT_TRUE(ClickHandled(300, 100)) << "the click was never handled";
  EXPECT_EQ(user, ::GetForegroundWindow());
  EXPECT_NE(Wnd(), ::GetActiveWindow());

  // Off and on again, as the hotkey and "Enable" do.
  Form1->cnglblkyhk1HotKeys0Execute(nullptr);
  Form1->cnglblkyhk1HotKeys0Execute(nullptr);
  EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(Wnd()) != FALSE; }, 2000)) << "the lines did not come back";
  EXPECT_EQ(user, ::GetForegroundWindow());
  ::DestroyWindow(user);
}

namespace {
// Every raise of the overlay that its window is told of, by its flags.
std::vector<UINT>* restacks = nullptr;
LRESULT CALLBACK RecordRestacks(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_WINDOWPOSCHANGING && restacks) {
    const UINT flags = reinterpret_cast<const WINDOWPOS*>(lp)->flags;
    // Showing and hiding are the system's own business (ShowWindow); the raises are ours.
    if (!(flags & (SWP_NOZORDER | SWP_SHOWWINDOW | SWP_HIDEWINDOW))) restacks->push_back(flags);
  }
  return ::DefSubclassProc(w, msg, wp, lp);
}
}  // namespace

// The lines are a picture of where the pointer is and nothing else to the system: transparent to
// the mouse (a click never lands on them, even before the next tick has moved the hole to the
// pointer), opaque on screen, not a full-screen program to the Windows shell from the moment it is
// first shown, and raised without dragging their owner, the application window, along.
TEST_F(MainForm, TheOverlayIsAPictureTheSystemLooksThrough) {
  ASSERT_FALSE(::IsWindowVisible(Wnd())) << "looked at before the first show";
  const LONG_PTR ex = ::GetWindowLongPtrW(Wnd(), GWL_EXSTYLE);
  EXPECT_EQ(WS_EX_LAYERED | WS_EX_TRANSPARENT, ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT));
  // A tool window, which Windows shows on every virtual desktop, and still never activated.
  EXPECT_EQ(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, ex & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_APPWINDOW));
  BYTE alpha = 0;
  DWORD how = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(Wnd(), nullptr, &alpha, &how));
  EXPECT_EQ(DWORD{LWA_ALPHA}, how & (LWA_ALPHA | LWA_COLORKEY));
  EXPECT_EQ(255, alpha);
  EXPECT_EQ(reinterpret_cast<HANDLE>(TRUE), ::GetPropW(Wnd(), L"NonRudeHWND"));

  std::vector<UINT> seen;
  restacks = &seen;
  ASSERT_TRUE(::SetWindowSubclass(Wnd(), RecordRestacks, 1, 0));
  ::SetCursorPos(320, 240);
  for (int i = 0; i < 20; ++i) Tick();
  // A foreground change makes the next raises go by way of the hidden window first.
  const HWND other = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                                       nullptr, nullptr, nullptr);
  EXPECT_TRUE(MakeForeground(other)) << "the other window did not become the foreground window";
  for (int i = 0; i < 20; ++i) Tick();
  Form1->cnglblkyhk1HotKeys0Execute(nullptr);
  Form1->cnglblkyhk1HotKeys0Execute(nullptr);
  Tick();
  ::RemoveWindowSubclass(Wnd(), RecordRestacks, 1);
  restacks = nullptr;
  ::DestroyWindow(other);
  ASSERT_GE(seen.size(), 40u) << "the ticks did not raise the overlay";
  for (UINT flags : seen) EXPECT_TRUE(flags & SWP_NOOWNERZORDER) << "a raise moves the owner too: flags " << std::hex << flags;
  EXPECT_EQ(reinterpret_cast<HANDLE>(TRUE), ::GetPropW(Wnd(), L"NonRudeHWND"));
}

TEST(MainFormStart, FailsWithTheWrappedErrorWhenTheHotKeyIsTaken) {
  const HWND holder = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(::RegisterHotKey(holder, 1, MOD_SHIFT, VK_BACK));
  {
    TApplication app;
    bool created = false;
    try {
      app.CreateForm<TForm1, Form1>();
      created = true;
    } catch (const EOSError& e) {
      EXPECT_EQ(L"Error reading cnglblkyhk1.HotKeys: Error reading TCnHotKeyItem.HotKey: System Error.  Code: 1409.\r\n" +
                    SysErrorMessage(1409),
                e.Message());
      const std::wstring text = LastChanceText(e);
      EXPECT_EQ(0u, text.find(L"Exception EOSError in module trevelyx_unit.exe at "));
      EXPECT_NE(std::wstring::npos, text.find(L".\r\nError reading cnglblkyhk1.HotKeys: "));
      EXPECT_EQ(SysErrorMessage(1409) + L".\r\n", text.substr(text.size() - SysErrorMessage(1409).size() - 3));
    }
    EXPECT_FALSE(created);
    EXPECT_EQ(nullptr, Form1);
    EXPECT_EQ(0, app.ComponentCount()) << "the half-built form must be gone";
  }
  ::UnregisterHotKey(holder, 1);
  ::DestroyWindow(holder);
}

// Three things keep a click from activating the lines: the window lets clicks through
// (WS_EX_TRANSPARENT), it is never activated by a click (WS_EX_NOACTIVATE), and it answers a click
// that reaches it anyway with "do not activate". With the first two taken away, the last alone
// leaves the activation with the user's window.
TEST_F(MainForm, AClickThatReachesTheLinesAnywayLeavesTheActivationWithTheUsersWindow) {
  const HWND user = UsersWindowUnderTheLines();
  ASSERT_NE(nullptr, user);
  ASSERT_TRUE(LinesHeldAt({300, 250})) << "the lines did not follow the pointer to 300,250";
  const LONG_PTR ex = ::GetWindowLongPtrW(Wnd(), GWL_EXSTYLE);
  ::SetWindowLongPtrW(Wnd(), GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT | WS_EX_NOACTIVATE));
  ASSERT_EQ(Wnd(), ::WindowFromPoint(POINT{300, 100})) << "the click would not reach the line";
  EXPECT_TRUE(ClickHandled(300, 100)) << "the click on the line was never handled";
  EXPECT_EQ(user, ::GetForegroundWindow()) << "the click on the line took the activation";
  EXPECT_NE(Wnd(), ::GetActiveWindow());
  ::SetWindowLongPtrW(Wnd(), GWL_EXSTYLE, ex);
  ::DestroyWindow(user);
}
