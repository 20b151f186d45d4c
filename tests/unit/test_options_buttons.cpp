// The Options dialog's buttons and panels: the default look, their glyphs and captions, the
// bevels, and what a click on a button does to its form.
#include <gtest/gtest.h>

#include "options_fixture.h"

namespace {
BOOL CALLBACK CollectDefaultLooking(HWND w, LPARAM found) {
  wchar_t cls[16] = {};
  ::GetClassNameW(w, cls, 16);
  if (!_wcsicmp(cls, L"Button") && (::GetWindowLongPtrW(w, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
  return TRUE;
}
// The push buttons of a dialog, at any depth, that have the default look.
std::vector<HWND> DefaultLooking(HWND dialog) {
  std::vector<HWND> found;
  ::EnumChildWindows(dialog, CollectDefaultLooking, reinterpret_cast<LPARAM>(&found));
  return found;
}
}  // namespace

TEST_F(OptionsDialog, OneButtonLooksLikeTheDefaultTheFocusedOneOrTheOneMadeSo) {
  // The dialog manager is told the default button: it would not find ours, inside panels, by itself.
  struct Case {
    const char* made;
    bool cancelIsDefault;
  };
  for (const Case& c : {Case{"OK, as described", false}, Case{"Cancel made the default", true}}) {
    SCOPED_TRACE(c.made);
    std::unique_ptr<TForm2> dialog = TForm::Make<TForm2>();
    if (c.cancelIsDefault) {
      dialog->btn1->SetDefault(false);
      dialog->btn2->SetDefault(true);
    }
    const TBitBtn* made = c.cancelIsDefault ? dialog->btn2 : dialog->btn1;
    struct Seen {
      HWND focus;
      LRESULT defId;
      std::vector<HWND> looksDefault;
    };
    std::vector<Seen> seen;
    const auto look = [&seen](TForm2* d) {
      seen.push_back({::GetFocus(), ::SendMessageW(d->Handle(), DM_GETDEFID, 0, 0), DefaultLooking(d->Handle())});
    };
    const auto lookThenTab = [&look](TForm2* d) {
      look(d);
      PostKeyToFocus(VK_TAB);
    };
    ModalScript script({lookThenTab, lookThenTab, lookThenTab, lookThenTab, [&look](TForm2* d) {
                          look(d);
                          PostKeyToFocus(VK_RETURN);
                        }});
    const TModalResult result = dialog->ShowModal();
    EXPECT_TRUE(script.Completed());

    // Tab goes list, drop-down, OK, Cancel and back to the list.
    const HWND list = dialog->lst1->Handle(), ok = dialog->btn1->Handle(), cancel = dialog->btn2->Handle();
    const HWND focus[] = {list, dialog->cbb1->Handle(), ok, cancel, list};
    ASSERT_EQ(5u, seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(focus[i], seen[i].focus);
      EXPECT_EQ(MAKELRESULT(::GetDlgCtrlID(made->WindowHandle()), DC_HASDEFID), seen[i].defId);
      const HWND shown = focus[i] == ok || focus[i] == cancel ? focus[i] : made->WindowHandle();
      EXPECT_EQ(std::vector<HWND>{shown}, seen[i].looksDefault);
    }
    EXPECT_EQ(made->ModalResult(), result) << "Enter in the list clicks the default button";
  }
}

TEST_F(OptionsDialog, PanelsShowARaisedBevel) {
  ShowDialog();
  const Capture shot(dialog_->pnl2->Handle(), Capture::Redraw::First);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(light, shot.At(0, 0));
  EXPECT_EQ(light, shot.At(60, 0));
  EXPECT_EQ(light, shot.At(0, 20));
  EXPECT_EQ(shadow, shot.At(117, 20));
  EXPECT_EQ(shadow, shot.At(60, 39));
  EXPECT_EQ(shadow, shot.At(117, 39));
  // Between the label and the drop-down, and at its sides: the button face.
  EXPECT_EQ(face, shot.At(1, 20));
  EXPECT_EQ(face, shot.At(2, 37));
  EXPECT_EQ(face, shot.At(116, 30));
}

TEST_F(OptionsDialog, ButtonsDrawTheirGlyphCentredAboveTheCaption) {
  ShowDialog();
  constexpr int kFaceSpot = 4;  // inside the edge, left of glyph and caption
  struct Case {
    TBitBtn* button;
    bool (*glyphColour)(COLORREF);
    bool (*otherColour)(COLORREF);
    bool pressed;  // held down: the button draws the image of that state, the full-colour glyph too
  };
  for (const Case& c : {Case{dialog_->btn1, Greenish, Reddish, false}, Case{dialog_->btn2, Reddish, Greenish, false},
                        Case{dialog_->btn1, Greenish, Reddish, true}, Case{dialog_->btn2, Reddish, Greenish, true}}) {
    SCOPED_TRACE(WideToUtf8(c.button->Caption()) + (c.pressed ? ", held down" : ", at rest"));
    ::SendMessageW(c.button->Handle(), BM_SETSTATE, c.pressed, 0);
    const Capture shot(c.button->Handle(), Capture::Redraw::First);
    ::SendMessageW(c.button->Handle(), BM_SETSTATE, FALSE, 0);
    const RECT all{0, 0, shot.Width(), shot.Height()};
    const RECT glyph = shot.Find(c.glyphColour, all);
    ASSERT_FALSE(IsEmpty(glyph));
    EXPECT_TRUE(IsEmpty(shot.Find(c.otherColour, all)));
    EXPECT_LE(glyph.right - glyph.left, 18);
    EXPECT_LE(glyph.bottom - glyph.top, 18);
    EXPECT_GE(glyph.right - glyph.left, 10);
    // Centred across the button.
    EXPECT_NEAR(shot.Width(), glyph.left + glyph.right, 2);

    // The caption's ink: below the glyph's 18-pixel cell and the 4-pixel gap, centred too.
    const RECT below{2, glyph.bottom, shot.Width() - 2, shot.Height() - 2};
    // Held down, the visual style writes it light on a dark face: the ink is what stands out of the face.
    const COLORREF face = shot.At(kFaceSpot, shot.Height() / 2);
    const auto ink = [&c, face](COLORREF p) {
      if (!c.pressed) return Dark(p);
      return std::abs(GetRValue(p) - GetRValue(face)) + std::abs(GetGValue(p) - GetGValue(face)) +
                 std::abs(GetBValue(p) - GetBValue(face)) > 300;
    };
    const RECT caption = shot.Find(ink, below);
    ASSERT_FALSE(IsEmpty(caption));
    EXPECT_NEAR(shot.Width(), caption.left + caption.right, 2);
    EXPECT_GE(caption.top, glyph.bottom + 4);
    EXPECT_LE(caption.top, glyph.top + 18 + 4 + 4);
    // Glyph, gap and caption together sit in the middle of the button, give or take the text cell.
    EXPECT_NEAR(shot.Height(), glyph.top + caption.bottom, 6);
  }
}

TEST_F(OptionsDialog, ADisabledButtonShowsItsGreyedGlyph) {
  ::EnableWindow(dialog_->btn1->Handle(), FALSE);
  ShowDialog();
  EXPECT_FALSE(::IsWindowEnabled(dialog_->btn1->Handle()));
  const Capture shot(dialog_->btn1->Handle(), Capture::Redraw::First);
  const RECT all{0, 0, shot.Width(), shot.Height()};
  EXPECT_TRUE(IsEmpty(shot.Find(Greenish, all)));
  const RECT grey = shot.Find([](COLORREF c) { return c == RGB(128, 128, 128); }, RECT{2, 2, shot.Width() - 2, 24});
  ASSERT_FALSE(IsEmpty(grey));
  EXPECT_NEAR(shot.Width(), grey.left + grey.right, 3);
}

namespace {

// The pixels of a loaded glyph strip, top row first (0xAARRGGBB), and its image size.
struct GlyphStrip {
  int size = 0;
  std::vector<DWORD> pixels;
  DWORD At(int image, int x, int y) const { return pixels[static_cast<size_t>(y * 2 * size + image * size + x)]; }
};

GlyphStrip ReadGlyphStrip(TBitBtnKind kind, int cell) {
  GlyphStrip out;
  const UniqueBitmap strip = TBitBtn::LoadGlyphStrip(kind, cell);
  BITMAP bm{};
  if (!strip || !::GetObjectW(strip.get(), sizeof bm, &bm) || bm.bmBitsPixel != 32 || bm.bmWidth != 2 * bm.bmHeight)
    return out;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels(static_cast<size_t>(bm.bmWidth * bm.bmHeight));
  const WindowDC screen(nullptr);
  if (::GetDIBits(screen.get(), strip.get(), 0, static_cast<UINT>(bm.bmHeight), pixels.data(), &bi, DIB_RGB_COLORS) !=
      bm.bmHeight)
    return out;
  out.size = bm.bmHeight;
  out.pixels = std::move(pixels);
  return out;
}

}  // namespace

TEST_F(OptionsDialog, GlyphImagesAreACheckAndACrossWithGreyedTwins) {
  struct Case {
    TBitBtnKind kind;
    bool (*colour)(COLORREF);
  };
  // The 96-DPI cell and the 144-DPI one each have an image drawn for them.
  for (const int cell : {18, 27}) {
    for (const Case& c : {Case{TBitBtnKind::bkOK, Greenish}, Case{TBitBtnKind::bkCancel, Reddish}}) {
      SCOPED_TRACE(testing::Message() << "cell " << cell << (c.kind == TBitBtnKind::bkOK ? " OK" : " Cancel"));
      const GlyphStrip strip = ReadGlyphStrip(c.kind, cell);
      ASSERT_EQ(cell, strip.size);
      int opaque = 0, greyedOpaque = 0, highlights = 0, strayHighlights = 0;
      for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
          for (int image : {0, 1}) {
            // Premultiplied, as AlphaBlend takes it: no channel above the alpha.
            const DWORD p = strip.At(image, x, y);
            const DWORD alpha = p >> 24;
            ASSERT_LE((p >> 16) & 0xFF, alpha) << image << ": " << x << "," << y;
            ASSERT_LE((p >> 8) & 0xFF, alpha) << image << ": " << x << "," << y;
            ASSERT_LE(p & 0xFF, alpha) << image << ": " << x << "," << y;
          }
          const DWORD p = strip.At(0, x, y), q = strip.At(1, x, y);
          if ((p >> 24) == 255) {
            ++opaque;
            EXPECT_TRUE(c.colour(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF))) << x << "," << y;
          }
          if (q >> 24) {
            ++greyedOpaque;
            EXPECT_EQ((q >> 16) & 0xFF, (q >> 8) & 0xFF);
            EXPECT_EQ((q >> 8) & 0xFF, q & 0xFF);
          }
          // The twin's highlight lies one pixel down and right of the shape.
          if (q == 0xFFFFFFFF) {
            ++highlights;
            if (x == 0 || y == 0 || (strip.At(0, x - 1, y - 1) >> 24) < 128) ++strayHighlights;
          }
        }
      }
      EXPECT_GT(opaque, 30 * cell * cell / (18 * 18));
      EXPECT_GT(greyedOpaque, opaque);  // the shape plus its highlight
      EXPECT_GT(highlights, 0);
      EXPECT_EQ(0, strayHighlights);
      // Corners are see-through.
      EXPECT_EQ(0u, strip.At(0, 0, 0) >> 24);
      EXPECT_EQ(0u, strip.At(0, cell - 1, 0) >> 24);
      EXPECT_EQ(0u, strip.At(1, cell - 1, cell - 1) >> 24);
    }
    // A cross is symmetric left to right, a check mark is not.
    const auto mirrored = [cell](const GlyphStrip& s) {
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
          if ((s.At(0, x, y) >> 24 > 127) != (s.At(0, cell - 1 - x, y) >> 24 > 127)) return false;
      return true;
    };
    EXPECT_TRUE(mirrored(ReadGlyphStrip(TBitBtnKind::bkCancel, cell)));
    EXPECT_FALSE(mirrored(ReadGlyphStrip(TBitBtnKind::bkOK, cell)));
  }
  // A cell with no image of its own gets the largest that fits; one below 96 DPI the smallest.
  for (const auto& [cell, size] : {std::pair{32, 27}, std::pair{23, 23}, std::pair{40, 36}, std::pair{14, 18}}) {
    EXPECT_EQ(size, ReadGlyphStrip(TBitBtnKind::bkOK, cell).size) << "cell " << cell;
    EXPECT_EQ(size, ReadGlyphStrip(TBitBtnKind::bkCancel, cell).size) << "cell " << cell;
  }
  EXPECT_FALSE(TBitBtn::LoadGlyphStrip(TBitBtnKind::bkCustom));
}

TEST_F(OptionsDialog, AButtonNeverDrawsFromAFreedImageList) {
  HWND ok = dialog_->btn1->Handle();
  const auto drawnFrom = [ok] {
    BUTTON_IMAGELIST list{};
    ::SendMessageW(ok, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
    return list.himl;
  };
  HIMAGELIST first = drawnFrom();
  ASSERT_NE(nullptr, first);
  // A new list replaces the old one, which the button no longer holds.
  dialog_->btn1->SetKind(TBitBtnKind::bkOK);
  HIMAGELIST fresh = drawnFrom();
  ASSERT_NE(nullptr, fresh);
  EXPECT_NE(first, fresh);
  EXPECT_EQ(6, ::ImageList_GetImageCount(fresh));
  // A button without a glyph has no list to draw from, rather than the freed one.
  dialog_->btn1->SetKind(TBitBtnKind::bkCustom);
  EXPECT_EQ(nullptr, drawnFrom());
}

TEST_F(OptionsDialog, AButtonClickSetsTheModalResultOfItsForm) {
  ShowDialog();
  dialog_->SetModalResult(mrNone);
  ::SendMessageW(dialog_->btn2->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(mrCancel, dialog_->ModalResult());
  ::SendMessageW(dialog_->btn1->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(mrOk, dialog_->ModalResult());
}
