// The Options dialog for real: its controls and their drawing, its layout and window, the keys of
// its modal loop, and the handler that opens it with the crosshair suspended.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "pump.h"
#include "screen.h"
#include "started.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frmMain.h"
#include "frmOptions.h"
#include "kit/sysutils.h"

namespace {

// The colour the tests choose in the dialog (the program itself names only the colours it draws with).
constexpr TColor clRed = 0x000000FFu;

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND wnd) {
  RECT r;
  ::GetWindowRect(wnd, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(wnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::wstring TextOf(HWND wnd) {
  wchar_t text[256] = {};
  ::GetWindowTextW(wnd, text, 256);
  return text;
}

std::wstring ListText(HWND list, int index) {
  wchar_t text[256] = {};
  ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

std::wstring ComboText(HWND combo, int index) {
  wchar_t text[256] = {};
  ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}


bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Greenish(COLORREF c) { return GetGValue(c) > GetRValue(c) + 60 && GetGValue(c) > GetBValue(c) + 60; }
bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60; }
bool Dark(COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; }

BOOL CALLBACK FindShownOptions(HWND w, LPARAM lp) {
  if (::IsWindowVisible(w) && TextOf(w) == L"Options") {
    *reinterpret_cast<HWND*>(lp) = w;
    return FALSE;
  }
  return TRUE;
}

// The Options window this thread has on screen, and the dialog object behind it.
TForm2* ShownDialog() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindShownOptions, reinterpret_cast<LPARAM>(&found));
  return found ? dynamic_cast<TForm2*>(Window::FromHandle(found)) : nullptr;
}

BOOL CALLBACK FindAnyOptions(HWND w, LPARAM lp) {
  if (TextOf(w) != L"Options") return TRUE;
  *reinterpret_cast<HWND*>(lp) = w;
  return FALSE;
}

// The Options window of this thread, shown or not.
HWND OptionsWindow() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindAnyOptions, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool AnyOptionsWindow() { return OptionsWindow() != nullptr; }

void PostKey(HWND to, WORD vk) {
  const UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  ::PostMessageW(to, WM_KEYDOWN, vk, static_cast<LPARAM>(1 | (scan << 16)));
  ::PostMessageW(to, WM_KEYUP, vk, static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31)));
}
void PostKeyToFocus(WORD vk) { PostKey(::GetFocus(), vk); }
bool DroppedDown(TComboBox* box) { return ::SendMessageW(box->Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0; }
// Moves the focus the way the dialog manager does for Tab, which moves the default look with it.
void MoveFocus(TForm* dialog, TWinControl* to) {
  ::SendMessageW(dialog->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(to->Handle()), TRUE);
}
void PostAltF4(HWND to) {
  const UINT scan = ::MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC);
  ::PostMessageW(to, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1 | (scan << 16) | (1u << 29)));
}

// Steps run one per timer tick on this thread, that is from inside whatever modal loop is running
// by then. If the dialog is still open after the last step, it is closed so the test cannot hang.
class ModalScript {
 public:
  using Step = std::function<void(TForm2* dialog)>;

  explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, 60, &ModalScript::Tick);
  }
  ~ModalScript() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
    EXPECT_FALSE(forced_) << "the dialog did not close by itself";
  }
  bool Completed() const { return next_ == steps_.size(); }
  bool ForcedClose() const { return forced_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalScript* self = current_;
    if (!self) return;
    TForm2* dialog = ShownDialog();
    if (self->next_ < self->steps_.size()) {
      if (!dialog) return;  // not open yet
      self->steps_[self->next_++](dialog);
    } else if (dialog && ++self->idle_ > 30) {
      self->forced_ = true;
      dialog->SetModalResult(mrCancel);
      ::PostMessageW(dialog->Handle(), WM_NULL, 0, 0);
    }
  }

  static ModalScript* current_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  int idle_ = 0;
  bool forced_ = false;
  UINT_PTR timer_ = 0;
};
ModalScript* ModalScript::current_ = nullptr;

// The colours as the list must hold them, row by row.
struct ExpectedColor {
  const wchar_t* name;
  TColor value;
};
const ExpectedColor kExpectedColors[] = {
    {L"clBlack", 0x00000000},
    {L"clMaroon", 0x00000080},
    {L"clGreen", 0x00008000},
    {L"clOlive", 0x00008080},
    {L"clNavy", 0x00800000},
    {L"clPurple", 0x00800080},
    {L"clTeal", 0x00808000},
    {L"clGray", 0x00808080},
    {L"clSilver", 0x00C0C0C0},
    {L"clRed", 0x000000FF},
    {L"clLime", 0x0000FF00},
    {L"clYellow", 0x0000FFFF},
    {L"clBlue", 0x00FF0000},
    {L"clFuchsia", 0x00FF00FF},
    {L"clAqua", 0x00FFFF00},
    {L"clWhite", 0x00FFFFFF},
    {L"clMoneyGreen", 0x00C0DCC0},
    {L"clSkyBlue", 0x00F0CAA6},
    {L"clCream", 0x00F0FBFF},
    {L"clMedGray", 0x00A4A0A0},
    {L"clActiveBorder", 0xFF00000A},
    {L"clActiveCaption", 0xFF000002},
    {L"clAppWorkSpace", 0xFF00000C},
    {L"clBackground", 0xFF000001},
    {L"clBtnFace", 0xFF00000F},
    {L"clBtnHighlight", 0xFF000014},
    {L"clBtnShadow", 0xFF000010},
    {L"clBtnText", 0xFF000012},
    {L"clCaptionText", 0xFF000009},
    {L"clGradientActiveCaption", 0xFF00001B},
    {L"clGradientInactiveCaption", 0xFF00001C},
    {L"clGrayText", 0xFF000011},
    {L"clHighlight", 0xFF00000D},
    {L"clHighlightText", 0xFF00000E},
    {L"clHotLight", 0xFF00001A},
    {L"clInactiveBorder", 0xFF00000B},
    {L"clInactiveCaption", 0xFF000003},
    {L"clInactiveCaptionText", 0xFF000013},
    {L"clInfoBk", 0xFF000018},
    {L"clInfoText", 0xFF000017},
    {L"clMenu", 0xFF000004},
    {L"clMenuBar", 0xFF00001E},
    {L"clMenuHighlight", 0xFF00001D},
    {L"clMenuText", 0xFF000007},
    {L"clScrollBar", 0xFF000000},
    {L"cl3DDkShadow", 0xFF000015},
    {L"cl3DLight", 0xFF000016},
    {L"clWindow", 0xFF000005},
    {L"clWindowFrame", 0xFF000006},
    {L"clWindowText", 0xFF000008},
};
constexpr int kExpectedCount = static_cast<int>(sizeof kExpectedColors / sizeof kExpectedColors[0]);

// ---------------------------------------------------------------------------------------------
// The dialog alone: an application object, no main form.

class OptionsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<TApplication>();
    Application->Initialize();
    Application->SetTitle(L"Trevelyx 1.0");
    dialog_ = TForm::Make<TForm2>();
  }
  void TearDown() override {
    dialog_.reset();
    app_.reset();
  }
  // On screen without a modal loop, so the test can look at it.
  void ShowDialog() {
    dialog_->Show();
    Pump(100);
  }

  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TForm2> dialog_;
};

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

TEST_F(OptionsDialog, TabGoesListComboOkCancelAndRoundAgain) {
  ShowDialog();
  HWND form = dialog_->Handle();
  const HWND order[] = {dialog_->lst1->Handle(), dialog_->cbb1->Handle(), dialog_->btn1->Handle(),
                        dialog_->btn2->Handle(), dialog_->lst1->Handle()};
  EXPECT_EQ(order[0], ::GetNextDlgTabItem(form, nullptr, FALSE));
  for (int i = 0; i + 1 < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(order[i + 1], ::GetNextDlgTabItem(form, order[i], FALSE));
    EXPECT_EQ(order[i], ::GetNextDlgTabItem(form, order[i + 1], TRUE));
  }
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

// ---------------------------------------------------------------------------------------------
// The dialog opened the way the program opens it, with the main form there.

class OptionsWithMainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = StartApplication();
    ASSERT_NE(nullptr, Form1);
    Pump(100);
  }
  void TearDown() override {
    Pump(50);  // released dialogs free themselves
    EXPECT_FALSE(AnyOptionsWindow()) << "a dialog was left behind";
    app_.reset();
    Form1 = nullptr;
  }
  void TurnCrosshairOff() {
    Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
    ASSERT_FALSE(Form1->tmr1->Enabled());
  }

  std::unique_ptr<TApplication> app_;
};

// Ways of closing the dialog after choosing "clRed" and "4", and whether they apply the choice.
struct CloseCase {
  const char* name;
  std::function<void(TForm2*)> close;
  bool applies;
};

TEST_F(OptionsWithMainForm, OkWritesTheChoiceBackAndEveryOtherWayLeavesItAlone) {
  const CloseCase cases[] = {
      {"OK button", [](TForm2* d) { ::SendMessageW(d->btn1->Handle(), BM_CLICK, 0, 0); }, true},
      {"Enter in the list", [](TForm2* d) { PostKey(d->lst1->Handle(), VK_RETURN); }, true},
      {"Enter in the closed drop-down", [](TForm2* d) { MoveFocus(d, d->cbb1); PostKeyToFocus(VK_RETURN); }, true},
      {"Enter on OK", [](TForm2* d) { MoveFocus(d, d->btn1); PostKeyToFocus(VK_RETURN); }, true},
      {"Space on OK", [](TForm2* d) { MoveFocus(d, d->btn1); PostKeyToFocus(VK_SPACE); }, true},
      {"Cancel button", [](TForm2* d) { ::SendMessageW(d->btn2->Handle(), BM_CLICK, 0, 0); }, false},
      {"Enter on Cancel", [](TForm2* d) { MoveFocus(d, d->btn2); PostKeyToFocus(VK_RETURN); }, false},
      {"Esc", [](TForm2*) { PostKeyToFocus(VK_ESCAPE); }, false},
      {"Esc on OK", [](TForm2* d) { MoveFocus(d, d->btn1); PostKeyToFocus(VK_ESCAPE); }, false},
      {"close box", [](TForm2* d) { ::PostMessageW(d->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
      {"Alt+F4 in the list", [](TForm2*) { PostAltF4(::GetFocus()); }, false},
      {"Alt+F4 in the drop-down", [](TForm2* d) { MoveFocus(d, d->cbb1); PostAltF4(::GetFocus()); }, false},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Form1->SetColor(clBlue);
    Form1->edt1->SetText(L"1");
    TColor seenColour = 0;
    int seenThickness = -2;
    ModalScript script({
        [&](TForm2* d) {
          seenColour = d->lst1->Selected();
          seenThickness = d->cbb1->ItemIndex();
          d->lst1->SetSelected(clRed);
          d->cbb1->SetItemIndex(3);
        },
        [&](TForm2* d) { c.close(d); },
    });
    TForm2::Execute();
    EXPECT_TRUE(script.Completed());
    EXPECT_FALSE(script.ForcedClose()) << "the dialog did not close";
    EXPECT_EQ(clBlue, seenColour);
    EXPECT_EQ(0, seenThickness);
    EXPECT_EQ(c.applies ? clRed : clBlue, Form1->Color());
    EXPECT_EQ(c.applies ? L"4" : L"1", Form1->edt1->Text());
    Pump(30);
  }
}

TEST_F(OptionsWithMainForm, OpensWithTheCurrentChoicesAndTheFocusInTheList) {
  struct Case {
    TColor colour;
    const wchar_t* thickness;
    int row, item;
  };
  for (const Case& c : {Case{clBlue, L"1", 12, 0}, Case{0xFF00000F, L"7", 24, 6}, Case{0x00FFFFFF, L"10", 15, 9},
                        Case{0x00123456, L"2", -1, 1}}) {
    SCOPED_TRACE(c.row);
    Form1->SetColor(c.colour);
    Form1->edt1->SetText(c.thickness);
    bool looked = false;
    ModalScript script({[&](TForm2* d) {
      looked = true;
      EXPECT_EQ(c.row, static_cast<int>(::SendMessageW(d->lst1->Handle(), LB_GETCURSEL, 0, 0)));
      EXPECT_EQ(c.item, static_cast<int>(::SendMessageW(d->cbb1->Handle(), CB_GETCURSEL, 0, 0)));
      EXPECT_EQ(d->lst1->Handle(), ::GetFocus());
      EXPECT_TRUE(::GetWindowLongPtrW(d->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
      PostKeyToFocus(VK_ESCAPE);
    }});
    TForm2::Execute();
    EXPECT_TRUE(looked);
    EXPECT_FALSE(script.ForcedClose());
    EXPECT_EQ(c.colour, Form1->Color());
    EXPECT_EQ(c.thickness, Form1->edt1->Text());
  }
}

TEST_F(OptionsWithMainForm, OkWithNoColourSelectedWritesTheNoneValue) {
  // A colour the list does not hold leaves the list without a selection; OK then writes what an
  // empty selection reads.
  Form1->SetColor(0x00123456);
  ModalScript script({[](TForm2* d) { ::SendMessageW(d->btn1->Handle(), BM_CLICK, 0, 0); }});
  TForm2::Execute();
  EXPECT_EQ(0xFF000000u, Form1->Color());
  EXPECT_EQ(L"1", Form1->edt1->Text());
}

TEST_F(OptionsWithMainForm, TabWalksTheControlsInsideTheModalLoop) {
  std::vector<HWND> seen;
  std::vector<HWND> expected;
  const auto record = [&](TForm2*) { seen.push_back(::GetFocus()); };
  const auto tab = [&](TForm2*) {
    seen.push_back(::GetFocus());
    PostKeyToFocus(VK_TAB);
  };
  ModalScript script({
      [&](TForm2* d) {
        expected = {d->lst1->Handle(), d->cbb1->Handle(), d->btn1->Handle(), d->btn2->Handle(), d->lst1->Handle()};
        tab(d);
      },
      tab, tab, tab, record,
      [](TForm2*) { PostKeyToFocus(VK_ESCAPE); },
  });
  TForm2::Execute();
  EXPECT_EQ(expected, seen);
}

TEST_F(OptionsWithMainForm, WhileTheListIsDroppedDownEnterAndEscOnlyCloseIt) {
  Form1->edt1->SetText(L"2");
  bool droppedByEsc = false, closedByEsc = false, droppedByEnter = false, closedByEnter = false;
  bool openAfterEsc = false, openAfterEnter = false;
  int itemAfterEsc = -2, itemAfterEnter = -2;
  ModalScript script({
      [&](TForm2* d) {
        MoveFocus(d, d->cbb1);
        ::SendMessageW(d->cbb1->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
        droppedByEsc = DroppedDown(d->cbb1);
        PostKeyToFocus(VK_ESCAPE);
      },
      [&](TForm2* d) {
        closedByEsc = !DroppedDown(d->cbb1);
        openAfterEsc = ::IsWindowVisible(d->Handle()) && d->ModalResult() == mrNone;
        itemAfterEsc = d->cbb1->ItemIndex();
        ::SendMessageW(d->cbb1->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
        droppedByEnter = DroppedDown(d->cbb1);
        PostKeyToFocus(VK_DOWN);  // moves the highlight in the dropped list
        PostKeyToFocus(VK_DOWN);
        PostKeyToFocus(VK_RETURN);
      },
      [&](TForm2* d) {
        closedByEnter = !DroppedDown(d->cbb1);
        openAfterEnter = ::IsWindowVisible(d->Handle()) && d->ModalResult() == mrNone;
        itemAfterEnter = d->cbb1->ItemIndex();
        PostKeyToFocus(VK_RETURN);  // now the dialog's own Enter: OK
      },
  });
  TForm2::Execute();
  EXPECT_TRUE(droppedByEsc);
  EXPECT_TRUE(closedByEsc);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_EQ(1, itemAfterEsc);
  EXPECT_TRUE(droppedByEnter);
  EXPECT_TRUE(closedByEnter);
  EXPECT_TRUE(openAfterEnter);
  EXPECT_EQ(3, itemAfterEnter);
  EXPECT_FALSE(script.ForcedClose());
  EXPECT_EQ(L"4", Form1->edt1->Text());
}

TEST_F(OptionsWithMainForm, TheDialogIsReleasedOnlyOnceTheLoopComesBack) {
  ModalScript script({[](TForm2* d) { ::SendMessageW(d->btn2->Handle(), BM_CLICK, 0, 0); }});
  TForm2::Execute();
  HWND left = OptionsWindow();
  ASSERT_NE(nullptr, left) << "released at once rather than deferred";
  EXPECT_FALSE(::IsWindowVisible(left));
  Pump(50);
  EXPECT_FALSE(::IsWindow(left));
}

TEST_F(OptionsWithMainForm, NothingOfAnOpeningCarriesOverToTheNext) {
  ModalScript first({[](TForm2* d) {
    d->lst1->SetSelected(0x0000FF00);
    d->cbb1->SetItemIndex(5);
    PostKeyToFocus(VK_ESCAPE);
  }});
  TForm2::Execute();
  Pump(30);
  int row = -2, item = -2;
  ModalScript second({[&](TForm2* d) {
    row = d->lst1->ItemIndex();
    item = d->cbb1->ItemIndex();
    PostKeyToFocus(VK_ESCAPE);
  }});
  TForm2::Execute();
  EXPECT_EQ(12, row);
  EXPECT_EQ(0, item);
  EXPECT_EQ(clBlue, Form1->Color());
}

// "Options..." as the menu runs it: the crosshair suspended while the dialog is open (off, its tick
// stopped, "Enable" left as it was), then the state from before it back, with the thickness the
// text now holds, whatever happened meanwhile.
TEST_F(OptionsWithMainForm, OptionsSuspendsTheCrosshairAndRestoresTheStateFromBefore) {
  struct Case {
    const char* name;
    bool on;                    // the crosshair before
    const wchar_t* text;        // the thickness text before; the copy the tick draws with is 1
    ModalScript::Step inside;   // what the user does once the suspension has been checked
    TColor colour;              // afterwards
    const wchar_t* textAfter;
    int thicknessAfter;
  };
  const Case cases[] = {
      {"red and 4 with OK, while on", true, L"1",
       [](TForm2* d) {
         d->lst1->SetSelected(clRed);
         d->cbb1->SetItemIndex(3);
         // Applied only when the dialog closes.
         EXPECT_EQ(clBlue, Form1->Color());
         EXPECT_EQ(L"1", Form1->edt1->Text());
         ::SendMessageW(d->btn1->Handle(), BM_CLICK, 0, 0);
       },
       clRed, L"4", 4},
      {"10 with OK, while off", false, L"1",
       [](TForm2* d) {
         d->cbb1->SetItemIndex(9);
         ::SendMessageW(d->btn1->Handle(), BM_CLICK, 0, 0);
       },
       clBlue, L"10", 10},
      // The copy may lag the text; closing Options catches it up whatever the user chose.
      {"8 and Esc, with the copy behind the text", true, L"3",
       [](TForm2* d) {
         EXPECT_EQ(2, d->cbb1->ItemIndex());
         d->cbb1->SetItemIndex(7);
         PostKeyToFocus(VK_ESCAPE);
       },
       clBlue, L"3", 3},
      // The hotkey switches the lines on while the dialog is open; closing it puts back what was.
      {"the hotkey, then Esc, while off", false, L"1",
       [](TForm2* d) {
         Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
         EXPECT_TRUE(Form1->tmr1->Enabled());
         EXPECT_TRUE(Form1->Active1->Checked());
         // The overlay may have taken the activation; the user comes back to the dialog.
         PostKey(d->lst1->Handle(), VK_ESCAPE);
       },
       clBlue, L"1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (Form1->tmr1->Enabled() != c.on) Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
    ASSERT_EQ(c.on, Form1->tmr1->Enabled());
    ASSERT_EQ(c.on, ::IsWindowVisible(Form1->Handle()) != FALSE);
    Form1->SetColor(clBlue);
    Form1->edt1->SetText(c.text);
    LineThickness = 1;
    bool suspended = false;
    ModalScript script({
        [&](TForm2* d) {
          suspended = !Form1->tmr1->Enabled() && !Form1->Visible() &&
                      !::IsWindowVisible(Form1->Handle()) && Form1->Active1->Checked() == c.on;
          EXPECT_EQ(1, LineThickness) << "applied before the dialog closed";
          c.inside(d);
        },
    });
    Form1->Options1Click(Form1->Options1);
    EXPECT_TRUE(script.Completed());
    EXPECT_TRUE(suspended) << "the crosshair was not suspended while the dialog was open";
    EXPECT_EQ(c.on, Form1->tmr1->Enabled());
    EXPECT_EQ(c.on, Form1->tmr1->Enabled());
    EXPECT_EQ(c.on, ::IsWindowVisible(Form1->Handle()) != FALSE);
    // The check mark agrees with the state that came back, not with what a hotkey left.
    EXPECT_EQ(c.on, Form1->Active1->Checked());
    EXPECT_EQ(c.colour, Form1->Color());
    EXPECT_EQ(c.textAfter, Form1->edt1->Text());
    EXPECT_EQ(c.thicknessAfter, LineThickness);
    Pump(50);  // the dialog frees itself before the next row
  }
}

TEST_F(OptionsWithMainForm, AFailingOpeningStillRestoresTheCrosshairAndReleasesTheDialog) {
  // Thickness text that is not a number: presetting the drop-down fails before the dialog shows,
  // and so does the refresh of the copy afterwards; the error goes on to the caller.
  Form1->edt1->SetText(L"abc");
  Form1->SetColor(clRed);
  ASSERT_TRUE(Form1->tmr1->Enabled());
  bool opened = false;
  ModalScript script({[&](TForm2* d) {
    opened = true;
    PostKeyToFocus(VK_ESCAPE);
    (void)d;
  }});
  std::wstring message;
  try {
    Form1->Options1Click(Form1->Options1);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    message = e.Message();
  }
  EXPECT_EQ(L"'abc' is not a valid integer value", message);
  Pump(150);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(Form1->tmr1->Enabled());
  EXPECT_TRUE(Form1->tmr1->Enabled());
  EXPECT_TRUE(::IsWindowVisible(Form1->Handle()));
  EXPECT_EQ(1, LineThickness);
  EXPECT_EQ(clRed, Form1->Color());
  EXPECT_EQ(L"abc", Form1->edt1->Text());
  EXPECT_FALSE(AnyOptionsWindow());
}

TEST_F(OptionsWithMainForm, TheEndOfTheApplicationCancelsTheDialog) {
  ModalScript script({[](TForm2* d) {
    d->lst1->SetSelected(clRed);
    ::PostQuitMessage(7);
  }});
  TForm2::Execute();
  EXPECT_FALSE(script.ForcedClose());
  EXPECT_EQ(clBlue, Form1->Color());
  // The end is passed on to the outer loop.
  MSG msg;
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(7u, msg.wParam);
}

}  // namespace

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

// Opened while another program has the foreground (the taskbar, as on Windows after a click in the
// notification area), the dialog takes the foreground: the keyboard is the dialog's at once.
TEST_F(OptionsWithMainForm, OpenedWhileAnotherProgramHasTheForegroundItTakesIt) {
  const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  ASSERT_NE(nullptr, taskbar) << "no taskbar in this desktop";
  ::SetForegroundWindow(taskbar);
  for (int i = 0; i < 200 && ::GetForegroundWindow() != taskbar; ++i) Pump(10);
  ASSERT_EQ(taskbar, ::GetForegroundWindow()) << "the taskbar did not become the foreground window";
  HWND dialog = nullptr, foreground = nullptr;
  ModalScript script({[&](TForm2* d) {
    dialog = d->Handle();
    foreground = ::GetForegroundWindow();
    PostKeyToFocus(VK_ESCAPE);
  }});
  TForm2::Execute();
  ASSERT_NE(nullptr, dialog) << "the dialog never came up";
  EXPECT_EQ(dialog, foreground) << "the dialog came up without the foreground"
                                << (foreground == taskbar ? ", which the taskbar kept" : "");
}
