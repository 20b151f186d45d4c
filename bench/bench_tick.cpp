// In-process figures: one crosshair computation, one whole tick on the real overlay, and the real
// interval between ticks of the 25 ms timer.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "crosshair.h"
#include "frmMain.h"
#include "kit/application.h"
#include "stats.h"

namespace {

// Times three things in one process: the region computation alone, the form's timer handler called
// directly, and the spacing of ticks that the real timer delivers. Pump dispatches messages for a
// set time, without which the timer would not fire; its waits last at most 5 ms, so the deadline
// is checked even when no message comes.
void Pump(DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (::GetTickCount64() < end) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace

int main() {
  constexpr int kRuns = 20000;
  std::vector<double> compute;
  compute.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    const double t0 = NowUs();
    UniqueRgn r = ComputeCrosshairRegion({i % 1280, (i * 7) % 800, 1280, 800, 1 + i % 10});
    // The sample is taken while r is still alive, so releasing the region is not part of the time.
    compute.push_back(NowUs() - t0);
  }
  PrintStats("crosshair computation", compute, "us");

  TApplication app;
  Application->Initialize();
  Application->ShowMainForm = false;
  Application->SetTitle(L"Trevelyx 1.0");
  Application->CreateForm<TForm1, Form1>();
  // With the timer off, the handler runs only when called directly below, so no extra tick falls
  // between the samples.
  Form1->tmr1->SetEnabled(false);
  Form1->tmr1Timer(nullptr);
  Pump(300);

  constexpr int kTicks = 2000;
  std::vector<double> still, moving;
  for (int i = 0; i < kTicks; ++i) {
    const double t0 = NowUs();
    Form1->tmr1Timer(nullptr);
    still.push_back(NowUs() - t0);
  }
  PrintStats("whole tick, pointer still", still, "us");
  for (int i = 0; i < kTicks; ++i) {
    ::SetCursorPos(100 + i % 1000, 100 + i % 600);
    const double t0 = NowUs();
    Form1->tmr1Timer(nullptr);
    moving.push_back(NowUs() - t0);
  }
  PrintStats("whole tick, pointer moved before each", moving, "us");

  // The real timer: how far apart the ticks really come.
  std::vector<double> stamps;
  Form1->tmr1->OnTimer = [&stamps](TObject* s) {
    // Stamped before the handler runs, so a gap spans from one tick's start to the next and
    // includes the work in between.
    stamps.push_back(NowUs());
    Form1->tmr1Timer(s);
  };
  Form1->tmr1->SetEnabled(true);
  Pump(10000);
  Form1->tmr1->SetEnabled(false);
  std::vector<double> gaps;
  for (size_t i = 1; i < stamps.size(); ++i) gaps.push_back((stamps[i] - stamps[i - 1]) / 1000.0);
  PrintStats("interval between real ticks (25 ms timer)", gaps, "ms");

  Form1 = nullptr;
  return 0;
}
