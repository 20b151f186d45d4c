/*
 * Builds the text from the exception's class, module, address and message, then shows it in a box
 * with no owner window.
 */
#include "lastchance.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "sysutils.h"

std::wstring LastChanceText(const std::exception& e) {
  // Null for an exception of another family: the text then says "Exception" and a zero address.
  const auto* ex = dynamic_cast<const Exception*>(&e);
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const wchar_t* module = std::wcsrchr(path, L'\\');
  module = module ? module + 1 : path;
  const std::wstring message = SentenceOf(e);
  // The address is padded to two digits per byte: 16 for 8-byte pointers.
  return FormatW(L"Exception %ls in module %ls at %0*llX.\r\n%ls\r\n", ex ? ex->ClassName() : L"Exception", module,
                 static_cast<int>(sizeof(void*) * 2),
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(ex ? ex->Address() : nullptr)),
                 message.c_str());
}

void ShowLastChanceError(const std::exception& e) {
  ::MessageBoxW(nullptr, LastChanceText(e).c_str(), L"Application Error", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}
