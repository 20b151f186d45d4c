// The Options dialog's window: where it shows and how, its controls' windows, places, texts and
// kinds, all of them on the screen.
#include <gtest/gtest.h>

#include "options_fixture.h"

TEST_F(OptionsDialog, IsACentredTopmostToolWindowOfTheDesktop) {
  HWND wnd = dialog_->Handle();
  RECT client;
  ::GetClientRect(wnd, &client);
  EXPECT_EQ(118, client.right);
  EXPECT_EQ(212, client.bottom);

  RECT r;
  ::GetWindowRect(wnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // On the primary monitor's work area, so that it never straddles two monitors.
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.left + (work.right - work.left - w) / 2, r.left);
  EXPECT_EQ(work.top + (work.bottom - work.top - h) / 2, r.top);

  EXPECT_EQ(L"Options", TextOf(wnd));
  const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
  const LONG_PTR ex = ::GetWindowLongPtrW(wnd, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_EQ(static_cast<LONG_PTR>(WS_CAPTION), style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD));

  // Its parent is the desktop: no owner, not the application window.
  EXPECT_EQ(nullptr, ::GetWindow(wnd, GW_OWNER));
  EXPECT_EQ(::GetDesktopWindow(), ::GetAncestor(wnd, GA_PARENT));
  EXPECT_EQ(clBtnFace, dialog_->Color());
  EXPECT_EQ(TBorderStyle::bsToolWindow, dialog_->BorderStyle());
}

TEST_F(OptionsDialog, AskingANestedControlForItsWindowFirstMakesOneWindowPerControl) {
  HWND list = dialog_->lst1->Handle();  // before the dialog or its panel have windows
  HWND form = dialog_->Handle();
  const auto children = [](HWND parent) {
    std::vector<HWND> out;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
  };
  EXPECT_EQ((std::vector<HWND>{dialog_->pnl1->Handle(), dialog_->pnl2->Handle(), dialog_->pnl3->Handle()}),
            children(form));
  EXPECT_EQ((std::vector<HWND>{dialog_->lbl1->Handle(), list}), children(dialog_->pnl1->Handle()));
  EXPECT_EQ(50, ::SendMessageW(list, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(10, ::SendMessageW(dialog_->cbb1->Handle(), CB_GETCOUNT, 0, 0));
  ShowDialog();  // and it paints and settles
  EXPECT_FALSE(::GetUpdateRect(dialog_->pnl1->Handle(), nullptr, FALSE));
}

TEST_F(OptionsDialog, ControlsSitWhereTheLayoutPutsThem) {
  HWND form = dialog_->Handle();
  struct Expected {
    const char* name;
    TWinControl* control;
    HWND parent;
    RECT at;  // left, top, right, bottom in the parent's client area
  };
  const Expected expected[] = {
      {"pnl1", dialog_->pnl1, form, {0, 0, 118, 120}},
      {"lbl1", dialog_->lbl1, dialog_->pnl1->Handle(), {1, 1, 117, 14}},
      {"lst1", dialog_->lst1, dialog_->pnl1->Handle(), {4, 16, 114, 116}},
      {"pnl2", dialog_->pnl2, form, {0, 120, 118, 160}},
      {"lbl2", dialog_->lbl2, dialog_->pnl2->Handle(), {1, 1, 117, 14}},
      {"cbb1", dialog_->cbb1, dialog_->pnl2->Handle(), {4, 15, 114, 36}},
      {"pnl3", dialog_->pnl3, form, {0, 160, 118, 212}},
      {"pnl4", dialog_->pnl4, dialog_->pnl3->Handle(), {1, 1, 59, 51}},
      {"btn1", dialog_->btn1, dialog_->pnl4->Handle(), {4, 4, 54, 46}},
      {"btn2", dialog_->btn2, dialog_->pnl3->Handle(), {62, 4, 114, 48}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    HWND wnd = e.control->Handle();
    EXPECT_EQ(e.parent, ::GetParent(wnd));
    if (dynamic_cast<TPanel*>(e.control)) continue;  // panels show no text
    const RECT r = RectInParent(wnd);
    EXPECT_EQ(e.at.left, r.left);
    EXPECT_EQ(e.at.top, r.top);
    EXPECT_EQ(e.at.right, r.right);
    EXPECT_EQ(e.at.bottom, r.bottom);
    // Everything is in the dialog's font: Tahoma, 11 pixels.
    LOGFONTW lf{};
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0));
    ASSERT_NE(nullptr, font);
    ASSERT_NE(0, ::GetObjectW(font, sizeof lf, &lf));
    EXPECT_EQ(-11, lf.lfHeight);
    EXPECT_STREQ(L"Tahoma", lf.lfFaceName);
  }
}

TEST_F(OptionsDialog, ControlsCarryTheirTextsAndKinds) {
  EXPECT_EQ(L"Select color:", TextOf(dialog_->lbl1->Handle()));
  EXPECT_EQ(L"Select line thickness", TextOf(dialog_->lbl2->Handle()));

  HWND combo = dialog_->cbb1->Handle();
  EXPECT_EQ(static_cast<LONG_PTR>(CBS_DROPDOWNLIST), ::GetWindowLongPtrW(combo, GWL_STYLE) & 3);
  ASSERT_EQ(10, ::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::to_wstring(i + 1), ComboText(combo, i));
  EXPECT_EQ(0, ::SendMessageW(combo, CB_GETCURSEL, 0, 0));

  struct Button {
    TBitBtn* button;
    const wchar_t* caption;
    int id;  // what the dialog manager sends for Enter (IDOK, 1) and Esc (IDCANCEL, 2)
    bool isDefault;
  };
  for (const Button& b : {Button{dialog_->btn1, L"OK", 1, true}, Button{dialog_->btn2, L"Cancel", 2, false}}) {
    SCOPED_TRACE(WideToUtf8(b.caption));
    HWND wnd = b.button->Handle();
    EXPECT_EQ(b.caption, TextOf(wnd));
    EXPECT_EQ(b.id, ::GetDlgCtrlID(wnd));
    // The system's push button, the default one being OK while no button has the focus.
    EXPECT_EQ(static_cast<LONG_PTR>(b.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
              ::GetWindowLongPtrW(wnd, GWL_STYLE) & BS_TYPEMASK);
    // The caption right under the glyph, not in the middle of the space left: Wine places the
    // caption of a button with an image list the same either way, so only the style shows it here.
    EXPECT_EQ(static_cast<LONG_PTR>(BS_TOP), ::GetWindowLongPtrW(wnd, GWL_STYLE) & BS_VCENTER);
  }
  // The form is a dialog to the system, which answers for its default button: OK.
  EXPECT_EQ(MAKELRESULT(1, DC_HASDEFID), ::SendMessageW(dialog_->Handle(), DM_GETDEFID, 0, 0));

  // Panels pass Tab through to what they hold and are not stops themselves.
  for (TPanel* p : {dialog_->pnl1, dialog_->pnl2, dialog_->pnl3, dialog_->pnl4}) {
    EXPECT_TRUE(::GetWindowLongPtrW(p->Handle(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_FALSE(::GetWindowLongPtrW(p->Handle(), GWL_STYLE) & WS_TABSTOP);
  }
}

// Shown, the dialog shows every control it holds: each is visible and is what lies on the screen at
// its middle (labels let the pointer through to their panel, so only their visibility counts).
TEST_F(OptionsDialog, ShownEveryControlIsOnTheScreen) {
  ShowDialog();
  const struct {
    const char* name;
    TWinControl* control;
    bool takesThePointer;
  } controls[] = {{"lbl1", dialog_->lbl1, false}, {"lst1", dialog_->lst1, true}, {"lbl2", dialog_->lbl2, false},
                  {"cbb1", dialog_->cbb1, true},  {"btn1", dialog_->btn1, true}, {"btn2", dialog_->btn2, true}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    HWND wnd = c.control->Handle();
    EXPECT_TRUE(::IsWindowVisible(wnd));
    if (!c.takesThePointer) continue;
    RECT r{};
    ::GetWindowRect(wnd, &r);
    const HWND there = ::WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_TRUE(there == wnd || ::IsChild(wnd, there)) << "another window lies over its middle";
  }
}
