// The Options dialog's colour list: the colours it holds, selecting by value, and each row drawn
// (swatch and name).
#include <gtest/gtest.h>

#include "options_fixture.h"

TEST_F(OptionsDialog, TheListWindowHoldsEachColourInARowSixteenPixelsHigh) {
  HWND list = dialog_->lst1->Handle();
  ASSERT_EQ(50, ::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < kExpectedCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kExpectedColors[i].name, ListText(list, i));
    EXPECT_EQ(kExpectedColors[i].name, dialog_->lst1->ColorNames(i));
    EXPECT_EQ(kExpectedColors[i].value, dialog_->lst1->Colors(i));
  }
  EXPECT_EQ(16, ::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const LONG_PTR style = ::GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_TRUE(style & LBS_OWNERDRAWFIXED);
  EXPECT_FALSE(style & LBS_SORT);
  EXPECT_FALSE(style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}

TEST_F(OptionsDialog, SelectingByValueTakesTheExactValueOrNothing) {
  struct Case {
    TColor value;
    int row;  // -1: no row
  };
  const Case cases[] = {
      {0x00FF0000, 12},  // clBlue
      {0x00000000, 0},   // clBlack, not clScrollBar
      {0xFF000000, 44},  // clScrollBar, not clBlack
      {0x000000FF, 9},   // clRed
      {0xFF00000F, 24},  // clBtnFace
      {0xFF000008, 49},  // the last row
      {0x01FF0000, -1},  // blue with a stray high byte
      {0x00FF0001, -1},  // almost blue
      {0xFF00001F, -1},  // a system colour the list does not hold
      {0x1FFFFFFF, -1},  // clNone
  };
  const auto check = [&](bool withWindow) {
    SCOPED_TRACE(withWindow ? "with its window" : "before its window exists");
    if (withWindow) dialog_->lst1->HandleNeeded();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      dialog_->lst1->SetSelected(0x00FFFFFF);  // something else first: a miss must clear it
      ASSERT_EQ(15, dialog_->lst1->ItemIndex());
      dialog_->lst1->SetSelected(c.value);
      EXPECT_EQ(c.row, dialog_->lst1->ItemIndex());
      EXPECT_EQ(c.row < 0 ? 0xFF000000u : c.value, dialog_->lst1->Selected());
      if (withWindow) {
        EXPECT_EQ(c.row, ::SendMessageW(dialog_->lst1->Handle(), LB_GETCURSEL, 0, 0));
      }
    }
  };
  check(false);
  // The selection made before the window exists is the one the window shows.
  dialog_->lst1->SetSelected(clBlue);
  check(true);
  // A row the user picks is what Selected reads.
  ::SendMessageW(dialog_->lst1->Handle(), LB_SETCURSEL, 33, 0);
  EXPECT_EQ(0xFF00000Eu, dialog_->lst1->Selected());
}

TEST_F(OptionsDialog, TheSelectionMadeBeforeTheWindowIsShownByIt) {
  dialog_->lst1->SetSelected(clBlue);
  dialog_->cbb1->SetItemIndex(6);
  HWND list = dialog_->lst1->Handle();
  EXPECT_EQ(12, ::SendMessageW(list, LB_GETCURSEL, 0, 0));
  EXPECT_EQ(6, ::SendMessageW(dialog_->cbb1->Handle(), CB_GETCURSEL, 0, 0));
  EXPECT_EQ(L"7", TextOf(dialog_->cbb1->Handle()));
}

TEST_F(OptionsDialog, RowsShowASwatchAndTheName) {
  dialog_->lst1->SetSelected(clRed);
  ShowDialog();
  HWND list = dialog_->lst1->Handle();
  const Capture shot(list, Capture::Redraw::First);
  RECT client;
  ::GetClientRect(list, &client);
  POINT origin{0, 0};
  ::ClientToScreen(list, &origin);
  RECT wr;
  ::GetWindowRect(list, &wr);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;  // the client area inside the capture

  const int top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  const int visible = (client.bottom - client.top) / 16;
  EXPECT_EQ(6, visible);
  int checked = 0;
  for (int row = top; row < top + visible; ++row) {
    SCOPED_TRACE(row);
    const int y = oy + (row - top) * 16;
    const bool selected = row == 9;  // and with the focus: a dotted frame round the row
    const COLORREF background = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    if (selected) {
      const COLORREF dotted = background ^ 0x00FFFFFF;
      EXPECT_TRUE(shot.At(ox + 0, y + 8) == dotted || shot.At(ox + 0, y + 9) == dotted);
      EXPECT_TRUE(shot.At(ox + 8, y + 15) == dotted || shot.At(ox + 9, y + 15) == dotted);
    } else {
      EXPECT_EQ(background, shot.At(ox + 0, y + 8)) << "left of the swatch";
      EXPECT_EQ(background, shot.At(ox + 8, y + 15)) << "below the swatch";
    }
    // Swatch: 19 x 14 from (1, 1) of the row, framed in black, filled with the colour.
    EXPECT_EQ(RGB(0, 0, 0), shot.At(ox + 1, y + 1));
    EXPECT_EQ(RGB(0, 0, 0), shot.At(ox + 19, y + 14));
    EXPECT_EQ(ColorToRGB(kExpectedColors[row].value), shot.At(ox + 10, y + 8));
    EXPECT_EQ(ColorToRGB(kExpectedColors[row].value), shot.At(ox + 2, y + 2));
    EXPECT_EQ(ColorToRGB(kExpectedColors[row].value), shot.At(ox + 18, y + 13));
    EXPECT_EQ(background, shot.At(ox + 20, y + 8)) << "right of the swatch";
    // The name follows, in the text colour of the row.
    const COLORREF ink = ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const RECT name = shot.Find([&](COLORREF c) { return c == ink; }, RECT{ox + 21, y, ox + client.right, y + 16});
    EXPECT_FALSE(IsEmpty(name));
    EXPECT_GE(name.left, ox + 22);
    ++checked;
  }
  EXPECT_EQ(6, checked);
}

TEST_F(OptionsDialog, TheNamesAreWrittenAsTheSystemWritesThemInTheDialogsFont) {
  // Each row's name, written again by this test with the system's DrawText in Tahoma 8 points,
  // centred in the row 3 pixels right of the swatch, in the row's colours: the same pixels. The
  // selected row is written in the highlight colours, once with the focus in the list and once away.
  dialog_->lst1->SetSelected(clRed);
  ShowDialog();
  HWND list = dialog_->lst1->Handle();
  const UniqueFont font(::CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
  RECT client;
  ::GetClientRect(list, &client);
  constexpr int kRow = 16, kTextLeft = 1 + 19 + 3;
  const int w = client.right - kTextLeft;
  const BITMAPINFO bi = TopDownBitmapInfo(w, kRow);
  const UniqueMemDC dc(::CreateCompatibleDC(nullptr));
  void* bits = nullptr;
  const UniqueBitmap dib(::CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(dc && dib && bits);
  const auto* px = static_cast<const DWORD*>(bits);
  for (const bool focused : {true, false}) {
    SCOPED_TRACE(focused ? "the focus in the list" : "the focus on the drop-down");
    MoveFocus(dialog_.get(), focused ? static_cast<TWinControl*>(dialog_->lst1) : dialog_->cbb1);
    Pump(50);
    const Capture shot(list, Capture::Redraw::First);
    POINT origin{0, 0};
    ::ClientToScreen(list, &origin);
    const RECT wr = WindowRect(list);
    const int ox = origin.x - wr.left, oy = origin.y - wr.top;
    const int top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    for (int row = top; row < top + client.bottom / kRow; ++row) {
      SCOPED_TRACE(row);
      const bool selected = row == 9;
      {
        const SelectObjectScope keep(dc.get(), dib.get());
        const SelectObjectScope withFont(dc.get(), font.get());
        RECT r{0, 0, w, kRow};
        ::FillRect(dc.get(), &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ::SetBkMode(dc.get(), TRANSPARENT);
        ::SetTextColor(dc.get(), ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::wstring name = ListText(list, row);
        ::DrawTextW(dc.get(), name.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        ::GdiFlush();
      }
      // Inside the dotted frame the focused row has round it.
      int differ = 0;
      for (int y = 1; y < kRow - 1; ++y)
        for (int x = 0; x < w - 1; ++x) {
          const DWORD p = px[y * w + x];
          differ += shot.At(ox + kTextLeft + x, oy + (row - top) * kRow + y) != RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
      EXPECT_EQ(0, differ) << "pixels of the name unlike the system's writing of it";
      // The dotted frame goes with the focus only.
      if (selected) {
        const COLORREF left = shot.At(ox, oy + (row - top) * kRow + 8), left2 = shot.At(ox, oy + (row - top) * kRow + 9);
        const COLORREF dotted = ::GetSysColor(COLOR_HIGHLIGHT) ^ 0x00FFFFFF;
        EXPECT_EQ(focused, left == dotted || left2 == dotted);
      }
    }
  }
}

TEST_F(OptionsDialog, SystemColourSwatchesFollowTheSystem) {
  HWND list = dialog_->lst1->Handle();
  ::SendMessageW(list, LB_SETTOPINDEX, 20, 0);
  ShowDialog();
  const Capture shot(list, Capture::Redraw::First);
  POINT origin{0, 0};
  ::ClientToScreen(list, &origin);
  RECT wr;
  ::GetWindowRect(list, &wr);
  const int top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  ASSERT_EQ(20, top);
  for (int row = 20; row < 26; ++row) {
    SCOPED_TRACE(row);
    const int element = static_cast<int>(kExpectedColors[row].value & 0xFF);
    EXPECT_EQ(::GetSysColor(element), shot.At(origin.x - wr.left + 10, origin.y - wr.top + (row - top) * 16 + 8));
  }
}
