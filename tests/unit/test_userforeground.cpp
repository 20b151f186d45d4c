// Which window the user was in, as the tray menu gives the keyboard back to it: on Windows a click in
// the notification area makes the taskbar the foreground window before the icon hears of the click.
#include <gtest/gtest.h>

#include "foreground.h"
#include "pump.h"

#include "kit/sysutils.h"
#include "kit/userforeground.h"

namespace {

// An event of the range kept for others than the system, announced behind each change of the
// foreground: both reach this thread's hooks through one queue, so once the mark has come, the
// change before it has been heard too.
constexpr DWORD kMark = EVENT_OEM_DEFINED_START;
int marksSeen = 0;

void CALLBACK OnMark(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { ++marksSeen; }

struct MarkHook {
  MarkHook() : hook(::SetWinEventHook(kMark, kMark, nullptr, OnMark, 0, 0, WINEVENT_OUTOFCONTEXT)) {}
  ~MarkHook() {
    if (hook) ::UnhookWinEvent(hook);
  }
  MarkHook(const MarkHook&) = delete;
  MarkHook& operator=(const MarkHook&) = delete;
  HWINEVENTHOOK hook;
};

struct TopWindow {
  explicit TopWindow(DWORD exStyle = 0)
      : hwnd(::CreateWindowExW(exStyle, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 300, 200, nullptr,
                               nullptr, nullptr, nullptr)) {}
  ~TopWindow() { ::DestroyWindow(hwnd); }
  HWND hwnd;
};

}  // namespace

TEST(UserForeground, BehindTheTaskbarIsTheLastWindowTheUserWasIn) {
  const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  ASSERT_NE(nullptr, taskbar) << "no taskbar in this desktop";
  const UserForeground user;
  const MarkHook marks;
  ASSERT_NE(nullptr, marks.hook);
  const TopWindow first, second;
  ASSERT_TRUE(first.hwnd && second.hwnd);

  for (HWND was : {first.hwnd, second.hwnd, first.hwnd}) {
    ASSERT_TRUE(MakeForeground(was));
    // Any other foreground window is the user's own choice, not the one remembered before it.
    const HWND other = was == first.hwnd ? second.hwnd : first.hwnd;
    EXPECT_EQ(other, user.Before(other));
    ASSERT_TRUE(MakeForeground(taskbar)) << "the taskbar did not become the foreground window";
    EXPECT_EQ(was, user.Before(taskbar)) << "the window before the taskbar was not remembered";
  }

  // A window that has gone is not where the keyboard goes back to.
  {
    const TopWindow gone;
    ASSERT_TRUE(MakeForeground(gone.hwnd));
  }
  ASSERT_TRUE(MakeForeground(taskbar));
  EXPECT_EQ(nullptr, user.Before(taskbar));
}

TEST(UserForeground, EveryBarOfTheShellIsLookedThrough) {
  // The taskbar, the one on each other monitor, and the tray's overflow window (Windows 10's, and
  // Windows 11's from 22H2 on): a click on an icon there makes it the foreground window.
  struct Case {
    const wchar_t* windowClass;
    bool isShellBar;
  };
  const MarkHook marks;
  ASSERT_NE(nullptr, marks.hook);
  for (const Case& c : {Case{L"Shell_SecondaryTrayWnd", true}, Case{L"NotifyIconOverflowWindow", true},
                        Case{L"TopLevelWindowForOverflowXamlIsland", true}, Case{L"TrevelyxNotAShellBar", false}}) {
    SCOPED_TRACE(WideToUtf8(c.windowClass));
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = c.windowClass;
    ASSERT_NE(0, ::RegisterClassW(&wc));
    {
      const UserForeground user;
      const TopWindow userWindow;
      const HWND bar = ::CreateWindowExW(0, c.windowClass, L"", WS_POPUP | WS_VISIBLE, 0, 760, 1280, 40, nullptr,
                                         nullptr, wc.hInstance, nullptr);
      ASSERT_NE(nullptr, bar);
      ASSERT_TRUE(MakeForeground(userWindow.hwnd));
      ASSERT_TRUE(MakeForeground(bar));
      EXPECT_EQ(c.isShellBar ? userWindow.hwnd : bar, user.Before(bar));
      ::DestroyWindow(bar);
    }
    ::UnregisterClassW(c.windowClass, wc.hInstance);
  }
}
