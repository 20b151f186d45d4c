// Wide text in a failure message: gtest prints narrow strings.
#pragma once

#include <string>

// ASCII as it is; any other character as '?'.
inline std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}
