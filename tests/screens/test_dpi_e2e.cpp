// Trevelyx in a Wine desktop of another DPI (run through scripts/screens-env.sh dpi): the Options
// dialog and the notice look as they do at 96 DPI, only larger; the crosshair stays in device
// pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "colours.h"
#include "harness.h"
#include "notice_util.h"
#include "screens_util.h"

using namespace e2e;

namespace {

// The sizes the forms are described with, at 96 DPI.
constexpr SIZE kOptionsClient{118, 212};
constexpr SIZE kNotice{329, 76};
constexpr int kRowHeight = 16;
constexpr int kGlyphSize = 18;
constexpr POINT kRest{400, 250};  // where the pointer waits, away from every window of ours

int Dpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

int Scaled(int px) { return ::MulDiv(px, Dpi(), 96); }

RECT ClientOnScreen(HWND wnd) {
  RECT r{};
  ::GetClientRect(wnd, &r);
  ::MapWindowPoints(wnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The smallest rectangle holding every pixel of `r` that passes `test`; empty when none does.
template <typename Test>
RECT Extent(const Shot& shot, const RECT& r, Test test) {
  RECT found{r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (test(shot.At(x, y))) {
        found.left = std::min<LONG>(found.left, x);
        found.top = std::min<LONG>(found.top, y);
        found.right = std::max<LONG>(found.right, x + 1);
        found.bottom = std::max<LONG>(found.bottom, y + 1);
      }
  return found.right > found.left ? found : RECT{};
}

class AtAnotherDpi : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(96, Dpi()) << "meant for a prefix of another DPI: scripts/screens-env.sh dpi <dpi>";
    MovePointer(kRest.x, kRest.y);
    app_ = std::make_unique<Process>(TrevelyxPath());
    ASSERT_TRUE(app_->WaitUntilReady()) << "Trevelyx did not start up";
  }
  void TearDown() override {
    if (HWND left = FindWindowOf(Pid(), [](HWND w) { return ::IsWindowVisible(w) && TextOf(w) == L"Options"; }))
      ::PostMessageW(left, WM_CLOSE, 0, 0);
    app_.reset();  // ended as "Exit" ends it
  }
  DWORD Pid() const { return app_->Id(); }

  std::unique_ptr<Process> app_;
};

}  // namespace

TEST_F(AtAnotherDpi, TheNoticeIsTheSameNoticeOnlyLarger) {
  HWND notice = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    notice = FindNotice(Pid());
    return notice && ::IsWindowVisible(notice) && Opacity(notice) == 255;
  }, 5000)) << "no notice fully shown";
  const RECT r = WindowRect(notice);
  const Shot shot = Shot::Take();
  shot.Save(L"dpi-notice");
  std::printf("notice at %d DPI: %ld x %ld\n", Dpi(), r.right - r.left, r.bottom - r.top);

  EXPECT_NEAR(Scaled(kNotice.cx), r.right - r.left, 1);
  EXPECT_NEAR(Scaled(kNotice.cy), r.bottom - r.top, 1);
  // Exactly in the corner of the work area, above the taskbar.
  const RECT work = WorkArea();
  EXPECT_EQ(work.right, r.right);
  EXPECT_EQ(work.bottom, r.bottom);

  // The icon at its scaled place and size: its blue vertical line (the icon's column 18 of 48)
  // runs from near the image's top to near its bottom.
  const int imageLeft = r.left + Scaled(8), imageTop = r.top + Scaled(13), imageSize = Scaled(48);
  const RECT lines = Extent(shot, RECT{imageLeft, imageTop, imageLeft + imageSize, imageTop + imageSize},
                            [](COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60; });
  EXPECT_GT(lines.bottom - lines.top, imageSize * 8 / 10) << "the icon is not drawn at its scaled size";
  // The close button, the system's own, drawn at the scaled size: what differs from the body (each
  // row held against a free spot of the same row) fills the scaled square.
  const RECT button{r.left + Scaled(312), r.top + Scaled(10), r.left + Scaled(327), r.top + Scaled(25)};
  const int freeSpot = r.left + Scaled(280);
  RECT drawn{button.right, button.bottom, button.left, button.top};
  for (int y = button.top; y < button.bottom; ++y)
    for (int x = button.left; x < button.right; ++x)
      if (shot.At(x, y) != shot.At(freeSpot, y)) {
        drawn.left = std::min<LONG>(drawn.left, x);
        drawn.top = std::min<LONG>(drawn.top, y);
        drawn.right = std::max<LONG>(drawn.right, x + 1);
        drawn.bottom = std::max<LONG>(drawn.bottom, y + 1);
      }
  EXPECT_GE(drawn.right - drawn.left, Scaled(15) - 2) << "the close button is not drawn at its scaled size";
  EXPECT_GE(drawn.bottom - drawn.top, Scaled(15) - 2);
  // The message's third line is there, not cut off by the window's edge: dark text in the lowest
  // third of the body, above the frame.
  const RECT text = Extent(shot, RECT{r.left + Scaled(69), r.top + Scaled(13), r.left + Scaled(296), r.bottom - 1},
                           [](COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 90; });
  EXPECT_GT(text.bottom, r.top + Scaled(55));
  EXPECT_LT(text.bottom, r.bottom - 1);
}

TEST_F(AtAnotherDpi, TheOptionsDialogIsTheSameDialogOnlyLarger) {
  ASSERT_NE(nullptr, OpenTrayMenu()) << "the tray menu did not open";
  ChooseMenuItem(1);  // "Options..."
  HWND dialog = WaitForWindow(Pid(), L"Options", 3000);
  ASSERT_NE(nullptr, dialog) << "no Options dialog from the tray menu";
  HWND list = FindWindowExW(dialog, nullptr, nullptr, nullptr);
  HWND ok = nullptr;
  for (HWND c : ChildrenOf(dialog)) {
    if (ClassOf(c) == L"ListBox") list = c;
    if (ClassOf(c) == L"Button" && ControlText(c) == L"OK") ok = c;
  }
  ASSERT_EQ(L"ListBox", ClassOf(list));
  ASSERT_NE(nullptr, ok);
  const Shot shot = DrawnShot(dialog, ok);
  shot.Save(L"dpi-options");

  RECT client{};
  ::GetClientRect(dialog, &client);
  std::printf("Options client at %d DPI: %ld x %ld\n", Dpi(), client.right, client.bottom);
  EXPECT_NEAR(Scaled(kOptionsClient.cx), client.right, 1);
  EXPECT_NEAR(Scaled(kOptionsClient.cy), client.bottom, 1);
  // On the work area, not across its edge.
  const RECT r = WindowRect(dialog), work = WorkArea();
  EXPECT_GE(r.left, work.left);
  EXPECT_GE(r.top, work.top);
  EXPECT_LE(r.right, work.right);
  EXPECT_LE(r.bottom, work.bottom);

  // Six rows still show, each with its swatch: row n's swatch is the n-th colour.
  const int row = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(Scaled(kRowHeight), row);
  const RECT rows = ClientOnScreen(list);
  ASSERT_GT(row, 0);
  EXPECT_EQ(6, (rows.bottom - rows.top) / row);
  const int top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  // The list's fixed colours, rows 0 to 19; the rows after them are system colours.
  constexpr COLORREF kFixed[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                                 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                                 0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
  for (int i = 0; i < 6; ++i) {
    if (top + i >= static_cast<int>(sizeof kFixed / sizeof kFixed[0])) continue;
    const COLORREF want = kFixed[top + i];
    const int y = rows.top + i * row + row / 2;
    EXPECT_EQ(want, shot.At(rows.left + Scaled(10), y)) << "row " << top + i;
  }
  // The check mark drawn for the scaled glyph, not the 96-DPI one.
  const RECT check = Extent(shot, ClientOnScreen(ok), StrongGreen);
  std::printf("OK glyph's check mark at %d DPI: %ld x %ld\n", Dpi(), check.right - check.left,
              check.bottom - check.top);
  EXPECT_GT(check.right - check.left, kGlyphSize * 3 / 4 * Dpi() / 96 - 2);
  EXPECT_LE(check.right - check.left, Scaled(kGlyphSize));
}

TEST_F(AtAnotherDpi, AOnePixelCrosshairIsOneDevicePixelWide) {
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  for (const POINT p : {POINT{401, 251}, POINT{700, 123}}) {
    MovePointer(p.x, p.y);
    Shot shot;
    const std::wstring faults = screens::WaitForCrosshair(p, RECT{0, 0, screen.right, 500}, &shot);
    if (!faults.empty()) shot.Save(L"dpi-crosshair-fault");
    EXPECT_EQ(L"", faults) << Narrow(faults);
  }
}
