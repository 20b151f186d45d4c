// The look of our controls beside the system's own: the Options dialog's buttons drawn as the
// system's push buttons of the same size in every state and in both looks (a visual style, and the
// classic look), its labels and list and an edit box as the system's controls of the
// kind a person expects there, the dropped-down thickness list, and windows painted again when the
// system colours change.
#include <gtest/gtest.h>

#include <windows.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frmMain.h"
#include "frmOptions.h"
#include "kit/stdctrls.h"
#include "colours.h"
#include "pump.h"
#include "reference.h"
#include "screen.h"
#include "started.h"

namespace {

constexpr COLORREF kScribble = RGB(255, 0, 255);
constexpr int kFrameRing = 3;  // the button's edge: frame, highlight and the face just inside


// Where two captured buttons of the same size differ along their edge (`ring` pixels deep).
std::string FrameDifference(const Capture& ours, const Capture& system, int ring) {
  return EdgeDifference(SIZE{ours.Width(), ours.Height()}, SIZE{system.Width(), system.Height()}, ring,
                        [&](int x, int y) { return ours.At(x, y); }, [&](int x, int y) { return system.At(x, y); });
}

// The rows of a captured button that hold a pixel passing `test`: [first, last + 1), or {0, 0}.
std::pair<int, int> RowsWith(const Capture& shot, bool (*test)(COLORREF), int fromRow) {
  int first = -1, last = -1;
  for (int y = fromRow; y < shot.Height() - kFrameRing; ++y)
    for (int x = kFrameRing; x < shot.Width() - kFrameRing; ++x)
      if (test(shot.At(x, y))) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

SIZE SizeOf(HWND wnd) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void Redraw(HWND wnd) {
  ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(60);
}

// A window of this test in the button face colour, holding the system's own controls, each made at
// the size of one of ours and written in the font a form's controls have: Tahoma, 8 points at 96 DPI.
class ReferenceControls {
 public:
  explicit ReferenceControls(POINT at)
      : font_(::CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma")),
        window_(ReferenceWindow(at, SIZE{520, 260})) {}
  ~ReferenceControls() {
    ::DestroyWindow(window_);
    ::DeleteObject(font_);
  }
  ReferenceControls(const ReferenceControls&) = delete;
  ReferenceControls& operator=(const ReferenceControls&) = delete;

  // The system's `className` control with `style` and `exStyle`, as large as `like` and with its text.
  HWND Add(const wchar_t* className, DWORD style, DWORD exStyle, HWND like) {
    RECT r{};
    ::GetWindowRect(like, &r);
    wchar_t text[128] = {};
    ::GetWindowTextW(like, text, 128);
    HWND c = ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, nextX_, 10, r.right - r.left,
                               r.bottom - r.top, window_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    nextX_ += r.right - r.left + 10;
    return c;
  }

 private:
  HFONT font_;
  HWND window_ = nullptr;
  int nextX_ = 10;
};

class NativeLook : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<TApplication>();
    Application->Initialize();
    Application->SetTitle(L"Trevelyx 1.0");
    dialog_ = TForm::Make<TForm2>();
    dialog_->Show();
    Pump(100);
    RECT r{};
    ::GetWindowRect(dialog_->Handle(), &r);
    reference_ = std::make_unique<ReferenceButtons>(POINT{r.right + 20, r.top}, SizeOf(dialog_->btn1->Handle()),
                                                    SizeOf(dialog_->btn2->Handle()), BS_TOP);
    ::SendMessageW(dialog_->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(dialog_->lst1->Handle()), TRUE);
    Pump(100);
  }
  void TearDown() override {
    reference_.reset();
    dialog_.reset();
    app_.reset();
  }
  HWND Ok() const { return dialog_->btn1->Handle(); }
  HWND Cancel() const { return dialog_->btn2->Handle(); }

  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TForm2> dialog_;
  std::unique_ptr<ReferenceButtons> reference_;
};

}  // namespace

TEST_F(NativeLook, ButtonsShowTheEdgeOfTheSystemsPushButtonInEachState) {
  ASSERT_TRUE(::IsThemeActive()) << "the test desktop runs with its visual style";
  struct Case {
    const char* state;
    void (*apply)(HWND button);
    void (*undo)(HWND button);
  };
  const Case cases[] = {
      {"normal", [](HWND) {}, [](HWND) {}},
      {"pressed", [](HWND b) { ::SendMessageW(b, BM_SETSTATE, TRUE, 0); },
       [](HWND b) { ::SendMessageW(b, BM_SETSTATE, FALSE, 0); }},
      {"disabled", [](HWND b) { ::EnableWindow(b, FALSE); }, [](HWND b) { ::EnableWindow(b, TRUE); }},
  };
  for (const Case& c : cases) {
    // OK is the default button while the list has the focus; Cancel is an ordinary one.
    for (const auto& [ours, system, name] : {std::tuple{Ok(), reference_->Ok(), "OK"},
                                               std::tuple{Cancel(), reference_->Cancel(), "Cancel"}}) {
      SCOPED_TRACE(std::string(name) + ", " + c.state);
      c.apply(ours);
      c.apply(system);
      Redraw(ours);
      Redraw(system);
      EXPECT_EQ("", FrameDifference(Capture(ours), Capture(system), kFrameRing));
      c.undo(ours);
      c.undo(system);
    }
  }
}

TEST_F(NativeLook, TheDefaultLookFollowsTheFocusAsOnTheSystemsDialogs) {
  const auto looksDefault = [this](HWND ours) {
    Redraw(ours);
    // The edge, away from the focus rectangle, as the system draws a default or an ordinary button.
    const Capture shot(ours);
    const Capture asDefault(reference_->Ok()), ordinary(reference_->Cancel());
    const int x = 0, y = shot.Height() / 2;
    EXPECT_NE(asDefault.At(x, y), ordinary.At(x, y));
    return shot.At(x, y) == asDefault.At(x, y);
  };
  ::SendMessageW(dialog_->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(dialog_->lst1->Handle()), TRUE);
  Pump(50);
  EXPECT_TRUE(looksDefault(Ok())) << "the default button while the list has the focus";
  EXPECT_FALSE(looksDefault(Cancel()));
  ::SendMessageW(dialog_->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(dialog_->btn2->Handle()), TRUE);
  Pump(50);
  EXPECT_FALSE(looksDefault(Ok())) << "another button has the focus";
  EXPECT_TRUE(looksDefault(Cancel()));
  ::SendMessageW(dialog_->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(dialog_->cbb1->Handle()), TRUE);
  Pump(50);
  EXPECT_TRUE(looksDefault(Ok()));
  EXPECT_FALSE(looksDefault(Cancel()));
}

TEST_F(NativeLook, LabelsListsAndEditBoxesLookAsTheSystemsControlsOfTheirKind) {
  // An edit box too, which the Options dialog has none of: on a form of its own, beside the dialog.
  TForm form(nullptr);
  auto* edit = TComponent::Create<TEdit>(form);
  edit->SetBounds(0, 0, 121, 21);
  edit->SetText(L"10");
  edit->SetParent(&form);
  RECT d{};
  ::GetWindowRect(dialog_->Handle(), &d);
  form.SetBounds(d.left - 220, d.top, 180, 80);
  form.Show();
  ReferenceControls reference(POINT{d.right + 20, d.top + 100});
  struct Case {
    const char* what;
    HWND ours;
    const wchar_t* className;
    DWORD style, exStyle;
    int ring;  // how deep from the edge the pictures must agree; 0: all of it
  };
  // Labels: the whole picture (the text, its font, its place and colours); the list and the edit box:
  // their sunken edge (what is inside is drawn by the owner, or holds the caret).
  const Case cases[] = {
      {"the colour label", dialog_->lbl1->Handle(), L"STATIC", SS_LEFT, 0, 0},
      {"the thickness label", dialog_->lbl2->Handle(), L"STATIC", SS_LEFT, 0, 0},
      {"the colour list", dialog_->lst1->Handle(), L"LISTBOX", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE,
       kFrameRing - 1},
      {"an edit box", edit->Handle(), L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, kFrameRing - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND system = reference.Add(c.className, c.style, c.exStyle, c.ours);
    Redraw(c.ours);
    Redraw(system);
    const Capture ours(c.ours), theirs(system);
    const int ring = c.ring ? c.ring : std::max(ours.Width(), ours.Height());
    EXPECT_EQ("", FrameDifference(ours, theirs, ring));
  }
}

TEST_F(NativeLook, TheDroppedDownThicknessListShowsEightRowsAndScrollsToTheRest) {
  HWND combo = dialog_->cbb1->Handle();
  ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Pump(60);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(::GetComboBoxInfo(combo, &info));
  ASSERT_TRUE(::IsWindowVisible(info.hwndList)) << "the list did not drop down";
  RECT client{};
  ::GetClientRect(info.hwndList, &client);
  const int row = static_cast<int>(::SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  EXPECT_EQ(8, client.bottom / row) << "rows shown of the ten";
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  ASSERT_TRUE(::GetScrollBarInfo(info.hwndList, OBJID_VSCROLL, &bar));
  EXPECT_FALSE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) << "no scroll bar beside the rows";
  ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(NativeLook, ButtonsFollowTheLookWhenTheThemeChanges) {
  // SetWindowTheme sends WM_THEMECHANGED: " ", a class list no style has, gives the classic look;
  // nullptr the style of the system again. Ours and the system's buttons change together.
  struct Case {
    const char* look;
    const wchar_t* theme;
  };
  for (const Case& c : {Case{"classic", L" "}, Case{"themed again", nullptr}}) {
    SCOPED_TRACE(c.look);
    for (HWND b : {Ok(), Cancel(), reference_->Ok(), reference_->Cancel()}) ::SetWindowTheme(b, c.theme, c.theme);
    Pump(50);
    EXPECT_EQ(c.theme == nullptr, ::GetWindowTheme(Ok()) != nullptr);
    struct Pair {
      HWND ours, system;
      bool (*glyph)(COLORREF);
    };
    for (const auto& [ours, system, glyph] :
         {Pair{Ok(), reference_->Ok(), Greenish}, Pair{Cancel(), reference_->Cancel(), Reddish}}) {
      Redraw(ours);
      Redraw(system);
      const Capture shot(ours);
      EXPECT_EQ("", FrameDifference(shot, Capture(system), kFrameRing));
      // The glyph still above the caption, 4 pixels between them, the two centred together.
      const auto [glyphTop, glyphBottom] = RowsWith(shot, glyph, kFrameRing);
      ASSERT_LT(glyphTop, glyphBottom);
      const auto [textTop, textBottom] = RowsWith(shot, Dark, glyphBottom);
      ASSERT_LT(textTop, textBottom);
      EXPECT_GE(textTop, glyphBottom + 4);
      EXPECT_LE(textTop, glyphTop + 18 + 4 + 4);
      EXPECT_NEAR(shot.Height(), glyphTop + textBottom, 6);
    }
  }
}

TEST(SystemColours, AChangeOfSystemColoursPaintsAgainWhatUsesThem) {
  // Another program's SetSysColors does not reach a running one under Wine, and one of ours would
  // change the colours of the whole desktop: the message is sent as the system sends it, to the
  // top-level windows, over pixels scribbled where the colours would show.
  ::SetCursorPos(400, 300);
  auto app = StartApplication();
  Form1->SetColor(clBtnFace);
  ASSERT_TRUE(PumpUntil([] { return ::IsWindowVisible(Form1->Handle()) != FALSE; }, 5000))
      << "no tick showed the lines at the pointer";
  Form1->tmr1->SetEnabled(false);  // and no tick paints them again meanwhile
  std::unique_ptr<TForm2> dialog = TForm::Make<TForm2>();
  dialog->Show();
  // Painted now, with every control: what is on the screen below is the dialog's own picture.
  ::RedrawWindow(dialog->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);

  struct Case {
    const char* what;
    TForm* form;
    HWND painted;
    POINT at;  // on the screen
  };
  POINT cursor{};
  ::GetCursorPos(&cursor);
  const auto screenPoint = [](HWND wnd, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(wnd, &p);
    return p;
  };
  const Case cases[] = {
      {"the overlay in a system colour", Form1, Form1->Handle(), POINT{cursor.x, cursor.y + 40}},
      {"a button of the dialog", dialog.get(), dialog->btn2->Handle(), screenPoint(dialog->btn2->Handle(), 5, 20)},
      {"the dialog's colour list", dialog.get(), dialog->lst1->Handle(), screenPoint(dialog->lst1->Handle(), 60, 8)},
  };
  const auto onScreen = [](POINT p) {
    HDC dc = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(dc, p.x, p.y);
    ::ReleaseDC(nullptr, dc);
    return colour;
  };
  ASSERT_EQ(::GetSysColor(COLOR_BTNFACE), onScreen(cases[0].at)) << "the line in the button face colour";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const COLORREF before = onScreen(c.at);
    ASSERT_NE(kScribble, before);
    {
      HDC dc = ::GetDC(c.painted);
      POINT client = c.at;
      ::ScreenToClient(c.painted, &client);
      const RECT spot{client.x - 2, client.y - 2, client.x + 3, client.y + 3};
      HBRUSH brush = ::CreateSolidBrush(kScribble);
      ::FillRect(dc, &spot, brush);
      ::DeleteObject(brush);
      ::ReleaseDC(c.painted, dc);
    }
    Pump(50);
    ASSERT_EQ(kScribble, onScreen(c.at)) << "nothing paints over the scribble by itself";
    ::SendMessageW(c.form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return onScreen(c.at) == before; }, 2000))
        << "the scribble was not painted over within 2 s; the spot shows " << std::hex << onScreen(c.at);
  }
  dialog.reset();
}
