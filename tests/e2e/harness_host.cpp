// Commands run on the host beside Wine (xdotool, the screenshot, the sampler), and the files
// through which they answer.
#include "harness.h"
#include "harness_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace e2e {

// The system's words for an error code, on one line.
std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = text ? text : L"";
  if (text) ::LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ')) words.pop_back();
  return "error " + std::to_string(error) + (words.empty() ? "" : " (" + Narrow(words) + ")");
}

// A file name on the host no other test program uses. Process ids are counted per Wine server, so
// test programs of other prefixes running at the same time (the other desktops, another checkout)
// have the same ones: the host's clock at the first call, in nanoseconds, tells this one apart.
std::string HostTempBase() {
  static const std::string self = [] {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart);
  }();
  static int serial = 0;
  return "/tmp/trevelyx-e2e-" + self + "-" + std::to_string(++serial);
}
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A screen metric that is a size. Under load Wine's GetSystemMetrics has been seen to answer 0 for
// a moment while it reads the display settings again; a size is waited for rather than divided by.
int ScreenSize(int index) {
  int size = ::GetSystemMetrics(index);
  for (const ULONGLONG end = ::GetTickCount64() + 5000; size <= 0 && ::GetTickCount64() < end; size = ::GetSystemMetrics(index))
    ::Sleep(5);
  if (size <= 0) ADD_FAILURE() << "the system reports no screen size (metric " << index << ")";
  return size > 0 ? size : 1;
}

// The virtual screen's top-left, the X root window's origin; read with its size, so it is settled.
POINT RootOrigin() {
  ScreenSize(SM_CXVIRTUALSCREEN);
  return POINT{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN)};
}

// Starts a shell command line on the host, not waiting. Wine starts Unix programs through
// CreateProcess, but their end cannot be waited for from here: the shell writes the exit code into
// `base`.rc, renamed into place when complete. Wine hands the command line over by Windows rules:
// the shell's script is one double-quoted argument, so the command itself must not hold a double
// quote.
bool StartOnHost(const std::string& command, const std::string& base) {
  std::wstring cmd = L"/bin/sh -c \"" + Widen(command) + L"; echo $? >" + Widen(base) + L".tmp && mv " + Widen(base) +
                     L".tmp " + Widen(base) + L".rc\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "could not start /bin/sh on the host for: " << command << ": " << ErrorText(::GetLastError());
    return false;
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return true;
}

// The exit code a command started by StartOnHost wrote, or -1 when it has not ended within `ms`.
int WaitOnHost(const std::string& base, DWORD ms) {
  const std::wstring path = L"Z:" + Widen(base) + L".rc";
  int rc = -1;
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (::GetTickCount64() < end) {
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
      if (std::fscanf(f, "%d", &rc) != 1) rc = -1;
      std::fclose(f);
      ::DeleteFileW(path.c_str());
      break;
    }
    ::Sleep(5);
  }
  return rc;
}

std::string ReadHostFile(const std::string& file) {
  std::string text;
  if (FILE* f = _wfopen((L"Z:" + Widen(file)).c_str(), L"rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  ::DeleteFileW((L"Z:" + Widen(file)).c_str());
  return text;
}

int RunOnHost(const std::string& command, DWORD ms) {
  const std::string base = HostTempBase();
  if (!StartOnHost(command, base)) return -1;
  return WaitOnHost(base, ms);
}

}  // namespace e2e
