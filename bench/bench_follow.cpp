// How far the lines trail a moving pointer, as a user sees it: the pointer moved through the X
// server (XTest) and pixels of the new lines read off the screen until they show, by the host-side
// bench/pointer_probe, after single moves and at the end of fast motions (20 steps 1 ms apart, timed
// from the last). Then, with the pointer moving without pause at 500 moves a second, how often the
// window's shape changes, and the CPU: the program's and the wineserver's, which under Wine does
// much of the work of input and drawing for the program. Trevelyx and a bench-only program that does the bare
// 25 ms tick (bench/bare_tick.cpp) take turns in one run, in the same desktop.
#include <gtest/gtest.h>

#include <algorithm>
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
  std::vector<double> latency, flick;
  int missed = 0, flicksMissed = 0;
  double cpuStill = -1, cpuMoving = -1, serverMoving = -1, shapesPerSecond = -1, movesPerSecond = -1;
};

double Share(double cpuMs, double wallMs) { return cpuMs / wallMs * 100.0; }

// One turn of a program: started, `moves` latencies, and (when `cpuSeconds`) the CPU phases.
bool Turn(const std::wstring& exe, int moves, int flicks, unsigned seed, int cpuSeconds, Figures& f) {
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
  for (const std::string& line : Probe("flick " + std::to_string(flicks) + " " + std::to_string(seed), 120000)) {
    if (line == "miss") ++f.flicksMissed;
    else f.flick.push_back(std::atof(line.c_str()));
  }
  if (cpuSeconds > 0) {
    double c0 = CpuMs(app.Handle()), t0 = NowUs();
    Pump(static_cast<DWORD>(cpuSeconds) * 1000);
    f.cpuStill = Share(CpuMs(app.Handle()) - c0, (NowUs() - t0) / 1000.0);
    // Read by the probe from /proc, the program's and its wineserver's over the same motion.
    const std::wstring file = exe.substr(exe.find_last_of(L"\\/") + 1);
    const std::vector<std::string> out = Probe(
        "motion " + std::to_string(cpuSeconds) + " 500 " + std::string(file.begin(), file.end()), cpuSeconds * 1000 + 30000);
    long movesDone = 0, shapes = 0;
    double seconds = 0, programMs = -1, serverMs = -1;
    if (!out.empty() &&
        std::sscanf(out[0].c_str(), "moves %ld shapes %ld seconds %lf program %lf wineserver %lf", &movesDone, &shapes,
                    &seconds, &programMs, &serverMs) == 5 &&
        seconds > 0) {
      f.shapesPerSecond = static_cast<double>(shapes) / seconds;
      f.movesPerSecond = static_cast<double>(movesDone) / seconds;
      if (programMs >= 0) f.cpuMoving = Share(programMs, seconds * 1000.0);
      if (serverMs >= 0) f.serverMoving = Share(serverMs, seconds * 1000.0);
    }
    if (f.cpuMoving < 0 || f.serverMoving < 0) {
      std::printf("%ls: the probe found no CPU time of the program or of the wineserver\n", exe.c_str());
      return false;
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
  std::printf("%-12s end of a flick (20 steps 1 ms apart) to both lines on screen: median %.1f  p95 %.1f  p99 %.1f"
              "  max %.1f ms  (n=%zu, missed %d)\n",
              who, Percentile(f.flick, 50), Percentile(f.flick, 95), Percentile(f.flick, 99), Percentile(f.flick, 100),
              f.flick.size(), f.flicksMissed);
  std::printf("%-12s moving at %.0f moves/s: %.1f shape changes/s; CPU %% of one core moving: program %.2f + wineserver"
              " %.2f = %.2f; still: program %.2f (GetProcessTimes)\n",
              who, f.movesPerSecond, f.shapesPerSecond, f.cpuMoving, f.serverMoving, f.cpuMoving + f.serverMoving,
              f.cpuStill);
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);  // the harness reports what it cannot do as test failures
  // bench_follow [seconds per CPU phase, default 20] [rounds, default 3]
  const int cpuSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const int kRounds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 3;
  constexpr int kMoves = 50, kFlicks = 50;
  Figures trevelyx, bare;
  for (int round = 0; round < kRounds; ++round) {
    // Turn about, so that both see the same machine; the CPU phases in the middle round.
    const int cpu = round == 1 ? cpuSeconds : 0;
    if (!Turn(TrevelyxPath(), kMoves, kFlicks, 100 + round, cpu, trevelyx)) return 1;
    if (!Turn(Beside(L"bare_tick.exe"), kMoves, kFlicks, 100 + round, cpu, bare)) return 1;
  }
  Print("Trevelyx", trevelyx);
  Print("bare tick", bare);
  std::printf("ratios to the bare tick: single move median %.2f, p99 %.2f; end of a flick median %.2f, p99 %.2f;"
              " CPU moving with the wineserver %.2f (program alone %.2f, wineserver alone %.2f); CPU still %.2f\n",
              Ratio(Percentile(trevelyx.latency, 50), Percentile(bare.latency, 50)),
              Ratio(Percentile(trevelyx.latency, 99), Percentile(bare.latency, 99)),
              Ratio(Percentile(trevelyx.flick, 50), Percentile(bare.flick, 50)),
              Ratio(Percentile(trevelyx.flick, 99), Percentile(bare.flick, 99)),
              Ratio(trevelyx.cpuMoving + trevelyx.serverMoving, bare.cpuMoving + bare.serverMoving),
              Ratio(trevelyx.cpuMoving, bare.cpuMoving), Ratio(trevelyx.serverMoving, bare.serverMoving),
              Ratio(trevelyx.cpuStill, bare.cpuStill));
  return 0;
}
