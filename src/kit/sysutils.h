// Exceptions and the small conversions the program relies on.
#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

// The program's failures. The message is kept as UTF-16 and as UTF-8 for what().
class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message);
  const std::wstring& Message() const { return message_; }
  void SetMessage(std::wstring message);
  // Where the exception was raised: the code that called the constructor.
  void* Address() const { return address_; }
  virtual const wchar_t* ClassName() const { return L"Exception"; }
  const char* what() const noexcept override { return utf8_.data(); }

 protected:
  // Raised on behalf of the code at `address` (a helper that throws for its caller).
  Exception(std::wstring message, void* address);

 private:
  std::wstring message_;
  std::vector<char> utf8_;  // with its terminating zero
  void* address_ = nullptr;
};

// A failed call into the operating system.
class EOSError : public Exception {
 public:
  EOSError(DWORD code, std::wstring message) : Exception(std::move(message)), code_(code) {}
  EOSError(DWORD code, std::wstring message, void* address) : Exception(std::move(message), address), code_(code) {}
  DWORD ErrorCode() const { return code_; }
  const wchar_t* ClassName() const override { return L"EOSError"; }

 private:
  DWORD code_;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const wchar_t* ClassName() const override { return L"EConvertError"; }
};

// A list filled from inside a callback of the system's (an enumeration, such as EnumThreadWindows).
// No exception may cross the system's code: a failure to add ends the enumeration and is kept, to be
// raised once the enumeration has returned.
template <typename T>
class CallbackList {
 public:
  // In the callback: TRUE to go on, FALSE once adding failed.
  BOOL Add(const T& item) noexcept {
    try {
      items_.push_back(item);
      return TRUE;
    } catch (...) {
      failure_ = std::current_exception();
      return FALSE;
    }
  }
  // After the enumeration: the items, or the failure raised.
  std::vector<T> Take() {
    if (failure_) std::rethrow_exception(failure_);
    return std::move(items_);
  }

 private:
  std::vector<T> items_;
  std::exception_ptr failure_;
};

// The exception's message as a sentence: ending with a full stop, added when it has none. For
// one of ours its own text, for any other what() read as UTF-8.
std::wstring SentenceOf(const std::exception& e);

// The system's text for an error code, without trailing line breaks, blanks or full stops.
std::wstring SysErrorMessage(DWORD code);

// Throws EOSError for the code: "System Error.  Code: n.\r\n<text>", or
// "A call to an OS function failed" when the code is 0. Its address is the caller's.
[[noreturn]] void RaiseLastOSError(DWORD code);
[[noreturn]] void RaiseLastOSError();

// Decimal (optionally signed) or hexadecimal ($FF, 0xFF) text, blanks around it allowed.
// Throws EConvertError "'<text>' is not a valid integer value".
int StrToInt(const std::wstring& text);
std::wstring IntToStr(int value);

// printf-style formatting into a std::wstring, bounded.
std::wstring FormatW(const wchar_t* format, ...);

// Conversions between UTF-8 and UTF-16; the UTF-8 side is zero-terminated.
std::wstring Utf8ToWide(const char* s);
std::vector<char> WideToUtf8Z(const std::wstring& s);
// For tests and diagnostics.
inline std::string WideToUtf8(const std::wstring& s) { return WideToUtf8Z(s).data(); }
