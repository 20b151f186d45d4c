// Hours of use compressed: the real tick on the real overlay, as fast as it runs, with real pointer
// moves among the ticks that the lines follow as input, between two ticks. Along the way the
// process's GDI objects, USER objects and private memory are sampled, and none of them may rise
// with the ticks; at the end the window must still carry the right region.
//
// A minute of ticks is enough for a leak of one object per thousand ticks or a few dozen bytes a
// tick, because the samples show its trend; the end-to-start bounds alone would need hours.
// TREVELYX_SOAK_TICKS runs more (scripts/soak.sh).
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../unit/gdi_budget.h"
#include "crosshair.h"
#include "frmMain.h"
#include "kit/application.h"

namespace {

// About a minute here beside the rest of the suite (4 to 5.5 ms a tick).
constexpr int kDefaultTicks = 12000;
// Spread along the run whatever its length; the first ones are the warm-up's.
constexpr int kSamples = 60;
constexpr int kWarmUpSamples = 6;
// Rise a run may show per tick in two of its thirds: less than one object in a third of the default
// run, and a quarter of what a 64-byte block a tick costs (80 bytes with the heap's overhead).
constexpr double kMaxHandlesPerTick = 0.0002;
constexpr double kMaxBytesPerTick = 16.0;
// Growth a whole run may show, however it is spread.
constexpr long kMaxGdiGrowth = 16;
constexpr long kMaxUserGrowth = 16;
constexpr double kMaxMemoryGrowthMiB = 8.0;

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// A real move of the pointer, through the system's input (SendInput), as a mouse makes it.
void MoveThroughInput(int x, int y) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = (x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN);
  in.mi.dy = (y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &in, sizeof in);
}

// Whether the window's region has the vertical line at column x, and not the column beside it.
bool VerticalLineAt(HWND window, int x) {
  UniqueRgn rgn(::CreateRectRgn(0, 0, 0, 0));
  return ::GetWindowRgn(window, rgn.get()) != ERROR && ::PtInRegion(rgn.get(), x, 5) && !::PtInRegion(rgn.get(), x + 1, 5);
}

int Ticks() {
  const char* env = std::getenv("TREVELYX_SOAK_TICKS");
  return env ? std::atoi(env) : kDefaultTicks;
}

// Windows counts the process's commit here; Wine its anonymous resident memory, page by page.
double PrivateBytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc);
  return static_cast<double>(pmc.PagefileUsage);
}

BOOL CALLBACK CountOne(HWND, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  return TRUE;
}

// The window and all its descendants (EnumChildWindows goes down every level).
BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  ::EnumChildWindows(window, CountOne, count);
  return TRUE;
}

// Wine answers GetGuiResources with 0 (not implemented); there the process's windows, message-only
// ones included, stand in for its USER objects: a window is what a tick could leave behind.
long UserObjects(bool* counted) {
  const DWORD objects = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  *counted = objects != 0;
  if (*counted) return static_cast<long>(objects);
  long windows = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND w = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = ::FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == ::GetCurrentProcessId()) CountWindow(w, reinterpret_cast<LPARAM>(&windows));
  }
  return windows;
}

struct Sample {
  int tick;
  long gdiFree;
  long user;
  double bytes;
};

// Memory first: counting the free GDI handles allocates.
Sample Take(int tick, bool* userCounted) {
  Sample s{tick, 0, 0, PrivateBytes()};
  s.gdiFree = static_cast<long>(FreeGdiHandles());
  s.user = UserObjects(userCounted);
  return s;
}

// How fast a series rose in each third of the run, per tick. A leak rises in every third; a burst
// (the heap taking another block once) in one, so the middle of the three is the rate to bound.
struct Thirds {
  double rate[3];
  double Middle() const {
    double sorted[3] = {rate[0], rate[1], rate[2]};
    std::sort(sorted, sorted + 3);
    return sorted[1];
  }
};

template <typename Value>
Thirds RiseInThirds(const std::vector<Sample>& samples, Value value) {
  Thirds thirds{};
  const size_t last = samples.size() - 1;
  for (size_t k = 0; k < 3; ++k) {
    const Sample& from = samples[k * last / 3];
    const Sample& to = samples[(k + 1) * last / 3];
    thirds.rate[k] = (value(to) - value(from)) / (to.tick - from.tick);
  }
  return thirds;
}

std::string Table(const std::vector<Sample>& samples) {
  std::string text = "tick, free GDI handles, USER objects or windows, private bytes:";
  char row[96];
  for (const Sample& s : samples) {
    std::snprintf(row, sizeof row, "\n  %d, %ld, %ld, %.0f", s.tick, s.gdiFree, s.user, s.bytes);
    text += row;
  }
  return text;
}

}  // namespace

TEST(Soak, TicksLeaveTheRegionRightAndNothingGrowing) {
  TApplication app;
  Application->Initialize();
  Application->ShowMainForm = false;
  Application->CreateForm<TForm1, Form1>();
  Form1->tmr1->SetEnabled(false);  // driven by hand, back to back
  for (int i = 0; i < 200; ++i) Form1->tmr1Timer(Form1->tmr1);
  Pump();
  // The first count of the free GDI handles makes tens of thousands of regions, and the memory
  // they took stays with the process for the next counts: before the first sample, not in it.
  FreeGdiHandles();

  const int ticks = Ticks();
  ASSERT_GE(ticks, kSamples) << "TREVELYX_SOAK_TICKS";
  const int every = ticks / kSamples;
  bool userCounted = false;
  std::vector<Sample> samples;
  LARGE_INTEGER frequency, started, before, after;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&started);
  LONGLONG tickTime = 0;
  int moves = 0, drawnByInput = 0;
  for (int i = 0; i < ticks; ++i) {
    if (i % every == 0) samples.push_back(Take(i, &userCounted));
    if (i % 64 == 0) {
      ::SetCursorPos(37 + (i / 64) % 1200, 29 + (i / 64 * 7) % 740);
      Pump();
    } else if (i % 8 == 0) {
      // A move the input path draws, paced to the display, when its message comes before the tick.
      const int x = 40 + (i / 8 * 13) % 1200;
      MoveThroughInput(x, 30 + (i / 8 * 11) % 740);
      Pump();
      ++moves;
      drawnByInput += VerticalLineAt(Form1->Handle(), x);
    }
    ::QueryPerformanceCounter(&before);
    Form1->tmr1Timer(Form1->tmr1);
    ::QueryPerformanceCounter(&after);
    tickTime += after.QuadPart - before.QuadPart;
  }
  Pump();
  samples.push_back(Take(ticks, &userCounted));
  const double seconds = static_cast<double>(after.QuadPart - started.QuadPart) / frequency.QuadPart;
  std::printf("%d moves through input among the ticks, %d of them drawn before the next tick\n", moves, drawnByInput);
  EXPECT_GT(drawnByInput, 0) << "no move among the ticks was drawn by the input path";

  const std::vector<Sample> steady(samples.begin() + kWarmUpSamples, samples.end());
  const Thirds gdi = RiseInThirds(steady, [](const Sample& s) { return -static_cast<double>(s.gdiFree); });
  const Thirds user = RiseInThirds(steady, [](const Sample& s) { return static_cast<double>(s.user); });
  const Thirds bytes = RiseInThirds(steady, [](const Sample& s) { return s.bytes; });
  const Sample& first = samples.front();
  const Sample& last = samples.back();
  const char* userName = userCounted ? "USER" : "windows";
  std::printf("%d ticks in %.1f s with the samples (%.3f ms a tick); rise per 1,000 ticks in each third: GDI %+.2f %+.2f %+.2f, "
              "%s %+.2f %+.2f %+.2f, private memory %+.0f %+.0f %+.0f bytes\n"
              "start to end: GDI %+ld, %s %ld -> %ld, private memory %.2f -> %.2f MiB\n",
              ticks, seconds, 1000.0 * tickTime / frequency.QuadPart / ticks, gdi.rate[0] * 1000,
              gdi.rate[1] * 1000, gdi.rate[2] * 1000, userName, user.rate[0] * 1000, user.rate[1] * 1000,
              user.rate[2] * 1000, bytes.rate[0] * 1000, bytes.rate[1] * 1000, bytes.rate[2] * 1000,
              first.gdiFree - last.gdiFree, userName, first.user, last.user, first.bytes / 1048576, last.bytes / 1048576);

  EXPECT_LT(gdi.Middle(), kMaxHandlesPerTick) << "GDI objects rise through the run\n" << Table(samples);
  EXPECT_LT(user.Middle(), kMaxHandlesPerTick) << userName << " rise through the run\n" << Table(samples);
  EXPECT_LT(bytes.Middle(), kMaxBytesPerTick) << "private memory rises through the run\n" << Table(samples);
  EXPECT_LE(first.gdiFree - last.gdiFree, kMaxGdiGrowth);
  EXPECT_LE(last.user - first.user, kMaxUserGrowth);
  EXPECT_LT((last.bytes - first.bytes) / 1048576, kMaxMemoryGrowthMiB);

  ::SetCursorPos(700, 300);
  Form1->tmr1Timer(Form1->tmr1);
  ASSERT_TRUE(::IsWindowVisible(Form1->Handle()));
  UniqueRgn got(::CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(ERROR, ::GetWindowRgn(Form1->Handle(), got.get()));
  // The window's size as the system has it, and the thickness a start gives: one pixel.
  RECT window{};
  ::GetWindowRect(Form1->Handle(), &window);
  const UniqueRgn want =
      ComputeCrosshairRegion({700, 300, window.right - window.left, window.bottom - window.top, 1});
  EXPECT_TRUE(::EqualRgn(got.get(), want.get()));
  Form1 = nullptr;
}
