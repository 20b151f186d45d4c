// The tray icon, its menu, the hotkey, a second instance and "Exit", driven as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <utility>

#include "builds.h"
#include "harness.h"
#include "harness_host.h"

using namespace e2e;

namespace {

constexpr int kX = 600, kY = 400;  // where the pointer rests while the tests look at the lines

bool LinesShown() { return LinesShownAround({kX, kY}); }
bool LinesGone() { return LinesGoneAround({kX, kY}); }

// Where the notification area shows icons other than Trevelyx's: left of it.
RECT LeftOfOurIcon() {
  RECT r = TrayIconsRect();
  r.right = TrayIconRect().left;
  return r;
}

// Whether `address`, in the process, is code of the image of `exe`: the image mapped there has the
// file's entry point and size, and the address lies in an executable page of it.
testing::AssertionResult InCodeOf(HANDLE process, ULONGLONG address, const std::wstring& exe) {
  MEMORY_BASIC_INFORMATION m{};
  if (!::VirtualQueryEx(process, reinterpret_cast<void*>(address), &m, sizeof m))
    return testing::AssertionFailure() << "no memory at " << std::hex << address;
  if (m.Type != MEM_IMAGE) return testing::AssertionFailure() << std::hex << address << " is not in an image";
  if (!(m.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)))
    return testing::AssertionFailure() << std::hex << address << " is not code (protection " << m.Protect << ")";
  // The fields both PE32 and PE32+ headers hold at the same place: entry point and image size.
  const auto headersOf = [](auto read) {
    IMAGE_DOS_HEADER dos{};
    IMAGE_FILE_HEADER file{};
    DWORD entryAndSize[2] = {};  // AddressOfEntryPoint (offset 16), SizeOfImage (offset 56)
    DWORD signature = 0;
    if (!read(0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return std::pair<DWORD, DWORD>{};
    const LONG nt = dos.e_lfanew;
    if (!read(nt, &signature, 4) || signature != IMAGE_NT_SIGNATURE || !read(nt + 4, &file, sizeof file))
      return std::pair<DWORD, DWORD>{};
    const LONG optional = nt + 4 + static_cast<LONG>(sizeof file);
    if (!read(optional + 16, &entryAndSize[0], 4) || !read(optional + 56, &entryAndSize[1], 4))
      return std::pair<DWORD, DWORD>{};
    return std::pair<DWORD, DWORD>{entryAndSize[0], entryAndSize[1]};
  };
  const auto base = reinterpret_cast<ULONGLONG>(m.AllocationBase);
  const auto mapped = headersOf([&](LONG at, void* out, size_t n) {
    SIZE_T got = 0;
    return ::ReadProcessMemory(process, reinterpret_cast<void*>(base + at), out, n, &got) && got == n;
  });
  FILE* f = _wfopen(exe.c_str(), L"rb");
  if (!f) return testing::AssertionFailure() << "cannot read the executable";
  const auto onDisk = headersOf([&](LONG at, void* out, size_t n) {
    return std::fseek(f, at, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
  });
  std::fclose(f);
  if (mapped.second == 0 || mapped != onDisk)
    return testing::AssertionFailure() << std::hex << address << " lies in an image at " << base
                                       << " that is not the executable's";
  if (address - base >= mapped.second)
    return testing::AssertionFailure() << std::hex << address << " is beyond the image at " << base;
  return testing::AssertionSuccess();
}

// With each build: the parameter names it.
class Running : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    E2E_SKIP_UNLESS_IT_RUNS(GetParam());
    MovePointer(kX, kY);
    app_ = std::make_unique<Process>(ExePath(GetParam()));
    ASSERT_TRUE(app_->WaitUntilReady()) << "Trevelyx did not start up";
    ASSERT_TRUE(WaitUntil(LinesShown, 3000)) << "no crosshair after start";
  }
  std::unique_ptr<Process> app_;
};

}  // namespace

TEST_P(Running, TheIconSitsInTheTrayAndItsMenuOpensAtThePointer) {
  EXPECT_GT(TrayIconPixels(TrayIconRect()), 5);
  POINT at;
  ASSERT_TRUE(TrayIconPoint(&at));
  HWND menu = OpenTrayMenu();
  ASSERT_NE(nullptr, menu);
  Shot::Take().Save(L"tray-menu");
  RECT r;
  ::GetWindowRect(menu, &r);
  // Near the screen's corner the system moves the menu so it stays on screen: it ends at the pointer.
  EXPECT_LE(std::abs(r.right - at.x), 16) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  EXPECT_LE(std::abs(r.bottom - at.y), 16);
  EXPECT_TRUE(FirstItemChecked(menu));
  // Four items and two separators: the separators are the only full-width grey rules.
  const auto rules = [&r] {
    // The pointer still rests on the icon, whose tooltip may cover the bottom of the menu.
    std::vector<RECT> tips = VisibleTooltips();
    const Shot s = Shot::Take();
    for (const RECT& t : VisibleTooltips()) tips.push_back(t);
    int count = 0;
    bool inRule = false;
    for (int y = r.top + 3; y < r.bottom - 3; ++y) {  // inside the frame
      bool covered = false;
      for (const RECT& t : tips) covered |= y >= t.top && y < t.bottom && t.left < r.right && t.right > r.left;
      if (covered) break;
      int grey = 0;
      for (int x = r.left + 6; x < r.right - 6; ++x) {
        const COLORREF c = s.At(x, y);
        grey += GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) > 96 && GetRValue(c) < 200;
      }
      const bool rule = grey > (r.right - r.left - 12) * 3 / 4;
      count += rule && !inRule;
      inRule = rule;
    }
    return count;
  };
  EXPECT_TRUE(WaitUntil([&] { return rules() == 2; }, 1500))
      << rules() << " rules in the menu at " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(app_->Running());
}

TEST_P(Running, EnableSwitchesTheLinesAndItsCheckMark) {
  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(0);
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil(LinesGone, 1000)) << "the lines did not go within 1000 ms";
  // Opening the menu again comes after the choice in Trevelyx's queue, and its menu loop runs
  // Trevelyx's timers while the menu is read: a tick still running would bring the lines back by then.
  EXPECT_FALSE(EnableTicked(kX, kY));
  EXPECT_TRUE(LinesGone()) << "the lines came back while the menu was open: the tick must have stopped too";

  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(0);
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil(LinesShown, 1000)) << "no lines at the pointer within 1000 ms";
  EXPECT_TRUE(EnableTicked(kX, kY));
}

TEST_P(Running, ShiftBackSpaceSwitchesFromAnywhere) {
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesGone, 1000)) << "the lines did not go within 1000 ms";
  EXPECT_FALSE(EnableTicked(kX, kY));
  // With a record of where the X keyboard focus was around the press, for when the press is lost.
  const std::string focus = PressKeysWatchingXFocus("shift+BackSpace", 300);
  if (!WaitUntil(LinesShown, 1000)) {
    // Say where the keys went, and whether the hotkey answers a press made after the lost one.
    const std::string state = InputState();
    PressShiftBackSpace();
    ADD_FAILURE() << "Shift+BackSpace after the tray menu closed brought no lines within 1 s; " << state
                  << "; a press after it " << (WaitUntil(LinesShown, 1000) ? "did" : "did not either")
                  << ". Around the lost press (Trevelyx is process " << app_->Id() << "):\n" << focus;
    return;
  }
  EXPECT_TRUE(EnableTicked(kX, kY));
}

TEST_P(Running, ASecondInstanceFailsAtStartAndLeavesTheFirstAlone) {
  const int iconsBefore = TrayIconPixels(LeftOfOurIcon());
  Process second(ExePath(GetParam()));
  HWND box = WaitForWindow(second.Id(), L"Application Error", 5000);
  ASSERT_NE(nullptr, box);
  Shot::Take().Save(L"second-instance");
  const std::wstring text = MessageBoxText(box);
  const std::wstring head = L"Exception EOSError in module Trevelyx.exe at ";
  EXPECT_EQ(head, text.substr(0, head.size()));
  // The address, in as many hex digits as the program's pointers have: where the error was raised.
  const size_t digits = GetParam() == "win32" ? 8 : 16;
  const std::wstring address = text.substr(std::min(text.size(), head.size()), digits);
  ASSERT_EQ(digits, address.size());
  ASSERT_EQ(std::wstring::npos, address.find_first_not_of(L"0123456789ABCDEF")) << text.c_str();
  EXPECT_TRUE(InCodeOf(second.Handle(), std::wcstoull(address.c_str(), nullptr, 16), ExePath(GetParam())));
  const std::wstring rest = text.substr(std::min(text.size(), head.size() + digits));
  const std::wstring wanted =
      L".\r\nError reading cnglblkyhk1.HotKeys: Error reading TCnHotKeyItem.HotKey: System Error.  Code: 1409.\r\n";
  EXPECT_EQ(wanted, rest.substr(0, wanted.size()));
  EXPECT_EQ(L".\r\n", rest.substr(rest.size() - 3));
  // Its own tray icon came and went before the box.
  EXPECT_EQ(iconsBefore, TrayIconPixels(LeftOfOurIcon()));
  EXPECT_GT(TrayIconPixels(TrayIconRect()), 5);

  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(second.WaitForExit(5000));
  EXPECT_EQ(1u, second.ExitCode());

  ASSERT_TRUE(app_->Running());
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesGone, 1000)) << "the first instance must still hold the hotkey";
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesShown, 1000)) << "no lines at the pointer within 1000 ms";
}

TEST_P(Running, ExitEndsTheProgramAndGivesEverythingBack) {
  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(3);
  ASSERT_TRUE(app_->WaitForExit(5000));
  EXPECT_EQ(0u, app_->ExitCode());
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil([] { return TrayIconPixels() == 0; }, 2000)) << "the tray icon must leave";
  // Shift+BackSpace is free again.
  HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(::RegisterHotKey(probe, 1, MOD_SHIFT, VK_BACK));
  ::UnregisterHotKey(probe, 1);
  ::DestroyWindow(probe);
}

E2E_WITH_EACH_BUILD(Running);

// ---------------------------------------------------------------------------------------------
// What the menu shows, what the icon's other clicks do, and an error in a command, with the test build.

namespace {

// The menu's rows as the user reads them: a caption per row of text, "-" for a separator.
struct MenuRows {
  std::vector<std::wstring> rows;
  std::string problem;  // what could not be read, when not empty
};

// Black pixels of a caption drawn in the menu's font, as a mask over its inked box.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> black;  // row by row
  bool At(int x, int y) const { return black[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

bool IsBlack(COLORREF c) { return GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96; }

// The caption drawn black on white with the system's menu font, as every menu draws its items.
Ink InkOf(const std::wstring& caption) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = ::CreateFontIndirectW(&metrics.lfMenuFont);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  constexpr int kW = 200, kH = 40;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = kW;
  bi.bmiHeader.biHeight = -kH;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = ::SelectObject(dc, dib);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  RECT all{0, 0, kW, kH};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  RECT text{4, 4, kW, kH};
  ::DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
  ::GdiFlush();
  const auto* px = static_cast<const DWORD*>(bits);
  const auto black = [px](int x, int y) {
    const DWORD p = px[y * kW + x];
    return IsBlack(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  };
  int left = kW, top = kH, right = -1, bottom = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (black(x, y)) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  Ink ink;
  if (right >= 0) {
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) ink.black.push_back(black(x, y));
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(dib);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(font);
  return ink;
}

// Reads the open menu's rows from the screen, top to bottom: each band of black text is matched,
// pixel for pixel, against the captions drawn in the menu font, and each full-width grey rule is a
// separator. The left margin holds the check mark and is left out.
MenuRows ReadMenu(HWND menu, const std::vector<std::wstring>& captions) {
  RECT r{};
  ::GetWindowRect(menu, &r);
  const Shot s = Shot::Take();
  const int textLeft = r.left + 14, textRight = r.right - 3;
  std::vector<Ink> inks;
  for (const std::wstring& c : captions) inks.push_back(InkOf(c));
  MenuRows out;
  enum class Row { Blank, Text, Rule } previous = Row::Blank;
  int bandTop = 0;
  const auto readBand = [&](int top, int bottom) {
    // The band's inked box, then the caption whose ink is exactly that.
    int left = textRight, right = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = textLeft; x < textRight; ++x)
        if (IsBlack(s.At(x, y))) left = std::min(left, x), right = std::max(right, x);
    for (size_t i = 0; i < captions.size(); ++i) {
      const Ink& ink = inks[i];
      if (ink.width != right - left + 1 || ink.height != bottom - top) continue;
      bool same = true;
      for (int y = 0; y < ink.height && same; ++y)
        for (int x = 0; x < ink.width && same; ++x) same = ink.At(x, y) == IsBlack(s.At(left + x, top + y));
      if (same) return captions[i];
    }
    out.problem += "a row at y " + std::to_string(top) + " to " + std::to_string(bottom) + ", x " +
                   std::to_string(left) + " to " + std::to_string(right) + " matches no caption; ";
    return std::wstring(L"?");
  };
  for (int y = r.top + 3; y <= r.bottom - 3; ++y) {
    Row row = Row::Blank;
    if (y < r.bottom - 3) {
      int grey = 0;
      bool black = false;
      for (int x = r.left + 6; x < r.right - 6; ++x) {
        const COLORREF c = s.At(x, y);
        grey += GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) > 96 && GetRValue(c) < 200;
        black |= x >= textLeft && IsBlack(c);
      }
      row = grey > (r.right - r.left - 12) * 3 / 4 ? Row::Rule : black ? Row::Text : Row::Blank;
    }
    if (row == Row::Text && previous != Row::Text) bandTop = y;
    if (previous == Row::Text && row != Row::Text) out.rows.push_back(readBand(bandTop, y));
    if (row == Row::Rule && previous != Row::Rule) out.rows.push_back(L"-");
    previous = row;
  }
  return out;
}

std::string Joined(const std::vector<std::wstring>& rows) {
  std::string out;
  for (const std::wstring& r : rows) out += (out.empty() ? "" : " | ") + std::string(r.begin(), r.end());
  return out;
}

// Visible top-level windows of the process, in no particular order (their z-order changes).
std::vector<HWND> ShownWindowsOf(DWORD pid) {
  std::vector<HWND> shown;
  for (HWND w : WindowsOf(pid))
    if (::IsWindowVisible(w)) shown.push_back(w);
  std::sort(shown.begin(), shown.end());
  return shown;
}

class TrayUser : public testing::Test {
 protected:
  void SetUp() override {
    MovePointer(kX, kY);
    app_ = std::make_unique<Process>(TrevelyxPath());
    ASSERT_TRUE(app_->WaitUntilReady()) << "Trevelyx did not start up";
    ASSERT_TRUE(WaitUntil(LinesShown, 3000)) << "no crosshair after start";
  }
  std::unique_ptr<Process> app_;
};

}  // namespace

TEST_F(TrayUser, TheMenuShowsItsCaptionsInOrderWithTheSeparators) {
  HWND menu = OpenTrayMenu();
  ASSERT_NE(nullptr, menu);
  // The pointer leaves the icon, so that its tooltip does not cover the menu, and the menu, so that
  // no row is highlighted; the lines go with it, away from the menu.
  MovePointer(kX, kY);
  RECT r{};
  ::GetWindowRect(menu, &r);
  ASSERT_TRUE(WaitUntil([&] {
    for (const RECT& t : VisibleTooltips())
      if (t.left < r.right && t.right > r.left && t.top < r.bottom && t.bottom > r.top) return false;
    return LinesShown();
  }, 3000)) << "the icon's tooltip still covers the menu, or the lines did not come to the pointer";
  // Captions that differ from the real ones by a letter or a dot are there to be told apart.
  const std::vector<std::wstring> captions = {L"Enable",  L"Enabled", L"Disable", L"Options...", L"Options..",
                                              L"Options", L"About...", L"About..", L"About",     L"Exit"};
  const std::vector<std::wstring> wanted = {L"Enable", L"Options...", L"-", L"About...", L"-", L"Exit"};
  MenuRows read;
  const bool same = WaitUntil([&] {
    read = ReadMenu(menu, captions);
    return read.rows == wanted;
  }, 2000);
  if (!same) {
    const std::wstring shot = Shot::Take().Save(L"tray-menu-rows");
    ADD_FAILURE() << "the menu shows " << Joined(read.rows) << " in place of " << Joined(wanted) << "; "
                  << read.problem << "screenshot " << std::string(shot.begin(), shot.end());
  }
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(menu); }, 2000)) << "Esc did not close the menu";
}

TEST_F(TrayUser, ALeftClickAndADoubleClickOnTheIconOpenNothing) {
  POINT icon;
  ASSERT_TRUE(TrayIconPoint(&icon));
  ASSERT_TRUE(WaitUntil([] { return TrayIconPixels(TrayIconRect()) > 5; }, 10000)) << "no icon in the notification area";
  const POINT origin = RootOrigin();
  const std::string desktop =
      std::to_string(reinterpret_cast<ULONG_PTR>(::GetPropW(::GetDesktopWindow(), L"__wine_x11_whole_window")));
  const std::string rest = std::to_string(kX - origin.x) + " " + std::to_string(kY - origin.y);
  const std::vector<HWND> before = ShownWindowsOf(app_->Id());
  // The clicks and the hotkey through the X server, with the keyboard on the desktop's X window: the
  // shell reads the clicks and the key from the server in that order and handles each click before
  // it reads on (it tells us of a click with a sent message, which we handle before any posted one),
  // so the clicks' callbacks reach us before the first WM_HOTKEY. Whatever a click asked for was
  // posted before the second hotkey is even pressed: once the lines are back, it is on the screen.
  // The double click first: a click within the double-click time of an earlier one at the same place
  // makes a double click, and the click after it would close a menu that double click opened.
  for (int clicks : {2, 1}) {
    SCOPED_TRACE(testing::Message() << clicks << " click(s) on the icon");
    const std::string command = "xdotool windowfocus --sync " + desktop + " mousemove " +
                                std::to_string(icon.x - origin.x) + " " + std::to_string(icon.y - origin.y) +
                                " click --repeat " + std::to_string(clicks) + " --delay 80 1 mousemove " + rest +
                                " key --clearmodifiers shift+BackSpace";
    ASSERT_EQ(0, RunOnHost(command)) << command;
    ASSERT_TRUE(WaitUntil(LinesGone, 6000)) << "the hotkey after the clicks did not switch the lines off";
    PressShiftBackSpace();
    ASSERT_TRUE(WaitUntil(LinesShown, 6000)) << "the hotkey pressed again did not bring the lines back";
    EXPECT_EQ(nullptr, VisibleMenu()) << "a menu is open";
    if (HWND menu = VisibleMenu()) {
      PressKeys({VK_ESCAPE});
      ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(menu); }, 2000)) << "Esc did not close the menu";
    }
  }
  // The start-up notice may have gone meanwhile; nothing may have come.
  std::vector<HWND> came;
  for (HWND w : ShownWindowsOf(app_->Id()))
    if (!std::binary_search(before.begin(), before.end(), w)) came.push_back(w);
  EXPECT_TRUE(came.empty()) << "a click on the icon showed " << came.size() << " window(s) of Trevelyx, the first titled \""
                            << (came.empty() ? std::string() : Narrow(TextOf(came.front()))) << "\"";
  // The clicks were on the icon: a right-click made the same way at the same place opens its menu.
  ClickThroughX(icon, 3);
  ASSERT_TRUE(WaitUntil([] { return VisibleMenu() != nullptr; }, 6000))
      << "a right-click where the left clicks went opened no menu: they did not reach the icon";
  PressKeys({VK_ESCAPE});
  ASSERT_TRUE(WaitUntil([] { return VisibleMenu() == nullptr; }, 2000)) << "Esc did not close the menu";
  EXPECT_TRUE(EnableTicked(kX, kY)) << "\"Enable\" must stay ticked";
}

TEST_F(TrayUser, AnErrorInACommandShowsABoxTitledWithTheApplicationAndTheProgramGoesOn) {
  // The thickness is kept as text in the main form's hidden edit box; a text that is no number makes
  // "Options..." fail as it starts, and the error escapes the menu command.
  HWND form = FindWindowOf(app_->Id(), [](HWND w) { return TextOf(w) == L"Form1"; });
  ASSERT_NE(nullptr, form) << "no main form";
  HWND edit = ::FindWindowExW(form, nullptr, L"Edit", nullptr);
  ASSERT_NE(nullptr, edit) << "no edit box in the main form";
  ASSERT_TRUE(::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x")));
  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(1);  // "Options..."
  HWND box = nullptr;
  const auto titledBox = [&] {
    box = FindWindowOf(app_->Id(), [](HWND w) { return ::IsWindowVisible(w) && ClassOf(w) == L"#32770"; });
    return box && TextOf(box) == L"Trevelyx 1.0";
  };
  if (!WaitUntil(titledBox, 6000)) {
    const std::wstring title = box ? TextOf(box) : L"";
    FAIL() << (box ? "the error's box is titled \"" + std::string(title.begin(), title.end()) + "\", not \"Trevelyx 1.0\""
                   : std::string("no box came up for the error within 6 s"));
  }
  Shot::Take().Save(L"error-box");
  const std::wstring text = MessageBoxText(box);
  EXPECT_NE(std::wstring::npos, text.find(L"'x' is not a valid integer value"))
      << std::string(text.begin(), text.end());
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 3000)) << "the box did not close";
  ASSERT_TRUE(app_->Running());
  // The tick goes on: the lines follow the pointer.
  const POINT elsewhere{kX - 170, kY + 90};
  ASSERT_TRUE(MovePointerSteadily(elsewhere.x, elsewhere.y));
  EXPECT_TRUE(WaitUntil([&] { return LinesShownAround(elsewhere); }, 3000))
      << "after the error the lines did not follow the pointer";
}
