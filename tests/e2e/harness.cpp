// Starting and ending the program under test, waiting for conditions, and finding its windows.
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

std::wstring TrevelyxPath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + L"Trevelyx.exe";
}

Process::Process(const std::wstring& exe) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
    const DWORD error = ::GetLastError();
    pi_ = PROCESS_INFORMATION{};
    // Said at once, so that a test that then fails on a missing window says why.
    ADD_FAILURE() << "could not start " << Narrow(exe) << ": " << ErrorText(error);
  }
}

Process::~Process() {
  Stop();
  if (pi_.hThread) ::CloseHandle(pi_.hThread);
  if (pi_.hProcess) ::CloseHandle(pi_.hProcess);
}

bool Process::Running() const { return pi_.hProcess && ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

bool Process::WaitUntilReady(DWORD ms) const {
  return pi_.hProcess && ::WaitForInputIdle(pi_.hProcess, ms) == 0;
}

bool Process::WaitForExit(DWORD ms) const {
  return pi_.hProcess && ::WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (pi_.hProcess) ::GetExitCodeProcess(pi_.hProcess, &code);
  return code;
}

void Process::Stop() {
  if (!Running()) return;
  // As "Exit" does: a killed program would leave its icon behind in the tray until the pointer
  // passes over it, where it could catch the next test's click.
  for (HWND w : WindowsOf(Id()))
    if (TextOf(w) == L"Trevelyx 1.0") ::PostMessageW(w, WM_CLOSE, 0, 0);
  if (!WaitForExit(3000)) Kill();
}

void Process::Kill() {
  if (Running()) {
    ::TerminateProcess(pi_.hProcess, 99);
    ::WaitForSingleObject(pi_.hProcess, 5000);
  }
}

bool WaitUntil(const std::function<bool()>& condition, DWORD ms, DWORD stepMs) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  for (;;) {
    if (condition()) return true;
    if (::GetTickCount64() >= end) return condition();
    Pump(stepMs);
  }
}

namespace {
struct EnumState {
  DWORD pid;
  const wchar_t* className;
  std::vector<HWND>* out;
};

BOOL CALLBACK CollectWindow(HWND wnd, LPARAM lp) {
  auto* s = reinterpret_cast<EnumState*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(wnd, &pid);
  if (pid == s->pid && (!s->className || ClassOf(wnd) == s->className)) s->out->push_back(wnd);
  return TRUE;
}
}  // namespace

std::vector<HWND> WindowsOf(DWORD pid, const wchar_t* className) {
  std::vector<HWND> out;
  EnumState s{pid, className, &out};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&s));
  return out;
}

HWND FindWindowOf(DWORD pid, const std::function<bool(HWND)>& match) {
  for (HWND w : WindowsOf(pid))
    if (match(w)) return w;
  return nullptr;
}

std::wstring ClassOf(HWND wnd) {
  wchar_t name[256] = {};
  ::GetClassNameW(wnd, name, 256);
  return name;
}

std::wstring TextOf(HWND wnd) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(wnd, text, 1024);
  return text;
}

void Pump(DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  } while (::GetTickCount64() < end);
}


HWND WaitForWindow(DWORD pid, const std::wstring& caption, DWORD ms) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindWindowOf(pid, [&](HWND w) { return ::IsWindowVisible(w) && TextOf(w) == caption; });
    return found != nullptr;
  }, ms);
  return found;
}

namespace {
BOOL CALLBACK FindStaticText(HWND wnd, LPARAM lp) {
  auto* out = reinterpret_cast<std::wstring*>(lp);
  if (ClassOf(wnd) == L"Static") {
    const std::wstring text = TextOf(wnd);
    if (text.size() > out->size()) *out = text;
  }
  return TRUE;
}
}  // namespace

std::wstring MessageBoxText(HWND box) {
  std::wstring text;
  ::EnumChildWindows(box, FindStaticText, reinterpret_cast<LPARAM>(&text));
  return text;
}

}  // namespace e2e
