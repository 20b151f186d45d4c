/*
 * Locates the executable of a named build and decides whether this machine can run it. Only
 * "win32" is checked: its path comes from the environment, and WhyItCannotRun goes from the path
 * to the file to a real 32-bit process, returning the first obstacle as the reason to skip.
 */
#include "builds.h"

#include <windows.h>

#include <cstdlib>

#include "harness.h"

namespace e2e {

namespace {

// A 32-bit system program of the prefix, asked for an exit code only it can give.
constexpr wchar_t kProbe[] = L"C:\\windows\\syswow64\\cmd.exe";
constexpr DWORD kProbeCode = 57;

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

std::wstring ExePath(const std::string& build) {
  if (build != "win32") return TrevelyxPath();
  const char* release = std::getenv("TREVELYX_RELEASE_EXE");
  std::wstring path = release ? Widen(release) : L"";
  // A host path: Wine shows the host's root as drive Z.
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  // With the drive added above, /tmp/a.exe ends up as Z:\tmp\a.exe.
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::string WhyItCannotRun(const std::string& build) {
  if (build != "win32") return {};
  const std::wstring exe = ExePath(build);
  // An unset variable and an empty one both end here.
  if (exe.empty()) return "TREVELYX_RELEASE_EXE does not name the 32-bit release build";
  if (::GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES)
    return "the 32-bit release " + std::string(exe.begin(), exe.end()) + " has not been built";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring cmd = std::wstring(L"cmd.exe /c exit ") + std::to_wstring(kProbeCode);
  PROCESS_INFORMATION pi{};
  const std::string machine =
      "this machine cannot run 32-bit x86 programs under Wine (wine32 missing, or the kernel runs no "
      "32-bit code), so the tests of the 32-bit release are skipped: ";
  // CreateProcessW may write to its command line, so it gets the string's own buffer, not a
  // literal.
  if (!::CreateProcessW(kProbe, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return machine + "starting the 32-bit cmd.exe failed with error " + std::to_string(::GetLastError());
  // After a timeout this value stays, so a hanging probe also fails the comparison with kProbeCode
  // below.
  DWORD code = STILL_ACTIVE;
  if (::WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &code);
  else ::TerminateProcess(pi.hProcess, 1);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  if (code != kProbeCode)
    return machine + "the 32-bit cmd.exe /c exit " + std::to_string(kProbeCode) + " ended with " + std::to_string(code);
  return {};
}

}  // namespace e2e
