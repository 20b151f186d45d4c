// Other screens than one 96-DPI monitor: sizes scaled by the DPI, the pointer mapped into an
// overlay that does not start at the screen origin, and the overlay fitted again when the display
// changes.
#include <gtest/gtest.h>

#include <memory>

#include "crosshair.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "kit/dpi.h"
#include "pump.h"
#include "screen.h"
#include "started.h"

namespace {

}  // namespace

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

// The overlay spans the virtual screen when there are several monitors; its top-left is then left
// of or above the primary monitor's. Whatever the origin, the lines on the screen cross at the
// pointer, with the hole around it.
TEST(ScreenToWindow, TheLinesCrossAtThePointerWhereverTheWindowStarts) {
  struct Case {
    POINT origin;
    SIZE size;
    POINT pointer;  // screen coordinates
  };
  const Case cases[] = {
      {{0, 0}, {1280, 800}, {300, 200}},       {{0, 0}, {2560, 800}, {1900, 600}},
      {{-1280, 0}, {2560, 800}, {300, 200}},   {{-1280, 0}, {2560, 800}, {-980, 500}},
      {{-1280, 0}, {2560, 800}, {-1280, 0}},   {{0, -800}, {1280, 1600}, {640, -700}},
      {{0, -800}, {1280, 1600}, {100, 790}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin.x << "," << c.origin.y << " pointer " << c.pointer.x
                                    << "," << c.pointer.y);
    const POINT at = ScreenToWindow(c.pointer, c.origin);
    UniqueRgn region = ComputeCrosshairRegion({at.x, at.y, c.size.cx, c.size.cy, 1});
    ASSERT_TRUE(region);
    // Where the region shows on the screen.
    ::OffsetRgn(region.get(), c.origin.x, c.origin.y);
    const auto shown = [&](int dx, int dy) { return ::PtInRegion(region.get(), c.pointer.x + dx, c.pointer.y + dy) != 0; };
    for (int d = -1; d <= 1; ++d) {
      EXPECT_FALSE(shown(d, -1));
      EXPECT_FALSE(shown(d, 0));
      EXPECT_FALSE(shown(d, 1));
    }
    EXPECT_TRUE(shown(0, 2));
    EXPECT_TRUE(shown(2, 0));
    EXPECT_FALSE(shown(1, 5));
    EXPECT_FALSE(shown(5, 1));
    // Far along each line, on the other monitor too.
    if (c.pointer.y - c.origin.y > 2) {
      EXPECT_TRUE(shown(0, -(c.pointer.y - c.origin.y)));
    }
    if (c.pointer.x - c.origin.x > 2) {
      EXPECT_TRUE(shown(-(c.pointer.x - c.origin.x), 0));
    }
    EXPECT_TRUE(shown(0, c.origin.y + c.size.cy - c.pointer.y - 1));
    EXPECT_TRUE(shown(c.origin.x + c.size.cx - c.pointer.x - 1, 0));
  }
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

class OverlayScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = StartApplication();
    ASSERT_NE(nullptr, Form1);
    Form1->tmr1->SetEnabled(false);
    ::SetCursorPos(300, 200);
    Tick();
    Pump(50);
  }
  void TearDown() override {
    app_.reset();
    Form1 = nullptr;
  }
  HWND Wnd() const { return Form1->Handle(); }
  void Tick() { Form1->tmr1Timer(Form1->tmr1); }
  std::unique_ptr<TApplication> app_;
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

TEST_F(OverlayScreens, ADisplayChangeFitsTheOverlayAgain) {
  ::SetWindowPos(Wnd(), nullptr, 100, 50, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(100, WindowRect(Wnd()).left);
  ::SendMessageW(Wnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  const RECT r = WindowRect(Wnd());
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), r.right);
  EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), r.bottom);
  // And the tick draws across the whole of it again.
  ::SetCursorPos(1000, 700);
  Tick();
  const UniqueRgn rgn = WindowRegion(Wnd());
  ASSERT_TRUE(rgn);
  EXPECT_TRUE(::PtInRegion(rgn.get(), 1000, 10));
  EXPECT_TRUE(::PtInRegion(rgn.get(), 10, 700));
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), Form1->Width());
}
