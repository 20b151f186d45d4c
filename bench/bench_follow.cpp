// How far the lines trail a moving pointer, as a user sees it: the pointer moved through the X
// server (XTest) and pixels of the new lines read off the screen until they show, by the host-side
// bench/pointer_probe. Then, with the pointer moving without pause at 500 moves a second, how often
// the window's shape changes, and the CPU. Trevelyx and a bench-only program that does the bare
// 25 ms tick (bench/bare_tick.cpp) take turns in one run, in the same desktop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "harness.h"
#include "stats.h"

using namespace e2e;

namespace {

std::wstring Beside(const wchar_t* name) {
  const std::wstring trevelyx = TrevelyxPath();
  return trevelyx.substr(0, trevelyx.find_last_of(L"\\/") + 1) + name;
}

// Runs the probe on the host with `args`; its output lines.
std::vector<std::string> Probe(const std::string& args, DWORD ms) {
  const std::string out = "/tmp/trevelyx-follow-" + std::to_string(::GetCurrentProcessId()) + ".txt";
  std::vector<std::string> lines;
  if (RunOnHost(std::string(TREVELYX_POINTER_PROBE) + " " + args + " >" + out, ms) != 0) return lines;
  std::ifstream in("Z:" + out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  RunOnHost("rm -f " + out);
  return lines;
}

struct Figures {
  std::vector<double> latency;
  int missed = 0;
  double cpuStill = -1, cpuMoving = -1, shapesPerSecond = -1, movesPerSecond = -1;
};

double Share(double cpuMs, double wallMs) { return cpuMs / wallMs * 100.0; }

// One turn of a program: started, `moves` latencies, and (when `cpuSeconds`) the CPU phases.
bool Turn(const std::wstring& exe, int moves, unsigned seed, int cpuSeconds, Figures& f) {
  MovePointer(640, 400);
  Process app(exe);
  if (!app.WaitUntilReady() || !WaitUntil([] { return LinesShownAround({640, 400}); }, 10000)) {
    std::printf("%ls: no lines after start\n", exe.c_str());
    return false;
  }
  Pump(1500);  // the start-up notice gone
  for (const std::string& line : Probe("latency " + std::to_string(moves) + " " + std::to_string(seed), 120000)) {
    if (line == "miss") ++f.missed;
    else f.latency.push_back(std::atof(line.c_str()));
  }
  if (cpuSeconds > 0) {
    double c0 = CpuMs(app.Handle()), t0 = NowUs();
    Pump(static_cast<DWORD>(cpuSeconds) * 1000);
    f.cpuStill = Share(CpuMs(app.Handle()) - c0, (NowUs() - t0) / 1000.0);
    c0 = CpuMs(app.Handle());
    t0 = NowUs();
    const std::vector<std::string> out = Probe("motion " + std::to_string(cpuSeconds) + " 500", cpuSeconds * 1000 + 30000);
    f.cpuMoving = Share(CpuMs(app.Handle()) - c0, (NowUs() - t0) / 1000.0);
    long movesDone = 0, shapes = 0;
    double seconds = 0;
    if (!out.empty() && std::sscanf(out[0].c_str(), "moves %ld shapes %ld seconds %lf", &movesDone, &shapes, &seconds) == 3 &&
        seconds > 0) {
      f.shapesPerSecond = static_cast<double>(shapes) / seconds;
      f.movesPerSecond = static_cast<double>(movesDone) / seconds;
    }
  }
  app.Stop();
  return true;
}

void Print(const char* who, const Figures& f) {
  const double mean = f.latency.empty() ? 0 : std::accumulate(f.latency.begin(), f.latency.end(), 0.0) / f.latency.size();
  std::printf("%-12s pointer move to both lines on screen: mean %.1f  median %.1f  p95 %.1f  p99 %.1f  max %.1f ms"
              "  (n=%zu, missed %d)\n",
              who, mean, Percentile(f.latency, 50), Percentile(f.latency, 95), Percentile(f.latency, 99),
              Percentile(f.latency, 100), f.latency.size(), f.missed);
  std::printf("%-12s moving at %.0f moves/s: %.1f shape changes/s; CPU %.2f %% of one core moving, %.2f %% still\n",
              who, f.movesPerSecond, f.shapesPerSecond, f.cpuMoving, f.cpuStill);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);  // the harness reports what it cannot do as test failures
  const int cpuSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
  constexpr int kRounds = 3, kMoves = 50;
  Figures trevelyx, bare;
  for (int round = 0; round < kRounds; ++round) {
    // Turn about, so that both see the same machine; the CPU phases in the middle round.
    const int cpu = round == 1 ? cpuSeconds : 0;
    if (!Turn(TrevelyxPath(), kMoves, 100 + round, cpu, trevelyx)) return 1;
    if (!Turn(Beside(L"bare_tick.exe"), kMoves, 100 + round, cpu, bare)) return 1;
  }
  Print("Trevelyx", trevelyx);
  Print("bare tick", bare);
  std::printf("ratios to the bare tick: median %.2f, p99 %.2f, CPU moving %.2f, CPU still %.2f\n",
              Percentile(trevelyx.latency, 50) / Percentile(bare.latency, 50),
              Percentile(trevelyx.latency, 99) / Percentile(bare.latency, 99), trevelyx.cpuMoving / bare.cpuMoving,
              trevelyx.cpuStill / bare.cpuStill);
  return 0;
}
