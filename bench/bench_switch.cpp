// How soon the lines are right after they are switched on: from the Shift+BackSpace press (sent
// through the X server, as a keyboard sends it) to the first frame that shows them at the pointer,
// read from the screen by the host-side pixel sampler. Each round switches them off at one place
// and on at another, so a frame at the old place never counts as the right one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "harness.h"
#include "stats.h"

using namespace e2e;

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);  // the harness reports what it cannot do as test failures
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 60;
  const POINT places[] = {{300, 300}, {900, 600}, {450, 650}, {1100, 300}, {700, 500}, {250, 550}};
  MovePointer(places[0].x, places[0].y);
  Process app(TrevelyxPath());
  if (!WaitUntil([&] { return LinesShownAround(places[0]); }, 5000)) {
    std::printf("no crosshair after start\n");
    return 1;
  }
  std::vector<double> firstRight, wrongFrames;
  int missed = 0;
  for (int i = 1; i <= rounds; ++i) {
    const POINT from = places[(i - 1) % 6], to = places[i % 6];
    PressShiftBackSpace();
    if (!WaitUntil([&] { return LinesGoneAround(from); }, 3000)) continue;
    MovePointer(to.x, to.y);
    PixelSampler sampler({{{to.x, to.y - 90}, {RGB(0, 0, 255)}}, {{from.x, from.y - 90}, {RGB(0, 0, 255)}}}, 1000,
                         "shift+BackSpace");
    const std::vector<PixelSampler::Seen>& seen = sampler.Results();
    if (seen.size() != 2) {
      std::printf("round %d: %s\n", i, sampler.Error().c_str());
      return 1;
    }
    if (seen[0].hits == 0) {
      // The press was not taken as the hotkey: the lines are still off. Switch them on to go on.
      std::printf("round %d: no lines at the pointer within a second of the press\n", i);
      PressShiftBackSpace();
      WaitUntil([&] { return LinesShownAround(to); }, 3000);
      ++missed;
      continue;
    }
    firstRight.push_back(seen[0].firstMs);
    wrongFrames.push_back(static_cast<double>(seen[1].hits));
  }
  PrintStats("hotkey press to the lines at the pointer", firstRight, "ms");
  PrintStats("samples showing the lines at the old place", wrongFrames, "");
  std::printf("%-44s %9d of %d\n", "presses that did not switch the lines on", missed, rounds);
  return 0;
}
