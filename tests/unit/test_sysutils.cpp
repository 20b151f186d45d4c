#include <gtest/gtest.h>

#include "kit/classes.h"
#include "kit/globalkeyhook.h"
#include "kit/lastchance.h"
#include "kit/sysutils.h"
#include "kit/window.h"

// Hex input may fill all 32 bits, so $FFFFFFFF wraps to -1, while decimal must stay in the signed
// range. The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not
// fit an int.
TEST(StrToInt, ReadsWhatTheThicknessTextCanHold) {
  const struct {
    const wchar_t* text;
    int value;
  } kGood[] = {{L"1", 1}, {L"10", 10}, {L"-7", -7}, {L"+3", 3}, {L"  4", 4}, {L"$1F", 31}, {L"0x10", 16},
               {L"2147483647", 2147483647}, {L"-2147483648", -2147483647 - 1}, {L"$FFFFFFFF", -1}};
  for (const auto& c : kGood) EXPECT_EQ(c.value, StrToInt(c.text)) << WideToUtf8(c.text);
}

TEST(IntToStr, WritesEveryIntInDecimal) {
  const struct {
    int value;
    const wchar_t* text;
  } kCases[] = {{0, L"0"}, {7, L"7"}, {10, L"10"}, {-7, L"-7"}, {2147483647, L"2147483647"},
                {-2147483647 - 1, L"-2147483648"}};
  for (const auto& c : kCases) EXPECT_EQ(c.text, IntToStr(c.value));
}

TEST(StrToInt, RejectsAnythingElseWithTheValueInTheMessage) {
  // The last three are range errors: 2147483648 is one past the largest int, and $1FFFFFFFF needs
  // 33 bits.
  const wchar_t* kBad[] = {L"", L" ", L"abc", L"1.5", L"1a", L"-", L"$", L"2147483648", L"99999999999", L"$1FFFFFFFF"};
  for (const wchar_t* text : kBad) {
    try {
      StrToInt(text);
      // Non-fatal, so the remaining texts are still tried.
      ADD_FAILURE() << "accepted '" << WideToUtf8(text) << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::wstring(L"'") + text + L"' is not a valid integer value", e.Message());
    }
  }
}

TEST(OSError, NamesTheCodeAndTheSystemText) {
  try {
    RaiseLastOSError(ERROR_HOTKEY_ALREADY_REGISTERED);
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(DWORD{ERROR_HOTKEY_ALREADY_REGISTERED}, e.ErrorCode());
    EXPECT_EQ(L"System Error.  Code: 1409.\r\n" + SysErrorMessage(1409), e.Message());
    EXPECT_FALSE(SysErrorMessage(1409).empty());
    EXPECT_NE(L'.', SysErrorMessage(1409).back());
    EXPECT_STREQ(L"EOSError", e.ClassName());
  }
  try {
    RaiseLastOSError(0);
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(L"A call to an OS function failed", e.Message());
  }
}

// The inner call adds its prefix first and the outer one goes in front of it, so the message reads
// from the outermost property inwards. Catching EOSError here proves that the wrapping did not
// reduce it to a plain Exception.
TEST(ReadProperty, WrapsTheMessageTwiceKeepingTheClass) {
  try {
    ReadProperty(L"cnglblkyhk1", L"HotKeys", [] {
      ReadProperty(L"TCnHotKeyItem", L"HotKey", [] { RaiseLastOSError(1409); });
    });
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(L"Error reading cnglblkyhk1.HotKeys: Error reading TCnHotKeyItem.HotKey: System Error.  Code: 1409.\r\n" +
                  SysErrorMessage(1409),
              e.Message());
  }
}

TEST(LastChance, FormatsClassModuleAddressAndMessage) {
  const EOSError e(5, L"Access denied");
  const std::wstring text = LastChanceText(e);
  // "Exception %s in module %s at %p.\r\n%s%s\r\n", with "." added when the message lacks one.
  const std::wstring head = L"Exception EOSError in module trevelyx_unit.exe at ";
  ASSERT_EQ(head, text.substr(0, head.size()));
  // The address has a fixed width, two hex digits per byte: 8 digits in a 32-bit build, 16 in a
  // 64-bit one. The check of the tail below relies on that.
  const std::wstring address = text.substr(head.size(), sizeof(void*) * 2);
  EXPECT_EQ(std::wstring::npos, address.find_first_not_of(L"0123456789ABCDEF")) << WideToUtf8(address);
  EXPECT_EQ(L".\r\nAccess denied.\r\n", text.substr(head.size() + address.size()));
  // 51 is the length of the expected text up to and including " at ", just before the address,
  // which varies.
  EXPECT_EQ(L"Exception Exception in module trevelyx_unit.exe at ", LastChanceText(Exception(L"x.")).substr(0, 51));
  const std::wstring ended = LastChanceText(Exception(L"Done."));
  // The last 10 characters hold the message with its own full stop and no second one.
  EXPECT_EQ(L".\r\nDone.\r\n", ended.substr(ended.size() - 10));
}

namespace {
// Raise from code the test can find: its own, each in its own way.
#if defined(_MSC_VER)
#define TEST_NOINLINE __declspec(noinline)
#else
#define TEST_NOINLINE __attribute__((noinline))
#endif
TEST_NOINLINE void RaiseHere() { throw Exception(L"raised here"); }
TEST_NOINLINE void RaiseCodeHere() { RaiseLastOSError(ERROR_ACCESS_DENIED); }
TEST_NOINLINE void RaiseLastErrorHere() {
  ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  RaiseLastOSError();
}
}  // namespace

TEST(LastChance, TheAddressIsWhereTheExceptionWasRaised) {
  struct Case {
    const char* how;
    void (*raise)();
  };
  for (const Case& c : {Case{"thrown", RaiseHere}, Case{"a failed call's code", RaiseCodeHere},
                        Case{"the last error", RaiseLastErrorHere}}) {
    SCOPED_TRACE(c.how);
    void* at = nullptr;
    try {
      c.raise();
    } catch (const Exception& e) {
      at = e.Address();
    }
    // Inside the raising function, not in a helper every failed call goes through.
    const auto* start = reinterpret_cast<const BYTE*>(c.raise);
    const auto* p = static_cast<const BYTE*>(at);
    EXPECT_GT(p, start);
    EXPECT_LT(p, start + 512) << "the address is " << (p - start) << " bytes past the raising function";
  }
}

TEST(LastChance, TheAddressIsCodeOfThisExecutable) {
  // Raised as start-up raises it when the hotkey is taken.
  void* at = nullptr;
  try {
    RaiseLastOSError(1409);
  } catch (const EOSError& e) {
    at = e.Address();
    const std::wstring text = LastChanceText(e);
    const size_t from = text.find(L" at ") + 4;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(at), std::wcstoull(text.substr(from, sizeof(void*) * 2).c_str(), nullptr, 16));
  }
  // A module handle is the image's base address, so the PE headers found there give the size that
  // bounds it.
  const auto* image = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  const auto* p = static_cast<const BYTE*>(at);
  ASSERT_GE(p, image);
  ASSERT_LT(p, image + nt->OptionalHeader.SizeOfImage);
  MEMORY_BASIC_INFORMATION m{};
  ASSERT_NE(0u, ::VirtualQuery(at, &m, sizeof m));
  // Lying inside the image is not enough, since data lies there too; the page must be executable.
  EXPECT_TRUE(m.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY))
      << std::hex << m.Protect;
}

// The key is the low byte and the modifiers are high bits: 8200 is 0x2008, so 0x2000 (Shift) plus
// 8 (VK_BACK). The MOD_ values run in the opposite order, with Alt lowest, so shifting the bits
// down would not do.
TEST(ShortCut, SplitsIntoSystemModifiersAndKey) {
  const struct {
    TShortCut shortcut;
    UINT modifiers, key;
  } kCases[] = {
      {8200, MOD_SHIFT, VK_BACK},
      {0x4000 | 'A', MOD_CONTROL, 'A'},
      {0x8000 | VK_F4, MOD_ALT, VK_F4},
      {0xE000 | VK_SPACE, MOD_SHIFT | MOD_CONTROL | MOD_ALT, VK_SPACE},
      {VK_F12, 0, VK_F12},
  };
  for (const auto& c : kCases) {
    const HotKeyParts p = SplitShortCut(c.shortcut);
    EXPECT_EQ(c.modifiers, p.modifiers) << c.shortcut;
    EXPECT_EQ(c.key, p.key) << c.shortcut;
  }
}

TEST(SetWindowTimer, ArmsATimerOrRaisesTheSystemsError) {
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  SetWindowTimer(window, 7, 10);
  MSG msg;
  const ULONGLONG end = ::GetTickCount64() + 2000;
  bool ticked = false;
  while (!ticked && ::GetTickCount64() < end) {
    // The message is taken off the queue and not dispatched; for WM_TIMER, wParam carries the
    // timer's id.
    if (::PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) ticked = msg.wParam == 7;
    else ::Sleep(1);
  }
  EXPECT_TRUE(ticked);
  ::DestroyWindow(window);
  try {
    SetWindowTimer(window, 7, 10);  // the window is gone
    ADD_FAILURE() << "no exception";
  } catch (const EOSError& e) {
    // The system's own code and text (Windows says 1400, invalid window handle; Wine says 6).
    EXPECT_NE(0u, e.ErrorCode());
    EXPECT_EQ(0u, e.Message().find(FormatW(L"System Error.  Code: %lu.\r\n", e.ErrorCode()))) << WideToUtf8(e.Message());
    // With a four-digit code the prefix alone is 28 characters, so more than 30 means text follows
    // it.
    EXPECT_GT(e.Message().size(), 30u) << "with the system's text";
  }
}
