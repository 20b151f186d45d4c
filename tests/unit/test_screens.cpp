// Other screens than one 96-DPI monitor: sizes scaled by the DPI, the pointer mapped into an
// overlay that does not start at the screen origin, and the overlay fitted again when the display
// changes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "crosshair.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "kit/dpi.h"
#include "kit/overlay.h"
#include "pump.h"
#include "screen.h"
#include "started.h"

TEST(ScaleForDpi, ScalesDesignSizesToTheNearestPixel) {
  struct Case {
    int px, dpi, want;
  };
  const Case cases[] = {
      {118, 96, 118}, {118, 144, 177}, {118, 192, 236},  // the Options dialog's client width
      {329, 144, 494}, {329, 192, 658},                   // the notice's width: 493.5 rounds up
      {16, 144, 24},   {19, 144, 29},   {1, 144, 2},      // list rows, swatches, insets
      {-11, 144, -17}, {-12, 192, -24},                   // font heights keep their sign
      {0, 144, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, ScaleForDpi(c.px, c.dpi)) << c.px << " at " << c.dpi;
}

// The overlay covers every monitor, so its top-left is left of or above the primary's where another
// monitor lies there. The pointer, anywhere on any monitor, maps into it where the lines must cross:
// on the screen they cross at the pointer, with the hole around it, one pixel wide, and reach every
// edge of the overlay. Device pixels throughout: monitors of different scales differ in size here.
TEST(OverlayMapping, TheLinesCrossAtThePointerOnEveryMonitor) {
  struct Probe {
    POINT pointer;  // screen
    POINT window;   // expected, in the overlay
  };
  struct Layout {
    const char* name;
    std::vector<RECT> monitors;  // the primary first
    RECT covering;               // expected: the overlay's rectangle
    std::vector<Probe> probes;
  };
  const Layout layouts[] = {
      {"one monitor", {{0, 0, 1280, 800}}, {0, 0, 1280, 800}, {{{300, 200}, {300, 200}}}},
      {"one large monitor, the pointer in its corners",
       {{0, 0, 1920, 1080}},
       {0, 0, 1920, 1080},
       {{{0, 0}, {0, 0}}, {{1919, 1079}, {1919, 1079}}}},
      {"a second monitor right of the primary",
       {{0, 0, 1280, 800}, {1280, 0, 2560, 800}},
       {0, 0, 2560, 800},
       {{{1900, 600}, {1900, 600}}}},
      {"a second monitor left of the primary",
       {{0, 0, 1280, 800}, {-1280, 0, 0, 800}},
       {-1280, 0, 1280, 800},
       {{{300, 200}, {1580, 200}}, {{-980, 500}, {300, 500}}, {{-1280, 0}, {0, 0}}}},
      {"a second monitor above the primary",
       {{0, 0, 1280, 800}, {0, -800, 1280, 0}},
       {0, -800, 1280, 800},
       {{{640, -700}, {640, 100}}, {{100, 790}, {100, 1590}}}},
      {"a laptop at 150 % and a larger monitor right of it, lower",
       {{0, 0, 2880, 1800}, {2880, 360, 5440, 1800}},
       {0, 0, 5440, 1800},
       {{{100, 50}, {100, 50}}, {{2879, 1799}, {2879, 1799}}, {{2880, 360}, {2880, 360}}, {{5439, 1799}, {5439, 1799}}}},
      {"a smaller monitor left of the primary",
       {{0, 0, 2560, 1440}, {-1920, 200, 0, 1280}},
       {-1920, 0, 2560, 1440},
       {{{-1920, 200}, {0, 200}}, {{-1, 1279}, {1919, 1279}}, {{0, 0}, {1920, 0}}, {{2559, 1439}, {4479, 1439}}}},
      {"one above and left of the primary",
       {{0, 0, 1920, 1080}, {-1280, -1024, 0, 0}},
       {-1280, -1024, 1920, 1080},
       {{{-640, -512}, {640, 512}}, {{960, 540}, {2240, 1564}}}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const RECT c = CoveringRect(l.monitors);
    EXPECT_EQ(l.covering.left, c.left);
    EXPECT_EQ(l.covering.top, c.top);
    EXPECT_EQ(l.covering.right, c.right);
    EXPECT_EQ(l.covering.bottom, c.bottom);
    const RECT& cover = l.covering;
    for (const Probe& p : l.probes) {
      SCOPED_TRACE(testing::Message() << "pointer " << p.pointer.x << "," << p.pointer.y);
      const POINT at = ScreenToWindow(p.pointer, POINT{cover.left, cover.top});
      EXPECT_EQ(p.window.x, at.x);
      EXPECT_EQ(p.window.y, at.y);
      UniqueRgn region = ComputeCrosshairRegion({at.x, at.y, cover.right - cover.left, cover.bottom - cover.top, 1});
      ASSERT_TRUE(region);
      // Where the region shows on the screen, around the pointer.
      ::OffsetRgn(region.get(), cover.left, cover.top);
      const auto shown = [&](int dx, int dy) { return ::PtInRegion(region.get(), p.pointer.x + dx, p.pointer.y + dy) != 0; };
      const auto onScreen = [&](int dx, int dy) {
        const int x = p.pointer.x + dx, y = p.pointer.y + dy;
        return x >= cover.left && x < cover.right && y >= cover.top && y < cover.bottom;
      };
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_FALSE(shown(dx, dy)) << "the hole at " << dx << "," << dy;
      for (const POINT d : {POINT{0, -2}, POINT{0, 2}, POINT{-2, 0}, POINT{2, 0}})
        if (onScreen(d.x, d.y)) {
          EXPECT_TRUE(shown(d.x, d.y)) << "the line at " << d.x << "," << d.y;
        }
      EXPECT_FALSE(shown(1, 5));
      EXPECT_FALSE(shown(5, 1));
      EXPECT_FALSE(shown(-1, -5));
      EXPECT_FALSE(shown(-5, -1));
      // Far along each line, to the overlay's edges, on the other monitor too; one pixel wide there.
      const int toTop = cover.top - p.pointer.y, toBottom = cover.bottom - 1 - p.pointer.y;
      const int toLeft = cover.left - p.pointer.x, toRight = cover.right - 1 - p.pointer.x;
      if (toTop < -1) {
        EXPECT_TRUE(shown(0, toTop));
        EXPECT_FALSE(shown(1, toTop));
        EXPECT_FALSE(shown(-1, toTop));
      }
      if (toBottom > 1) {
        EXPECT_TRUE(shown(0, toBottom));
      }
      if (toLeft < -1) {
        EXPECT_TRUE(shown(toLeft, 0));
        EXPECT_FALSE(shown(toLeft, 1));
        EXPECT_FALSE(shown(toLeft, -1));
      }
      if (toRight > 1) {
        EXPECT_TRUE(shown(toRight, 0));
      }
      EXPECT_FALSE(shown(0, toTop - 1)) << "nothing beyond the overlay";
      EXPECT_FALSE(shown(toLeft - 1, 0)) << "nothing beyond the overlay";
    }
  }
  EXPECT_EQ(0, CoveringRect({}).right);
}

// ---------------------------------------------------------------------------------------------
// The real forms.

class ScaledOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<TApplication>();
    Application->Initialize();
    dialog_ = TForm::Make<TForm2>();
  }
  void TearDown() override {
    dialog_.reset();
    app_.reset();
  }
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TForm2> dialog_;
};

// The dialog described at 96 DPI, built as it is at 144: the same layout, half as large again.
TEST_F(ScaledOptions, At144DpiEverySizeOfTheDescriptionIsHalfAsLargeAgain) {
  ASSERT_EQ(kDesignDpi, SystemDpi()) << "this test scales from 96 DPI itself";
  dialog_->ChangeScale(144, 96);
  HWND wnd = dialog_->Handle();
  RECT client;
  ::GetClientRect(wnd, &client);
  EXPECT_EQ(177, client.right);
  EXPECT_EQ(318, client.bottom);

  const auto bounds = [](TControl* c) { return RECT{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()}; };
  // Panels stacked from the top: 180 and 60 high, the third takes the rest.
  EXPECT_EQ(180, dialog_->pnl1->Height());
  EXPECT_EQ(60, dialog_->pnl2->Height());
  EXPECT_EQ(177, dialog_->pnl1->Width());
  EXPECT_EQ(318 - 240, dialog_->pnl3->Height());
  EXPECT_EQ(87, dialog_->pnl4->Width());
  // The list: 150 high at the bottom of its panel, inside margins of 5 (4.5 rounded).
  const RECT list = bounds(dialog_->lst1);
  EXPECT_EQ(150, list.bottom - list.top);
  EXPECT_EQ(1 + 5, list.left);
  EXPECT_EQ(180 - 1 - 5, list.bottom);
  EXPECT_EQ(177 - 1 - 5, list.right);
  EXPECT_EQ(20, dialog_->lbl1->Height());
  EXPECT_EQ(32, dialog_->cbb1->Height());
  // The font grew with the rest.
  LOGFONTW lf{};
  ASSERT_NE(0, ::GetObjectW(dialog_->FontHandle(), sizeof lf, &lf));
  EXPECT_EQ(-17, lf.lfHeight);
}

class OverlayScreens : public StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    if (HasFatalFailure()) return;
    Form1->tmr1->SetEnabled(false);
    ::SetCursorPos(300, 200);
    Tick();
    Pump(50);
  }
};

TEST_F(OverlayScreens, WithOneMonitorTheOverlayIsMaximizedAtTheOrigin) {
  ASSERT_EQ(1, ::GetSystemMetrics(SM_CMONITORS));
  EXPECT_TRUE(::IsZoomed(Wnd()));
  const RECT r = WindowRect(Wnd());
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), r.right);
  EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), r.bottom);
}

// The tick reads where the window is: placed as it is across two monitors, the lines still go
// through the pointer.
TEST_F(OverlayScreens, TheTickMapsThePointerIntoTheWindow) {
  for (const RECT w : {RECT{-1280, 0, 1280, 800}, RECT{0, -800, 1280, 800}}) {
    SCOPED_TRACE(testing::Message() << "window at " << w.left << "," << w.top);
    ::SetWindowPos(Wnd(), nullptr, w.left, w.top, w.right - w.left, w.bottom - w.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetCursorPos(300, 200);
    Tick();
    const UniqueRgn rgn = WindowRegion(Wnd());
    ASSERT_TRUE(rgn);
    const int x = 300 - w.left, y = 200 - w.top;
    EXPECT_TRUE(::PtInRegion(rgn.get(), x, 10));
    EXPECT_TRUE(::PtInRegion(rgn.get(), 10, y));
    EXPECT_FALSE(::PtInRegion(rgn.get(), x, y));
    EXPECT_FALSE(::PtInRegion(rgn.get(), x + 1, 10));
    // Not where screen coordinates taken as window coordinates would put the lines.
    if (w.left != 0) {
      EXPECT_FALSE(::PtInRegion(rgn.get(), 300, 10));
    }
    if (w.top != 0) {
      EXPECT_FALSE(::PtInRegion(rgn.get(), 10, 200));
    }
  }
}
