// Hours of use compressed: the real tick on the real overlay, as fast as it runs, then the window
// must still carry the right region and the process must not have grown.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../unit/gdi_budget.h"
#include "crosshair.h"
#include "frmMain.h"
#include "kit/application.h"

namespace {

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

double PrivateMiB() {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof pmc;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
  return static_cast<double>(pmc.PagefileUsage) / 1048576.0;
}

int Ticks() {
  const char* env = std::getenv("TREVELYX_SOAK_TICKS");
  return env ? std::atoi(env) : 200000;
}

}  // namespace

TEST(Soak, TwoHundredThousandTicksLeaveTheRegionRightAndNothingGrown) {
  TApplication app;
  Application->Initialize();
  Application->ShowMainForm = false;
  Application->CreateForm(Form1);
  Form1->tmr1->SetEnabled(false);  // driven by hand, back to back
  for (int i = 0; i < 200; ++i) Form1->tmr1Timer(Form1->tmr1);
  Pump();

  const size_t gdiBefore = FreeGdiHandles();
  const double memBefore = PrivateMiB();
  const int ticks = Ticks();
  const ULONGLONG start = ::GetTickCount64();
  for (int i = 0; i < ticks; ++i) {
    if (i % 64 == 0) {
      ::SetCursorPos(37 + (i / 64) % 1200, 29 + (i / 64 * 7) % 740);
      Pump();
    }
    Form1->tmr1Timer(Form1->tmr1);
  }
  const double seconds = static_cast<double>(::GetTickCount64() - start) / 1000.0;
  std::printf("%d ticks in %.1f s (%.3f ms a tick); private memory %.2f -> %.2f MiB; free GDI handles %zu -> %zu\n",
              ticks, seconds, seconds * 1000.0 / ticks, memBefore, PrivateMiB(), gdiBefore, FreeGdiHandles());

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
  // One region is the window's; a region kept per tick would have used up the handles long ago.
  EXPECT_GE(FreeGdiHandles() + 16, gdiBefore);
  EXPECT_LT(PrivateMiB() - memBefore, 8.0);
  Form1 = nullptr;
}
