// The start-up notice in this process: how it is drawn, its texts, the message under the pointer,
// and high contrast.
#include <gtest/gtest.h>

#include "foreground.h"
#include "import_patch.h"
#include "notice_fixture.h"

TEST_F(Notice, OverTheMessageThePointerIsAHand) {
  ShowFully();
  HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
  const struct {
    int x, y;
    bool isHand;
  } kSpots[] = {
      {72, 36, true}, {150, 50, true},                     // on the message
      {300, 60, false}, {30, 30, false}, {65, 18, false}, {160, 4, false},  // body, icon, header, caption strip
  };
  for (const auto& s : kSpots) {
    SCOPED_TRACE(testing::Message() << "at " << s.x << "," << s.y);
    PointerTo(s.x, s.y);
    ::SetCursor(nullptr);
    ::SendMessageW(Wnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(s.isHand, ::GetCursor() == hand);
  }
}

TEST_F(Notice, IsDrawnWithItsFrameGradientsAndCloseCross) {
  ShowFully();
  Pump(100);
  const Capture shot(Wnd());
  const auto px = [&](int x, int y) { return shot.At(x, y); };
  const COLORREF frame = RGB(0x80, 0x80, 0x80);
  for (POINT p : {POINT{0, 0}, POINT{328, 0}, POINT{0, 75}, POINT{328, 75}, POINT{160, 0}, POINT{160, 75},
                  POINT{0, 40}, POINT{328, 40}})
    EXPECT_EQ(Hex(frame), Hex(px(p.x, p.y))) << p.x << "," << p.y;
  // The caption strip ends on its dark blue (within one of its eight rows' steps: the gradient
  // reaches it at the strip's lower edge), the body starts light and ends near its mid blue.
  const COLORREF captionLow = px(20, 7);
  EXPECT_NEAR(0x10, GetRValue(captionLow), 9);
  EXPECT_NEAR(0x41, GetGValue(captionLow), 9);
  EXPECT_NEAR(0x94, GetBValue(captionLow), 9);
  EXPECT_EQ(Hex(RGB(0xCE, 0xE7, 0xFF)), Hex(px(20, 8)));
  const COLORREF low = px(20, 74);
  EXPECT_NEAR(0x7B, GetRValue(low), 3);
  EXPECT_NEAR(0xA6, GetGValue(low), 3);
  EXPECT_NEAR(0xE7, GetBValue(low), 3);
  // Caption rows darken downwards; body rows too.
  EXPECT_GT(GetBValue(px(20, 1)), GetBValue(px(20, 6)));
  EXPECT_GT(GetGValue(px(20, 20)), GetGValue(px(20, 70)));
  // The icon: its blue cross lines at the icon's place.
  int blue = 0;
  for (int y = 13; y < 61; ++y)
    for (int x = 8; x < 56; ++x) blue += GetBValue(px(x, y)) > 200 && GetRValue(px(x, y)) < 60 && GetGValue(px(x, y)) < 60;
  EXPECT_GT(blue, 40);
  // Dark text in the header row and in the message area; none right of the text column.
  const auto darkIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += GetGValue(px(x, y)) < 90 && GetRValue(px(x, y)) < 90;
    return n;
  };
  EXPECT_GT(darkIn(61, 13, 160, 28), 20);
  EXPECT_GT(darkIn(69, 28, 296, 74), 100);
  EXPECT_EQ(0, darkIn(298, 28, 327, 74));
  EXPECT_EQ(0, darkIn(1, 9, 8, 74));
  // The close button fills its 15 x 15 square and nothing around it: where the body shows, a row is
  // the colour it has at a free spot of the same row. (Its look is held against the system's own in
  // tests/screens/test_look_e2e.cpp, in both looks.)
  const auto drawnIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += px(x, y) != px(290, y);
    return n;
  };
  EXPECT_GT(drawnIn(312, 10, 327, 25), 60);
  EXPECT_EQ(0, drawnIn(298, 9, 312, 27));
  EXPECT_EQ(0, drawnIn(312, 25, 327, 27));
  EXPECT_EQ(0, drawnIn(327, 9, 328, 27));
}

TEST_F(Notice, ItsTextsAreWrittenAsTheSystemWritesThemInTheirFonts) {
  // The header in bold and the message in regular Segoe UI, 12 pixels high, in black: the header on
  // one line, the message wrapped at its column. Each is written again by this test, with the
  // system's DrawText, over the notice's own background, and the two pictures must be the same.
  ShowFully();
  Pump(100);
  const Capture shot(Wnd());
  const auto font = [](bool bold) {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wstring(L"Segoe UI").copy(lf.lfFaceName, LF_FACESIZE - 1);
    return UniqueFont(::CreateFontIndirectW(&lf));
  };
  const UniqueFont bold = font(true), regular = font(false);
  constexpr UINT kHeaderFormat = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  constexpr UINT kMessageFormat = DT_WORDBREAK | DT_NOPREFIX;
  const AlertTextSizes sizes{MeasureText(bold.get(), alert_->HeaderText, kHeaderFormat),
                             MeasureText(regular.get(), alert_->MessageText, kMessageFormat, AlertMessageWidth(96))};
  const AlertLayout layout = LayOutAlert(96, sizes);

  // The reference: the notice's picture with each text's box cleared to the background (the body's
  // gradient runs down, so a row has the colour of a free spot right of the texts), then written.
  constexpr int kFreeColumn = 300;
  const int w = shot.Width(), h = shot.Height();
  const BITMAPINFO bi = TopDownBitmapInfo(w, h);
  const UniqueMemDC dc(::CreateCompatibleDC(nullptr));
  void* bits = nullptr;
  const UniqueBitmap dib(::CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(dc && dib && bits);
  auto* px = static_cast<DWORD*>(bits);
  const auto rgb = [](COLORREF c) { return static_cast<DWORD>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); };
  struct Case {
    const char* what;
    const std::wstring& text;
    HFONT font;
    UINT format;
    RECT box;
  };
  const Case cases[] = {{"the header", alert_->HeaderText, bold.get(), kHeaderFormat, layout.headerBox},
                        {"the message", alert_->MessageText, regular.get(), kMessageFormat, layout.messageBox}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * w + x] = rgb(shot.At(x, y));
  for (const Case& c : cases)
    for (int y = c.box.top; y < c.box.bottom; ++y)
      for (int x = c.box.left; x < c.box.right; ++x) px[y * w + x] = rgb(shot.At(kFreeColumn, y));
  {
    const SelectObjectScope keep(dc.get(), dib.get());
    ::SetBkMode(dc.get(), TRANSPARENT);
    ::SetTextColor(dc.get(), RGB(0, 0, 0));
    for (const Case& c : cases) {
      const SelectObjectScope withFont(dc.get(), c.font);
      RECT r = c.box;
      ::DrawTextW(dc.get(), c.text.c_str(), -1, &r, c.format);
    }
    ::GdiFlush();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int differ = 0, inked = 0;
    std::string first;
    for (int y = c.box.top; y < c.box.bottom; ++y)
      for (int x = c.box.left; x < c.box.right; ++x) {
        const DWORD mine = rgb(shot.At(x, y)), written = px[y * w + x];
        inked += written != rgb(shot.At(kFreeColumn, y));
        if (mine == written || differ++) continue;
        char text[96];
        std::snprintf(text, sizeof text, "at %d,%d the notice %06lX, the system's %06lX", x, y,
                      static_cast<unsigned long>(mine), static_cast<unsigned long>(written));
        first = text;
      }
    EXPECT_GT(inked, 50) << "the reference wrote nothing";
    EXPECT_EQ(0, differ) << first;
  }
}

TEST_F(Notice, TheMessageTurnsNavyAndUnderlinedUnderThePointerWhileWeAreTheActiveApplication) {
  // A window of ours in the foreground makes us the active application.
  TForm* other = TComponent::Create<TForm>(*owner_);
  other->SetBounds(50, 50, 200, 120);
  other->Show();
  ASSERT_TRUE(MakeForeground(other->Handle())) << "a window of ours did not become the foreground window";
  ShowFully();
  struct Look {
    int navy;        // navy pixels in the message area
    int longestRun;  // the longest row of navy pixels: an underline runs under whole words
  };
  const auto look = [&]() {
    const Capture shot(Wnd());
    Look l{0, 0};
    for (int y = 26; y < 75; ++y) {
      int run = 0;
      for (int x = 69; x < 297; ++x) {
        const bool navy = shot.At(x, y) == RGB(0, 0, 0x80);
        l.navy += navy;
        run = navy ? run + 1 : 0;
        l.longestRun = std::max(l.longestRun, run);
      }
    }
    return l;
  };
  const auto hover = [&](int x, int y) {
    PointerTo(x, y);
    Send(WM_MOUSEMOVE, x, y);
  };
  const auto lit = [&] { return look().navy > 100; };
  const auto plain = [&] { return look().navy == 0; };
  EXPECT_TRUE(plain());
  hover(100, 38);
  EXPECT_TRUE(WaitFor(lit, 2000)) << "the message did not light up under the pointer";
  Look hot = look();
  EXPECT_GT(hot.longestRun, 40) << "underlined";
  EXPECT_EQ(other->Handle(), ::GetForegroundWindow()) << "hovering does not activate the notice";

  // Another application in the foreground: plain text even under the pointer.
  HWND elsewhere = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (elsewhere) {
    ASSERT_TRUE(MakeForeground(elsewhere)) << "the taskbar did not become the foreground window";
    EXPECT_TRUE(WaitFor(plain, 2000)) << "still lit with another application in the foreground";
    ASSERT_TRUE(MakeForeground(other->Handle())) << "a window of ours did not become the foreground window again";
    EXPECT_TRUE(WaitFor(lit, 2000)) << "not lit again with our application back in the foreground";
  } else {
    ADD_FAILURE() << "no window of another application to bring to the foreground";
  }

  hover(300, 65);
  EXPECT_TRUE(WaitFor(plain, 2000)) << "still lit with the pointer off the message";
}

namespace {

// WCAG's contrast ratio of two colours: 1 (none) to 21 (black on white).
double Luminance(COLORREF c) {
  const auto channel = [](BYTE v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}
double ContrastRatio(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using SystemParametersInfoFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
SystemParametersInfoFunction g_systemParametersInfo = nullptr;

// The system's own answer to everything, but high contrast is on.
BOOL WINAPI HighContrastIsOn(UINT action, UINT param, PVOID data, UINT winIni) {
  if (!g_systemParametersInfo(action, param, data, winIni)) return FALSE;
  if (action == SPI_GETHIGHCONTRAST) static_cast<HIGHCONTRASTW*>(data)->dwFlags |= HCF_HIGHCONTRASTON;
  return TRUE;
}

// High contrast on and a scheme's colours in this process, for as long as it lives. Wine cannot
// switch high contrast on (SPI_SETHIGHCONTRAST fails), so the system's answer to the program's
// question (SPI_GETHIGHCONTRAST) is changed on its way; and Wine's SetSysColors reaches only this
// process.
class HighContrastScheme {
 public:
  HighContrastScheme(COLORREF window, COLORREF text, COLORREF frame, COLORREF link) {
    for (int i = 0; i < 4; ++i) saved_[i] = ::GetSysColor(kElements[i]);
    const COLORREF colours[4] = {window, text, frame, link};
    ::SetSysColors(4, kElements, colours);
    g_systemParametersInfo = answer_.Original<SystemParametersInfoFunction>();
  }
  ~HighContrastScheme() { ::SetSysColors(4, kElements, saved_); }
  HighContrastScheme(const HighContrastScheme&) = delete;
  HighContrastScheme& operator=(const HighContrastScheme&) = delete;

 private:
  static constexpr INT kElements[4] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_WINDOWFRAME, COLOR_HOTLIGHT};
  COLORREF saved_[4] = {};
  const ImportPatch answer_{"user32.dll", "SystemParametersInfoW", reinterpret_cast<const void*>(&HighContrastIsOn)};
};

}  // namespace

// High contrast, switched on and off while the notice is shown: in the scheme's colours the text
// stands out as the scheme means it to (a contrast of at least 4.5 : 1 with its background, the body
// having no gradient left), the close button is the classic one, and off again it has its blues.
TEST_F(Notice, InHighContrastItIsDrawnInTheSchemesColoursAndFollowsASwitch) {
  ShowFully();
  const COLORREF kBodyTop = RGB(0xCE, 0xE7, 0xFF);
  ASSERT_TRUE(WaitFor([&] { return Capture(Wnd()).At(20, 8) == kBodyTop; }, 2000))
      << "still false after 2000 ms: Capture(Wnd()).At(20, 8) == kBodyTop";
  const struct {
    const char* name;
    COLORREF window, text, frame, link;
  } kSchemes[] = {{"black", RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(128, 128, 255)},
                  {"white", RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 159)},
                  {"#1", RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 255, 255)}};
  for (const auto& scheme : kSchemes) {
    SCOPED_TRACE(scheme.name);
    {
      const HighContrastScheme on(scheme.window, scheme.text, scheme.frame, scheme.link);
      ::SendMessageW(Wnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
      ASSERT_TRUE(WaitFor([&] { return Capture(Wnd()).At(20, 70) == scheme.window; }, 2000))
          << "the body is not in the scheme's window colour";
      const Capture shot(Wnd());
      // The whole body in the window colour, the frame in the frame colour.
      for (POINT p : {POINT{20, 8}, POINT{160, 9}, POINT{300, 40}, POINT{300, 74}, POINT{5, 60}})
        EXPECT_EQ(Hex(scheme.window), Hex(shot.At(p.x, p.y))) << p.x << "," << p.y;
      for (POINT p : {POINT{0, 0}, POINT{328, 40}, POINT{160, 75}})
        EXPECT_EQ(Hex(scheme.frame), Hex(shot.At(p.x, p.y))) << p.x << "," << p.y;
      // Header and message in the text colour, which stands out from the window colour.
      const auto inText = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) n += shot.At(x, y) == scheme.text;
        return n;
      };
      EXPECT_GT(inText(61, 13, 160, 28), 20) << "header";
      EXPECT_GT(inText(69, 28, 296, 74), 100) << "message";
      EXPECT_GE(ContrastRatio(scheme.text, shot.At(300, 60)), 4.5);
      // The classic close button, exactly as the system draws it.
      const RECT button{312, 10, 327, 25};
      const WindowDC screen(nullptr);
      const UniqueMemDC mem(::CreateCompatibleDC(screen.get()));
      const UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), 15, 15));
      ASSERT_TRUE(mem && bitmap);
      {
        const SelectObjectScope keep(mem.get(), bitmap.get());
        RECT r{0, 0, 15, 15};
        ::DrawFrameControl(mem.get(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        int differ = 0;
        for (int y = 0; y < 15; ++y)
          for (int x = 0; x < 15; ++x) differ += ::GetPixel(mem.get(), x, y) != shot.At(button.left + x, button.top + y);
        EXPECT_EQ(0, differ) << "pixels of the close button unlike the classic one";
      }
    }
    // Off again: its own blues.
    ::SendMessageW(Wnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_TRUE(WaitFor([&] { return Capture(Wnd()).At(20, 8) == kBodyTop; }, 2000)) << "the blues did not come back";
  }
}

TEST_F(Notice, InHighContrastTheMessageUnderThePointerIsInTheSchemesLinkColour) {
  // A window of ours in the foreground makes us the active application.
  TForm* other = TComponent::Create<TForm>(*owner_);
  other->SetBounds(50, 50, 200, 120);
  other->Show();
  ASSERT_TRUE(MakeForeground(other->Handle())) << "a window of ours did not become the foreground window";
  ShowFully();
  const COLORREF window = RGB(0, 0, 0), link = RGB(0, 255, 255);
  const HighContrastScheme on(window, RGB(255, 255, 0), RGB(0, 255, 0), link);
  ::SendMessageW(Wnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  ASSERT_TRUE(WaitFor([&] { return Capture(Wnd()).At(20, 70) == window; }, 2000))
      << "the body is not in the scheme's window colour";
  const auto inLink = [&] {
    const Capture shot(Wnd());
    int n = 0;
    for (int y = 26; y < 75; ++y)
      for (int x = 69; x < 297; ++x) n += shot.At(x, y) == link;
    return n;
  };
  EXPECT_EQ(0, inLink()) << "the message is in the link colour with the pointer away";
  PointerTo(100, 38);
  Send(WM_MOUSEMOVE, 100, 38);
  EXPECT_TRUE(WaitFor([&] { return inLink() > 100; }, 2000))
      << "under the pointer only " << inLink() << " pixels of the message are in the scheme's link colour";
}
