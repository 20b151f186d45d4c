// Figures of the real Trevelyx.exe, measured from outside as a user's machine would see it:
// start-up time to the first crosshair, CPU use, memory, and the delay from a pointer move to the
// region following it.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stats.h"

namespace {

// Starts a program from this executable's own folder, finds its overlay window, then drives it
// with synthetic input while polling from outside. Move places the pointer and RegionHas checks
// whether the overlay's region has followed, which serves both the start-up and the delay figures.
// CpuShare then samples the process while the pointer rests or moves. The order matters: the delay
// loop needs the window handle from the start-up loop, and memory is read before the process is
// ended. A second program then goes through the same still and moving phases.
std::wstring ExeBeside(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + name;
}

struct Overlay {
  DWORD pid;
  HWND found;
};

// Matches on process id and exact caption together, since other processes may own a window with
// the same caption. Returning TRUE keeps the enumeration going, so with several matches the last
// one stays in found; with none it stays null.
BOOL CALLBACK FindOverlay(HWND w, LPARAM lp) {
  auto* o = reinterpret_cast<Overlay*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  wchar_t text[64] = {};
  ::GetWindowTextW(w, text, 64);
  if (pid == o->pid && std::wstring(text) == L"Form1") o->found = w;
  return TRUE;
}

HWND OverlayOf(DWORD pid) {
  Overlay o{pid, nullptr};
  ::EnumWindows(FindOverlay, reinterpret_cast<LPARAM>(&o));
  return o.found;
}

bool RegionHas(HWND w, int x, int y) {
  // GetWindowRgn copies into a region that must already exist, hence the empty one made here; it
  // is deleted on each call because the callers poll in a loop. The copy is in window coordinates,
  // so x and y match screen positions only while the window's top left corner is at 0, 0.
  HRGN r = ::CreateRectRgn(0, 0, 0, 0);
  const bool ok = ::GetWindowRgn(w, r) != ERROR;
  // The vertical line passes two pixels above the hot spot; the horizontal one two to its left.
  const bool has = ok && ::PtInRegion(r, x, y - 2) && ::PtInRegion(r, x - 2, y);
  ::DeleteObject(r);
  return has;
}

void Move(int x, int y) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Absolute input runs from 0 to 65535 across the screen, and adding 32768 aims at the middle of
  // the pixel so that rounding down cannot land on its neighbour. At width 1280, x = 640 gives
  // 32793, which maps back to 640.49 and so to pixel 640. The LL suffix keeps the product in 64
  // bits.
  in.mi.dx = static_cast<LONG>((x * 65536LL + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
  in.mi.dy = static_cast<LONG>((y * 65536LL + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &in, sizeof in);
}

void PressShiftBackSpace() {
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  // The array order is the key order: Shift down, BackSpace down, BackSpace up, Shift up, so Shift
  // is held for the whole of the BackSpace press.
  in[0].ki.wVk = in[3].ki.wVk = VK_SHIFT;
  in[1].ki.wVk = in[2].ki.wVk = VK_BACK;
  in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(4, in, sizeof(INPUT));
}

// CPU share of one core over `seconds`, while `during` runs every 10 ms.
template <typename F>
double CpuShare(HANDLE process, int seconds, F during) {
  const double c0 = CpuMs(process), t0 = NowUs();
  const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  for (int i = 0; ::GetTickCount64() < end; ++i) {
    during(i);
    ::Sleep(10);
  }
  // Divides by the time that really passed, not by the nominal seconds, because the last pass can
  // overrun. CPU ms are scaled to microseconds first: 300 ms used over 30 s gives 300000 /
  // 30000000 * 100 = 1 %.
  return (CpuMs(process) - c0) * 1000.0 / (NowUs() - t0) * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::wstring exe = ExeBeside(L"Trevelyx.exe");
  // Puts the pointer at a known place before the start, so the loop below knows where the first
  // crosshair has to appear.
  Move(640, 400);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write to its command line, so it gets a modifiable string; the quotes keep
  // a path with spaces in one piece.
  std::wstring cmd = L"\"" + exe + L"\"";
  const double start = NowUs();
  if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("cannot start %ls\n", exe.c_str());
    return 1;
  }
  HWND overlay = nullptr;
  while (NowUs() - start < 20e6) {
    overlay = OverlayOf(pi.dwProcessId);
    if (overlay && ::IsWindowVisible(overlay) && RegionHas(overlay, 640, 400)) break;
    ::Sleep(1);
  }
  std::printf("%-44s %9.1f ms\n", "process start to first crosshair", (NowUs() - start) / 1000.0);
  if (!overlay) return 1;
  ::Sleep(1000);

  std::vector<double> delays;
  for (int i = 0; i < 200; ++i) {
    // Steps through x from 100 to 1099 and y from 100 to 699, changing both each time, so that
    // neither line can already be in place from the move before.
    const int x = 100 + (i * 37) % 1000, y = 100 + (i * 53) % 600;
    ::Sleep(static_cast<DWORD>(7 + i % 19));  // land anywhere within the 25 ms tick
    const double t0 = NowUs();
    Move(x, y);
    // Spins without sleeping so that no sleep granularity enters the figure. After one second it
    // gives up, and that sample is still stored, as about 1000 ms.
    while (!RegionHas(overlay, x, y) && NowUs() - t0 < 1e6) {
    }
    delays.push_back((NowUs() - t0) / 1000.0);
  }
  PrintStats("pointer move to region at the new place", delays, "ms");

  Move(640, 400);
  std::printf("%-44s %9.2f %% of one core (%d s)\n", "CPU, crosshair on, pointer still",
              CpuShare(pi.hProcess, seconds, [](int) {}), seconds);
  // The path depends only on the step counter, so the comparison program below is given the same
  // sequence of positions.
  std::printf("%-44s %9.2f %% of one core (%d s)\n", "CPU, crosshair on, pointer moving",
              CpuShare(pi.hProcess, seconds, [](int i) { Move(100 + (i * 7) % 1000, 100 + (i * 3) % 600); }),
              seconds);
  PressShiftBackSpace();
  ::Sleep(300);
  std::printf("%-44s %9.2f %% of one core (%d s)\n", "CPU, crosshair off",
              CpuShare(pi.hProcess, seconds, [](int) {}), seconds);

  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof pmc;
  ::GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
  // Under Wine PrivateUsage reads 0; the pagefile figures carry the private bytes.
  std::printf("%-44s %9.1f MiB now, peak %.1f MiB\n", "private memory (pagefile usage)",
              static_cast<double>(pmc.PagefileUsage) / 1048576.0, static_cast<double>(pmc.PeakPagefileUsage) / 1048576.0);
  std::printf("%-44s %9.1f MiB now, peak %.1f MiB\n", "working set", static_cast<double>(pmc.WorkingSetSize) / 1048576.0,
              static_cast<double>(pmc.PeakWorkingSetSize) / 1048576.0);
  ::TerminateProcess(pi.hProcess, 0);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  ::Sleep(500);

  // Beside it, in the same run: two one-pixel windows moved to the pointer every 25 ms.
  const std::wstring alt = ExeBeside(L"alt_crosshair.exe");
  std::wstring altCmd = L"\"" + alt + L"\"";
  PROCESS_INFORMATION api{};
  // If the second program cannot be started, its figures are left out and the exit code is still
  // 0.
  if (::CreateProcessW(alt.c_str(), &altCmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &api)) {
    ::Sleep(1500);
    Move(640, 400);
    std::printf("%-44s %9.2f %% of one core (%d s)\n", "comparison, two moved windows: pointer still",
                CpuShare(api.hProcess, seconds, [](int) {}), seconds);
    std::printf("%-44s %9.2f %% of one core (%d s)\n", "comparison, two moved windows: pointer moving",
                CpuShare(api.hProcess, seconds, [](int i) { Move(100 + (i * 7) % 1000, 100 + (i * 3) % 600); }),
                seconds);
    PROCESS_MEMORY_COUNTERS_EX apmc{};
    apmc.cb = sizeof apmc;
    ::GetProcessMemoryInfo(api.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&apmc), sizeof apmc);
    std::printf("%-44s %9.1f MiB private, %.1f MiB working set\n", "comparison, two moved windows: memory",
                static_cast<double>(apmc.PagefileUsage) / 1048576.0, static_cast<double>(apmc.WorkingSetSize) / 1048576.0);
    ::TerminateProcess(api.hProcess, 0);
    ::CloseHandle(api.hThread);
    ::CloseHandle(api.hProcess);
  }
  return 0;
}
