// The tray icon, its menu, the hotkey, a second instance and "Exit", driven as a user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <utility>

#include "builds.h"
#include "harness.h"

using namespace e2e;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kX = 600, kY = 400;  // where the pointer rests while the tests look at the lines

bool LinesShown() { return LinesShownAround({kX, kY}); }
bool LinesGone() { return LinesGoneAround({kX, kY}); }

// Blue pixels of the cross icon in the notification area (the pointer rests far from it).
int IconPixels(int fromX, int toX) {
  const Shot s = Shot::Take();
  int n = 0;
  for (int y = 782; y < 799; ++y)
    for (int x = fromX; x < toX; ++x) n += s.At(x, y) == kBlue;
  return n;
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
  EXPECT_GT(IconPixels(1258, 1280), 5);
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
  EXPECT_TRUE(WaitUntil(LinesGone, 1000));
  Pump(200);
  EXPECT_TRUE(LinesGone()) << "the tick must have stopped too";
  EXPECT_FALSE(EnableTicked(kX, kY));

  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(0);
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil(LinesShown, 1000));
  EXPECT_TRUE(EnableTicked(kX, kY));
}

TEST_P(Running, ShiftBackSpaceSwitchesFromAnywhere) {
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesGone, 1000));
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
  const int iconsBefore = IconPixels(1200, 1258);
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
  EXPECT_EQ(iconsBefore, IconPixels(1200, 1258));
  EXPECT_GT(IconPixels(1258, 1280), 5);

  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(second.WaitForExit(5000));
  EXPECT_EQ(1u, second.ExitCode());

  ASSERT_TRUE(app_->Running());
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesGone, 1000)) << "the first instance must still hold the hotkey";
  PressShiftBackSpace();
  EXPECT_TRUE(WaitUntil(LinesShown, 1000));
}

TEST_P(Running, ExitEndsTheProgramAndGivesEverythingBack) {
  ASSERT_NE(nullptr, OpenTrayMenu());
  ChooseMenuItem(3);
  ASSERT_TRUE(app_->WaitForExit(5000));
  EXPECT_EQ(0u, app_->ExitCode());
  MovePointer(kX, kY);
  EXPECT_TRUE(WaitUntil([] { return IconPixels(1200, 1280) == 0; }, 2000)) << "the tray icon must leave";
  EXPECT_TRUE(LinesGone());
  // Shift+BackSpace is free again.
  HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(::RegisterHotKey(probe, 1, MOD_SHIFT, VK_BACK));
  ::UnregisterHotKey(probe, 1);
  ::DestroyWindow(probe);
}

E2E_WITH_EACH_BUILD(Running);
