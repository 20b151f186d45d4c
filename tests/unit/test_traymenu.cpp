// What the user reads in the tray menu a click on the icon opens, read item by item while it is open.
#include <gtest/gtest.h>

#include "import_patch.h"
#include "pump.h"
#include "started.h"

#include <commctrl.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frmMain.h"
#include "kit/trayicon.h"

namespace {

struct MenuRow {
  std::wstring text;
  bool separator = false;
  bool checked = false;
  bool operator==(const MenuRow& o) const {
    return text == o.text && separator == o.separator && checked == o.checked;
  }
};

std::ostream& operator<<(std::ostream& os, const MenuRow& r) {
  if (r.separator) return os << "----";
  os << (r.checked ? "[x] " : "[ ] ");
  for (wchar_t c : r.text) os << static_cast<char>(c < 128 ? c : '?');
  return os;
}

BOOL CALLBACK FindOpenMenu(HWND w, LPARAM found) {
  wchar_t name[16] = {};
  if (!::IsWindowVisible(w) || !::GetClassNameW(w, name, 16) || std::wstring(name) != L"#32768") return TRUE;
  *reinterpret_cast<HWND*>(found) = w;
  return FALSE;
}

std::vector<MenuRow> RowsOf(HMENU menu) {
  std::vector<MenuRow> rows;
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
    MenuRow row;
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    row.separator = (state & MF_SEPARATOR) != 0;
    row.checked = (state & MF_CHECKED) != 0;
    wchar_t text[64] = {};
    if (!row.separator) ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    row.text = text;
    rows.push_back(row);
  }
  return rows;
}

// Reads the menu this thread has open, from inside the menu's own loop (which goes on dispatching
// timer messages), then closes it; gives up after a few seconds, closing whatever is open.
class MenuReader {
 public:
  MenuReader() : window_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {
    ::SetWindowSubclass(window_, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~MenuReader() { ::DestroyWindow(window_); }
  MenuReader(const MenuReader&) = delete;
  MenuReader& operator=(const MenuReader&) = delete;

  // Sends the tray icon's window what the shell sends for `mouseMessage` on the icon; returns
  // whether a menu was open and read by the time the message loop had handled what the click queued.
  bool Click(HWND tray, UINT callback, UINT mouseMessage) {
    seen_ = false;
    handled_ = false;
    rows_.clear();
    giveUpAt_ = ::GetTickCount64() + 5000;
    ::SetTimer(window_, 1, 20, nullptr);
    ::SendMessageW(tray, callback, 1, mouseMessage);
    // Posted after whatever the click posted, so handled after it.
    ::PostMessageW(window_, kQueued, 0, 0);
    MSG msg;
    while (!handled_ && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::KillTimer(window_, 1);
    return seen_;
  }
  const std::vector<MenuRow>& Rows() const { return rows_; }
  // Where the menu was on the screen.
  const RECT& Rect() const { return rect_; }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<MenuReader*>(data);
    if (msg == kQueued) self->handled_ = true;
    if (msg != WM_TIMER) return ::DefSubclassProc(w, msg, wp, lp);
    HWND open = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindOpenMenu, reinterpret_cast<LPARAM>(&open));
    if (open && !self->seen_) {
      self->rows_ = RowsOf(reinterpret_cast<HMENU>(::SendMessageW(open, MN_GETHMENU, 0, 0)));
      ::GetWindowRect(open, &self->rect_);
      self->seen_ = true;
      ::EndMenu();
    } else if (open || ::GetTickCount64() > self->giveUpAt_) {
      ::EndMenu();
    }
    return 0;
  }

  static constexpr UINT kQueued = WM_APP + 1;
  HWND window_;
  std::vector<MenuRow> rows_;
  RECT rect_{};
  bool seen_ = false, handled_ = false;
  ULONGLONG giveUpAt_ = 0;
};

// The program started in-process, with a notification area that takes the icon and tells which
// window and message its clicks go to.
class TrayMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    current_ = this;
    shell_ = std::make_unique<ImportPatch>("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<const void*>(&Shell));
    app_ = StartApplication();
    ASSERT_NE(nullptr, Form1);
    ASSERT_NE(nullptr, tray_) << "the icon never reached the notification area";
  }
  void TearDown() override {
    app_.reset();
    Form1 = nullptr;
    shell_.reset();
    current_ = nullptr;
  }

  // The notification area: takes the icon, and notes where its clicks go.
  static BOOL WINAPI Shell(DWORD message, PNOTIFYICONDATAW nid) {
    if (current_ && (message == NIM_ADD || message == NIM_MODIFY)) {
      current_->tray_ = nid->hWnd;
      current_->callback_ = nid->uCallbackMessage;
    }
    return TRUE;
  }

  static TrayMenu* current_;
  std::unique_ptr<ImportPatch> shell_;  // the program's own call to the shell comes here
  std::unique_ptr<TApplication> app_;
  HWND tray_ = nullptr;
  UINT callback_ = 0;
};
TrayMenu* TrayMenu::current_ = nullptr;

}  // namespace

TEST_F(TrayMenu, TheRightButtonOpensEnableOptionsAboutAndExitWithEnableTickedWhileTheLinesAreOn) {
  MenuReader reader;
  const auto rows = [](bool enabled) {
    return std::vector<MenuRow>{{L"Enable", false, enabled}, {L"Options...", false, false}, {L"", true, false},
                                {L"About...", false, false}, {L"", true, false},        {L"Exit", false, false}};
  };
  // Away from the screen's edges, the menu hangs from the pointer: its top-left corner there.
  const POINT pointer{400, 300};
  ::SetCursorPos(pointer.x, pointer.y);
  ASSERT_TRUE(PumpUntil([&] {
    POINT p{};
    return ::GetCursorPos(&p) && p.x == pointer.x && p.y == pointer.y;
  }, 3000)) << "the system did not take the pointer to " << pointer.x << "," << pointer.y;
  ASSERT_TRUE(reader.Click(tray_, callback_, WM_RBUTTONUP)) << "no menu opened on a right-click on the icon";
  EXPECT_EQ(rows(true), reader.Rows());
  EXPECT_EQ(pointer.x, reader.Rect().left);
  EXPECT_EQ(pointer.y, reader.Rect().top);

  Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);  // the lines off, as Shift+BackSpace does
  ASSERT_TRUE(reader.Click(tray_, callback_, WM_RBUTTONUP)) << "no menu opened on the second right-click";
  EXPECT_EQ(rows(false), reader.Rows());

  EXPECT_FALSE(reader.Click(tray_, callback_, WM_LBUTTONUP)) << "a left click opened the menu";
  EXPECT_FALSE(Form1->tmr1->Enabled()) << "closing the menu chose an item";
}
