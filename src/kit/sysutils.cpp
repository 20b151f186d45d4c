#include "sysutils.h"

#include <strsafe.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <vector>

// Where the calling function returns to: an address in the code that called it. Unlike a stack
// walk, this needs no frame pointer, which GCC leaves out on i686.
// A function that reads it is never inlined, or it would read its caller's caller.
#if defined(_MSC_VER)
#define RETURN_ADDRESS() _ReturnAddress()
#define NOINLINE __declspec(noinline)
#else
#define RETURN_ADDRESS() __builtin_return_address(0)
#define NOINLINE __attribute__((noinline))
#endif

NOINLINE Exception::Exception(std::wstring message) {
  SetMessage(std::move(message));
  address_ = RETURN_ADDRESS();
}

Exception::Exception(std::wstring message, void* address) : address_(address) { SetMessage(std::move(message)); }

// Both copies change together. A pointer obtained earlier from what() is invalid afterwards, as
// the old buffer is replaced.
void Exception::SetMessage(std::wstring message) {
  message_ = std::move(message);
  utf8_ = WideToUtf8Z(message_);
}

std::wstring SentenceOf(const std::exception& e) {
  const auto* ours = dynamic_cast<const Exception*>(&e);
  std::wstring text = ours ? ours->Message() : Utf8ToWide(e.what());
  // An empty message becomes a lone full stop.
  if (text.empty() || text.back() != L'.') text += L'.';
  return text;
}

std::wstring SysErrorMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own allocation, hence the cast;
  // LocalFree releases it. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no
  // arguments are passed. An unknown code gives length 0 and so an empty text.
  const DWORD len = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
          FORMAT_MESSAGE_ARGUMENT_ARRAY,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer ? buffer : L"", len);
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

namespace {
// Every failed call raises through here: the box an escaping one shows names the code that failed.
[[noreturn]] void RaiseOSError(DWORD code, void* caller) {
  if (code == 0) throw EOSError(0, L"A call to an OS function failed", caller);
  throw EOSError(code,
                 FormatW(L"System Error.  Code: %lu.\r\n%ls", static_cast<unsigned long>(code),
                         SysErrorMessage(code).c_str()),
                 caller);
}
}  // namespace

NOINLINE void RaiseLastOSError(DWORD code) { RaiseOSError(code, RETURN_ADDRESS()); }

NOINLINE void RaiseLastOSError() {
  const DWORD code = ::GetLastError();
  RaiseOSError(code, RETURN_ADDRESS());
}

int StrToInt(const std::wstring& text) {
  const auto fail = [&text]() -> int {
    throw EConvertError(L"'" + text + L"' is not a valid integer value");
  };
  size_t i = 0, end = text.size();
  while (i < end && text[i] == L' ') ++i;
  while (end > i && text[end - 1] == L' ') --end;
  bool negative = false;
  // The sign comes before the prefix: "-$10" is -16, while "$-10" fails.
  if (i < end && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  unsigned base = 10;
  if (i < end && text[i] == L'$') {
    base = 16;
    ++i;
  } else if (i + 1 < end && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
    base = 16;
    i += 2;
  }
  // No digits are left: "", "-" and "0x" all end here.
  if (i == end) return fail();
  long long value = 0;
  for (; i < end; ++i) {
    const wchar_t c = text[i];
    unsigned digit;
    if (c >= L'0' && c <= L'9') digit = static_cast<unsigned>(c - L'0');
    else if (base == 16 && c >= L'a' && c <= L'f') digit = static_cast<unsigned>(c - L'a' + 10);
    else if (base == 16 && c >= L'A' && c <= L'F') digit = static_cast<unsigned>(c - L'A' + 10);
    else return fail();
    // Checking the limit after each digit keeps this product far inside 64 bits, however long the
    // text. The decimal limit is one above the largest int, so that "-2147483648" gets through;
    // without its minus sign it fails the final range check.
    value = value * base + digit;
    // Hexadecimal may spell a negative value in its top bit, as 32-bit integers do.
    const long long limit = base == 16 ? 0xFFFFFFFFLL : 0x80000000LL;
    if (value > limit) return fail();
  }
  // $FFFFFFFF is 4294967295 and becomes -1. A minus sign applies after this, so "-$FFFFFFFF" is 1
  // and "-$80000000" is out of range.
  if (base == 16 && value > std::numeric_limits<int>::max()) value -= 0x100000000LL;
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return fail();
  return static_cast<int>(value);
}

// By hand: std::to_wstring formats through vswprintf, which brings MinGW's printf with it.
std::wstring IntToStr(int value) {
  wchar_t digits[12];  // "-2147483648"
  wchar_t* p = digits + 12;
  // In unsigned arithmetic, so that the most negative value has a magnitude too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  // Digits are written backwards from the end; the body runs at least once, so 0 gives "0".
  do {
    *--p = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = L'-';
  return std::wstring(p, digits + 12);
}

std::wstring FormatW(const wchar_t* format, ...) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list args;
    // Formatting uses up the argument list, so each attempt starts it afresh.
    va_start(args, format);
    // The system C runtime's formatter: MinGW's own (std::vswprintf) would add 60 KB to the program.
    const HRESULT hr = ::StringCchVPrintfW(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (SUCCEEDED(hr)) return std::wstring(buffer.data());
    if (hr != STRSAFE_E_INSUFFICIENT_BUFFER) return std::wstring();
    // Doubling from 256 ends with a try at 2097152 units; if that is too small as well, the result
    // is empty, as for other formatting errors.
    if (buffer.size() > (1u << 20)) return std::wstring();
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring Utf8ToWide(const char* s) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  // The count includes the terminator: 1 means empty input and 0 a failure, and both give an empty
  // string.
  if (n <= 1) return {};
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  w.pop_back();  // the terminating zero
  return w;
}

std::vector<char> WideToUtf8Z(const std::wstring& s) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // A failed conversion still yields one zero, so the data is a valid empty string for what().
  // Input is read up to its first zero character.
  std::vector<char> u(static_cast<size_t>(n > 0 ? n : 1), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, u.data(), n, nullptr, nullptr);
  return u;
}
