// DPI awareness: the overlay works in device pixels on every monitor, every other window at the
// system DPI. Wine has one DPI for all monitors, so what a desk of mixed scales does is shown here
// through its parts: each window's awareness, the overlay's rectangle and pointer taken from
// device-pixel metrics whatever the calling thread's units, and the dialogs scaled exactly once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frmMain.h"
#include "frmOptions.h"
#include "kit/dpi.h"
#include "awareness.h"
#include "kit/handles.h"
#include "pump.h"
#include "screen.h"
#include "started.h"

namespace {

// This thread's windows: the top-level and message-only ones, and all their children.
std::vector<HWND> ThreadWindows() {
  std::vector<HWND> tops;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tops));
  for (HWND w = nullptr; (w = ::FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) != nullptr;) {
    if (::GetWindowThreadProcessId(w, nullptr) == ::GetCurrentThreadId()) tops.push_back(w);
  }
  std::vector<HWND> all = tops;
  for (HWND top : tops) {
    ::EnumChildWindows(
        top,
        [](HWND w, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
  }
  return all;
}

// The screen in device pixels, whatever units the calling thread works in.
SIZE DeviceScreen() {
  const ScopedThreadDpi device(DpiAwareness::PerMonitor);
  return SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

// The system DPI as the system tells a system-aware thread, not through the code under test.
int DpiOfTheSystem() {
  const ScopedThreadDpi systemAware(DpiAwareness::System);
  const WindowDC screen(nullptr);
  return ::GetDeviceCaps(screen.get(), LOGPIXELSY);
}

// The overlay lies over the whole screen, `screen` in device pixels, and the form knows it.
void ExpectOverTheWholeScreen(HWND wnd, SIZE screen) {
  const RECT r = WindowRect(wnd);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(screen.cx, r.right);
  EXPECT_EQ(screen.cy, r.bottom);
  EXPECT_EQ(screen.cx, Form1->Width());
  EXPECT_EQ(screen.cy, Form1->Height());
}

}  // namespace

class Awareness : public ::testing::Test {
 protected:
  void TearDown() override {
    app_.reset();
    Form1 = nullptr;
  }
  std::unique_ptr<TApplication> app_;
};

// The first caller works unaware of the DPI, where the system tells it 96 whatever the system's
// DPI; later callers, aware of it, get the system's DPI all the same. Meaningful only as the first
// call of its process: the next test runs it so.
TEST_F(Awareness, TheSystemDpiDoesNotDependOnTheFirstCallersAwareness) {
  // At 96 DPI an unaware caller is told the system's DPI anyway: nothing to tell apart.
  if (DpiOfTheSystem() == 96) GTEST_SKIP() << "meant for a desktop of another DPI (scripts/screens-env.sh dpi 144)";
  int firstAnswer = 0;
  {
    const ScopedThreadDpi unaware(DpiAwareness::Unaware);
    firstAnswer = SystemDpi();
  }
  const int system = DpiOfTheSystem();
  EXPECT_EQ(system, firstAnswer) << "asked first from a thread unaware of the DPI";
  EXPECT_EQ(system, SystemDpi()) << "asked later from a thread aware of it";
}

// The test above, as the first call of a process of its own: this program started again with only
// it. At 144 and 192 DPI (scripts/screens-env.sh), where an unaware thread is told 96, it fails if
// the first caller's awareness decides the DPI.
TEST_F(Awareness, TheSystemDpiIsTheSystemsWhenTheFirstCallerIsUnawareOfIt) {
  if (ThreadDpiAwareness() == DpiAwareness::Unknown) GTEST_SKIP() << "no per-thread DPI awareness here";
  if (DpiOfTheSystem() == 96) GTEST_SKIP() << "meant for a desktop of another DPI (scripts/screens-env.sh dpi 144)";
  wchar_t exe[MAX_PATH] = {};
  ASSERT_NE(0u, ::GetModuleFileNameW(nullptr, exe, MAX_PATH));
  std::wstring commandLine = L"\"" + std::wstring(exe) +
                             L"\" --gtest_filter=Awareness.TheSystemDpiDoesNotDependOnTheFirstCallersAwareness";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(exe, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ::CloseHandle(pi.hThread);
  const DWORD waited = ::WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(pi.hProcess, &code);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
  ::CloseHandle(pi.hProcess);
  ASSERT_EQ(WAIT_OBJECT_0, waited) << "the test program did not end within 60 s";
  EXPECT_EQ(0u, code) << "its output above says why";
}

// The manifest makes the process per-monitor aware; the application then works at the system DPI,
// and every window but the overlay (and the hidden field it holds) is made system aware: the
// application window, the tray icon's, the timer's and the hotkey's hidden windows, the notice, the
// Options dialog with its controls.
TEST_F(Awareness, OnlyTheOverlayIsPerMonitorAwareEveryOtherWindowIsSystemAware) {
  if (ThreadDpiAwareness() == DpiAwareness::Unknown) GTEST_SKIP() << "no per-thread DPI awareness here";
  EXPECT_EQ(DpiAwareness::PerMonitor, ThreadDpiAwareness()) << "the process's own awareness, from the manifest";

  app_ = StartApplication();
  ASSERT_NE(nullptr, Form1);
  Form1->tmr1->SetEnabled(false);
  EXPECT_EQ(DpiAwareness::System, ThreadDpiAwareness());
  std::unique_ptr<TForm2> options = TForm::Make<TForm2>();
  options->HandleNeeded();
  Form1->tmr1Timer(Form1->tmr1);

  HWND overlay = Form1->Handle();
  EXPECT_EQ(DpiAwareness::PerMonitor, WindowDpiAwareness(overlay));
  EXPECT_EQ(DpiAwareness::PerMonitor, WindowDpiAwareness(Form1->edt1->Handle()));
  int messageOnly = 0;
  bool sawApplication = false, sawOptionsList = false;
  for (HWND w : ThreadWindows()) {
    // Ours only: the system's own helper windows (an IME window, a drop-down list) are its business.
    if (!Window::FromHandle(w) || w == overlay || ::GetAncestor(w, GA_ROOT) == overlay) continue;
    wchar_t cls[64] = {};
    ::GetClassNameW(w, cls, 64);
    EXPECT_EQ(DpiAwareness::System, WindowDpiAwareness(w)) << "window of class " << testing::PrintToString(std::wstring(cls));
    if (::GetAncestor(w, GA_PARENT) == ::GetAncestor(::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr), GA_PARENT))
      ++messageOnly;
    sawApplication |= w == Application->Handle();
    sawOptionsList |= w == options->lst1->Handle();
  }
  EXPECT_TRUE(sawApplication);
  EXPECT_TRUE(sawOptionsList);
  EXPECT_GE(messageOnly, 2) << "the timer's and the hotkey's windows";
  // The scope the tick works in is the overlay's, and ends with it.
  {
    const ScopedThreadDpi inOverlay(overlay);
    EXPECT_EQ(DpiAwareness::PerMonitor, ThreadDpiAwareness());
  }
  EXPECT_EQ(DpiAwareness::System, ThreadDpiAwareness());
  app_.reset();
  EXPECT_EQ(DpiAwareness::PerMonitor, ThreadDpiAwareness()) << "the application gives the thread back as it was";
}

// A display change and a DPI change each fit the overlay over the whole screen again, in device
// pixels (a WM_DPICHANGED never moves it to the rectangle it suggests), and its lines fit the new
// screen before it is drawn again, not one tick later.
TEST_F(Awareness, ADisplayOrDpiChangeFitsTheOverlayAndItsLinesToTheScreenAtOnce) {
  app_ = StartApplication();
  ASSERT_NE(nullptr, Form1);
  Form1->tmr1->SetEnabled(false);  // from here only the ticks called here and the change shape it
  HWND wnd = Form1->Handle();
  RECT suggested{200, 100, 700, 500};
  const SIZE screen = DeviceScreen();
  const struct {
    const char* what;
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
  } kChanges[] = {
      {"display change", WM_DISPLAYCHANGE, 32, MAKELPARAM(screen.cx, screen.cy)},
      {"DPI change", 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)},
  };
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.what);
    const ScopedThreadDpi device(DpiAwareness::PerMonitor);  // rectangles and the pointer in device pixels
    ::SetCursorPos(300, 200);
    // The lines are checked at the pointer: the system must report it there first.
    ASSERT_TRUE(PumpUntil([] {
      POINT p{};
      return ::GetCursorPos(&p) && p.x == 300 && p.y == 200;
    }, 2000)) << "the pointer is not reported at 300,200";
    Form1->tmr1Timer(Form1->tmr1);  // shown: a window first shown is fitted over the screen
    // As a smaller display left it: the window and its lines 400 x 300, at (100, 50).
    ::SetWindowPos(wnd, nullptr, 100, 50, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    Form1->tmr1Timer(Form1->tmr1);
    ASSERT_EQ(100, WindowRect(wnd).left);
    const UniqueRgn before = WindowRegion(wnd);
    ASSERT_TRUE(before);
    ASSERT_FALSE(::PtInRegion(before.get(), 900, 150));

    ::SendMessageW(wnd, c.msg, c.wparam, c.lparam);
    ExpectOverTheWholeScreen(wnd, screen);
    const UniqueRgn after = WindowRegion(wnd);
    ASSERT_TRUE(after);
    EXPECT_TRUE(::PtInRegion(after.get(), 1000, 200)) << "the horizontal line stops where the old window ended";
    EXPECT_TRUE(::PtInRegion(after.get(), 300, 700)) << "the vertical line stops where the old window ended";
    EXPECT_FALSE(::PtInRegion(after.get(), 1000, 201));
    EXPECT_FALSE(::PtInRegion(after.get(), 300, 200)) << "the lines do not cross at the pointer";
  }
}

// ---------------------------------------------------------------------------------------------
// At a DPI other than 96 (the unit tests run there too: scripts/screens-env.sh dpi 144 and 192).

class AtHighDpi : public Awareness {
 protected:
  void SetUp() override {
    if (SystemDpi() == kDesignDpi) GTEST_SKIP() << "meant for a desktop of another DPI (scripts/screens-env.sh dpi 144)";
  }
};

// The tick comes through the timer's window, and the on/off switch through the hotkey's, whose units
// are not device pixels on a monitor of another scale. Here the caller works unaware of the DPI, so
// its units differ from device pixels even with one DPI: the overlay still covers the screen in
// device pixels and the lines still cross at the pointer, one device pixel wide.
TEST_F(AtHighDpi, TheOverlayTakesItsRectangleAndThePointerInDevicePixelsWhoeverAsks) {
  app_ = StartApplication();
  ASSERT_NE(nullptr, Form1);
  Form1->tmr1->SetEnabled(false);
  const SIZE screen = DeviceScreen();
  {
    const ScopedThreadDpi device(DpiAwareness::PerMonitor);
    ASSERT_TRUE(::SetCursorPos(1000, 700));
  }
  {
    const ScopedThreadDpi otherUnits(DpiAwareness::Unaware);
    ASSERT_LT(::GetSystemMetrics(SM_CXSCREEN), screen.cx) << "an unaware caller sees the screen scaled";
    Form1->cnglblkyhk1HotKeys0Execute(nullptr);  // off
    Form1->cnglblkyhk1HotKeys0Execute(nullptr);  // on: shown and maximized again
    Form1->tmr1->SetEnabled(false);
    Form1->tmr1Timer(Form1->tmr1);
  }
  Pump(50);
  const ScopedThreadDpi device(DpiAwareness::PerMonitor);
  HWND wnd = Form1->Handle();
  ExpectOverTheWholeScreen(wnd, screen);
  const UniqueRgn rgn = WindowRegion(wnd);
  ASSERT_TRUE(rgn);
  EXPECT_TRUE(::PtInRegion(rgn.get(), 1000, 10));
  EXPECT_FALSE(::PtInRegion(rgn.get(), 1001, 10));
  EXPECT_FALSE(::PtInRegion(rgn.get(), 999, 10));
  EXPECT_TRUE(::PtInRegion(rgn.get(), 10, 700));
  EXPECT_FALSE(::PtInRegion(rgn.get(), 10, 701));
  EXPECT_FALSE(::PtInRegion(rgn.get(), 1000, 700));
  EXPECT_TRUE(::PtInRegion(rgn.get(), 1000, screen.cy - 1));
  EXPECT_TRUE(::PtInRegion(rgn.get(), screen.cx - 1, 700));
}

// The Options dialog is laid out once for the system DPI, and the system does not scale it again:
// its client area (118 x 212 at 96 DPI), its list (the panel's width less the scaled margins and
// the panel's 1-pixel frame; as high as laid out, which is not a whole number of rows here as it
// is at 96 DPI) and its font (-11), in device pixels.
TEST_F(AtHighDpi, TheOptionsDialogIsScaledOnce) {
  struct Sizes {
    int dpi, clientWidth, clientHeight, listWidth, listHeight, fontHeight;
  };
  const Sizes table[] = {{144, 177, 318, 165, 150, -17}, {192, 236, 424, 222, 200, -22}};
  const Sizes* want = nullptr;
  for (const Sizes& s : table)
    if (s.dpi == SystemDpi()) want = &s;
  ASSERT_NE(nullptr, want) << "no sizes written down for " << SystemDpi() << " DPI";
  app_ = std::make_unique<TApplication>();
  Application->Initialize();
  std::unique_ptr<TForm2> dialog = TForm::Make<TForm2>();
  HWND wnd = dialog->Handle();
  EXPECT_EQ(DpiAwareness::System, WindowDpiAwareness(wnd));
  for (const DpiAwareness units : {DpiAwareness::System, DpiAwareness::PerMonitor}) {
    const ScopedThreadDpi scope(units);
    RECT client{};
    ::GetClientRect(wnd, &client);
    EXPECT_EQ(want->clientWidth, client.right);
    EXPECT_EQ(want->clientHeight, client.bottom);
    const RECT list = WindowRect(dialog->lst1->Handle());
    EXPECT_EQ(want->listWidth, list.right - list.left);
    EXPECT_EQ(want->listHeight, list.bottom - list.top);
  }
  LOGFONTW lf{};
  ASSERT_NE(0, ::GetObjectW(dialog->FontHandle(), sizeof lf, &lf));
  EXPECT_EQ(want->fontHeight, lf.lfHeight);
}
