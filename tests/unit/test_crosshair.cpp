// The crosshair region, read back from the real GDI region.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "crosshair.h"
#include "gdi_budget.h"

namespace {

// The region as the window shows it: only what lies inside the window's own rectangle.
UniqueRgn Visible(const UniqueRgn& rgn, int w, int h) {
  // CombineRgn writes into a region that already exists, so an empty one is made first to receive
  // the result.
  UniqueRgn clipped(::CreateRectRgn(0, 0, 0, 0));
  const UniqueRgn window(::CreateRectRgn(0, 0, w, h));
  ::CombineRgn(clipped.get(), rgn.get(), window.get(), RGN_AND);
  return clipped;
}

// Builds the union of the rectangles. Overlapping ones merge, and an empty list gives an empty
// region, not a null one.
UniqueRgn FromRects(const std::vector<RECT>& rects) {
  UniqueRgn r(::CreateRectRgn(0, 0, 0, 0));
  for (const RECT& rc : rects) {
    const UniqueRgn part(::CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom));
    ::CombineRgn(r.get(), r.get(), part.get(), RGN_OR);
  }
  return r;
}

// Asks for the size first, then fetches the data into a buffer of that size. An empty region still
// has a header, with a count of 0, so the result is then an empty list.
std::vector<RECT> RectsOf(const UniqueRgn& rgn) {
  const DWORD size = ::GetRegionData(rgn.get(), 0, nullptr);
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  ::GetRegionData(rgn.get(), size, data);
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  return std::vector<RECT>(rects, rects + data->rdh.nCount);
}

// Runs only when a comparison fails, to put both regions into the message as
// (left,top,right,bottom).
std::string Describe(const UniqueRgn& rgn) {
  std::string s;
  for (const RECT& r : RectsOf(rgn))
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ") ";
  return s;
}

// The input lists the pointer's x and y, the window's width and height, then the line thickness.
// The expected rectangles describe the region after clipping to the window.
struct RegionCase {
  const char* name;
  CrosshairInput in;
  std::vector<RECT> expected;  // right and bottom exclusive
  std::vector<POINT> absent;   // pixels worth naming that must not belong to it
};

// Take T4 at (100,50): the bands cover columns 100 to 103 and rows 50 to 53, and the hole covers
// columns 99 to 101 and rows 49 to 51. The square where the bands cross drops out. Row 49 keeps
// only columns 102 and 103, hence {102,49,104,50}, and column 99 keeps only rows 52 and 53, hence
// {99,52,100,54}.
const RegionCase kCases[] = {
    {"T1 at (100,50)",
     {100, 50, 1920, 1080, 1},
     {{100, 0, 101, 49}, {100, 52, 101, 1080}, {0, 50, 99, 51}, {102, 50, 1920, 51}},
     {{100, 50}, {99, 50}, {101, 50}, {100, 49}, {100, 51}, {99, 49}, {101, 51}}},
    {"T4 at (100,50)",
     {100, 50, 1920, 1080, 4},
     {{100, 0, 104, 49}, {102, 49, 104, 50}, {100, 54, 104, 1080}, {0, 50, 99, 54}, {99, 52, 100, 54},
      {104, 50, 1920, 54}},
     {{100, 50}, {103, 53}, {99, 50}, {99, 51}, {100, 49}, {101, 49}}},
    {"pointer at the origin",
     {0, 0, 1920, 1080, 1},
     {{0, 2, 1, 1080}, {2, 0, 1920, 1}},
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {"beyond the right edge",
     {1925, 50, 1920, 1080, 1},
     {{0, 50, 1920, 51}},
     {{1919, 49}, {1919, 51}}},
    {"at X = W the hole clears the last column",
     {1920, 50, 1920, 1080, 1},
     {{0, 50, 1919, 51}},
     {{1919, 50}}},
    {"beyond the bottom edge",
     {100, 1083, 1920, 1080, 1},
     {{100, 0, 101, 1080}},
     {}},
    {"at Y = H the hole clears the last row",
     {100, 1080, 1920, 1080, 1},
     {{100, 0, 101, 1079}},
     {{100, 1079}}},
    {"left of the window, band partly inside",
     {-2, 50, 1920, 1080, 4},
     {{0, 0, 2, 50}, {0, 54, 2, 1080}, {2, 50, 1920, 54}},
     {{0, 50}, {1, 53}}},
    {"left of the window, band wholly outside",
     {-5, 50, 1920, 1080, 4},
     {{0, 50, 1920, 54}},
     {{0, 49}, {0, 54}}},
};

}  // namespace

TEST(CrosshairRegion, MatchesTheExpectedPixelsForEachCase) {
  for (const RegionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const UniqueRgn rgn = ComputeCrosshairRegion(c.in);
    ASSERT_TRUE(rgn);
    const UniqueRgn shown = Visible(rgn, c.in.width, c.in.height);
    const UniqueRgn expected = FromRects(c.expected);
    EXPECT_TRUE(::EqualRgn(shown.get(), expected.get()))
        << "got " << Describe(shown) << "\nwanted " << Describe(expected);
    // The corner pixels are looked up in the unclipped region. Since right and bottom are
    // exclusive, the last pixel of {100,0,101,49} is (100,48).
    for (const RECT& r : c.expected) {
      EXPECT_TRUE(::PtInRegion(rgn.get(), r.left, r.top));
      EXPECT_TRUE(::PtInRegion(rgn.get(), r.right - 1, r.bottom - 1));
    }
    for (const POINT& p : c.absent) EXPECT_FALSE(::PtInRegion(rgn.get(), p.x, p.y)) << p.x << "," << p.y;
  }
}

TEST(CrosshairRegion, AgreesWithThePerPixelRuleAtRandomPlaces) {
  // In exactly one of the two bands, and not in the 3 x 3 box around the hot spot.
  std::mt19937 rng(20121215);
  constexpr int kW = 40, kH = 30;
  // The ranges reach past every edge: at -12 even a band 10 thick ends at -3, outside the window,
  // while at kW the band is outside but the hole still clears the last column.
  std::uniform_int_distribution<int> xs(-12, kW + 3), ys(-12, kH + 3), ts(1, 10);
  for (int round = 0; round < 300; ++round) {
    const CrosshairInput in{xs(rng), ys(rng), kW, kH, ts(rng)};
    const UniqueRgn rgn = ComputeCrosshairRegion(in);
    ASSERT_TRUE(rgn);
    for (int py = 0; py < kH; ++py) {
      for (int px = 0; px < kW; ++px) {
        const bool inV = px >= in.x && px < in.x + in.thickness;
        const bool inH = py >= in.y && py < in.y + in.thickness;
        const bool inHole = px >= in.x - 1 && px <= in.x + 1 && py >= in.y - 1 && py <= in.y + 1;
        // With the pointer at (10,10) and T=4, pixel (12,12) lies in both bands and is out, (11,9)
        // lies in one band but in the hole and is out, and (12,9) is in.
        const bool want = (inV != inH) && !inHole;
        ASSERT_EQ(want, ::PtInRegion(rgn.get(), px, py) != FALSE)
            << "pixel " << px << "," << py << " with pointer " << in.x << "," << in.y << " T=" << in.thickness;
      }
    }
  }
}

TEST(CrosshairRegion, ReleasesItsOperandsAndIsNullWhenNoRegionCanBeMade) {
  std::vector<UniqueRgn> kept;
  const size_t before = FreeGdiHandles();
  // From i = 800 on no line falls inside the window, yet each call must still return a region that
  // holds a handle, or the count below would not match.
  for (int i = 0; i < 1000; ++i) kept.push_back(ComputeCrosshairRegion({i, i, 800, 600, 3}));
  // Exactly the results are left; the five operands of each call are gone.
  EXPECT_EQ(before - 1000, FreeGdiHandles());
  kept.clear();

  // Use up every GDI handle the process may have, so that even the empty start region fails.
  std::vector<UniqueRgn> hog;
  for (;;) {
    UniqueRgn r(::CreateRectRgn(0, 0, 1, 1));
    // The cap ends the loop on a system that sets no limit on handles; the assertion after it then
    // fails.
    if (!r || hog.size() > 200000) break;
    hog.push_back(std::move(r));
  }
  ASSERT_LT(hog.size(), 200000u) << "GDI handles never ran out";
  EXPECT_FALSE(ComputeCrosshairRegion({10, 10, 100, 100, 1}));
  // The handles must be given back before the last call, which shows that a failed call does not
  // spoil the next one.
  hog.clear();
  EXPECT_TRUE(ComputeCrosshairRegion({10, 10, 100, 100, 1}));
}
