// The start-up notice window for real, in this process: its timers and the pointer driving its fades, its
// place, its styles, what the pointer does to it; and the message box (the task dialog).
#include <gtest/gtest.h>

#include "pump.h"
#include "screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/alertlayout.h"
#include "kit/alertpainter.h"
#include "kit/desktopalert.h"
#include "kit/dialogs.h"
#include "kit/application.h"
#include "kit/graphics.h"
#include "kit/sysutils.h"
#include "res/resource.h"

namespace {


int Opacity(HWND wnd) {
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!::GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
  return alpha;
}

// Handles messages one at a time and notes the opacity after each one that changed it, until
// `done` holds or `ms` pass.
std::vector<int> WatchOpacity(HWND wnd, DWORD ms, const std::function<bool()>& done) {
  std::vector<int> seen{Opacity(wnd)};
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (::GetTickCount64() < end && !done()) {
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::Sleep(1);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    const int now = Opacity(wnd);
    if (now != seen.back()) seen.push_back(now);
  }
  return seen;
}

bool WaitFor(const std::function<bool()>& condition, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!condition()) {
    if (::GetTickCount64() >= end) return false;
    Pump(5);
  }
  return true;
}

// Puts the pointer there and waits until the system reports it there and keeps it there (a late
// motion event from the display can still bring back an older place).
void MovePointer(int x, int y) {
  const auto there = [&] {
    POINT p{};
    ::GetCursorPos(&p);
    return p.x == x && p.y == y;
  };
  for (int attempt = 0; attempt < 10; ++attempt) {
    ::SetCursorPos(x, y);
    if (!WaitFor(there, 500)) continue;
    Pump(50);
    if (there()) return;
  }
  POINT p{};
  ::GetCursorPos(&p);
  ADD_FAILURE() << "the pointer did not stay at " << x << "," << y << " (the system reports it at " << p.x << ","
                << p.y << ")";
}

RECT WorkArea() {
  RECT r{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

std::string Hex(COLORREF c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

const std::vector<int> kFadeIn{0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
const std::vector<int> kFadeOut{230, 204, 179, 153, 128, 102, 77, 51, 26, 0};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The notice window

namespace {

class Notice : public ::testing::Test {
 protected:
  void SetUp() override {
    MovePointer(40, 40);  // away from the corner
    app_ = std::make_unique<TApplication>();
    Application->Initialize();
    Application->SetTitle(L"Trevelyx 1.0");
    owner_ = std::make_unique<TComponent>(nullptr);
    alert_ = TComponent::Create<TJvDesktopAlert>(*owner_);
    alert_->HeaderText = L"Trevelyx 1.0";
    alert_->MessageText =
        L"Trevelyx is running minimized\r\nUse Shift+BackSpace to enable /  disable\r\nRight click on the cross icon "
        L"for menu";
    const UniqueIcon icon = LoadIconResource(IDI_MAINICON, 48);
    alert_->SetImage(icon.get());
  }
  void TearDown() override {
    owner_.reset();
    app_.reset();
  }

  HWND Wnd() const { return alert_->WindowHandle(); }
  bool Visible() const { return ::IsWindowVisible(Wnd()) != FALSE; }
  // A point on the notice, in screen coordinates, from window coordinates.
  POINT At(int x, int y) const {
    const RECT r = WindowRect(Wnd());
    return POINT{r.left + x, r.top + y};
  }
  void PointerTo(int x, int y) {
    const POINT p = At(x, y);
    MovePointer(p.x, p.y);
  }
  void Send(UINT msg, int x, int y, WPARAM keys = 0) {
    ::SendMessageW(Wnd(), msg, keys, MAKELPARAM(x, y));
  }
  // A drag as the window sees it: each mouse message posted with the pointer really there, so the
  // message's own position (GetMessagePos) is the pointer's.
  // A drag with the real mouse: press, four moves with the button held, release.
  void Drag(POINT from, POINT to) {
    const auto send = [](POINT screen, DWORD button) {
      INPUT in{};
      in.type = INPUT_MOUSE;
      in.mi.dx = static_cast<LONG>((screen.x * 65536LL + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
      in.mi.dy = static_cast<LONG>((screen.y * 65536LL + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
      in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
      ::SendInput(1, &in, sizeof in);
      Pump(40);
    };
    send(from, 0);
    send(from, MOUSEEVENTF_LEFTDOWN);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
      send(POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps}, 0);
    send(to, MOUSEEVENTF_LEFTUP);
    Pump(60);
  }
  void ShowFully() {
    alert_->Execute();
    ASSERT_TRUE(WaitFor([&] { return Opacity(Wnd()) == 255; }, 10000))
        << "the notice was not fully shown; opacity " << Opacity(Wnd());
  }
  // Moves the pointer away and expects the whole fade-out, from the top, then the notice hidden.
  void ExpectFadeOutOnceAway() {
    MovePointer(40, 40);
    const AlertTiming& t = alert_->StyleOptions;
    const DWORD fadeMs = t.EndInterval * t.EndSteps;
    std::vector<int> out = WatchOpacity(Wnd(), 2 * fadeMs + 2000, [&] { return !Visible(); });
    EXPECT_FALSE(Visible()) << "the notice was not hidden within " << 2 * fadeMs + 2000 << " ms of the pointer leaving";
    // From fully shown: the first step may already have come while the pointer was being moved.
    while (!out.empty() && out.front() == 255) out.erase(out.begin());
    EXPECT_EQ(kFadeOut, out);
  }

  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TComponent> owner_;
  TJvDesktopAlert* alert_ = nullptr;
};

}  // namespace

TEST_F(Notice, ShowsAsANonActivatingTopmostToolWindowInTheCornerOfTheWorkArea) {
  EXPECT_EQ(nullptr, Wnd()) << "no window before it is first shown";
  HWND activeBefore = ::GetActiveWindow();
  HWND foregroundBefore = ::GetForegroundWindow();
  alert_->Execute();
  ASSERT_NE(nullptr, Wnd());
  EXPECT_TRUE(Visible());
  EXPECT_TRUE(alert_->Showing());

  const RECT r = WindowRect(Wnd());
  const RECT work = WorkArea();
  EXPECT_EQ(329, r.right - r.left);
  EXPECT_EQ(76, r.bottom - r.top);
  EXPECT_EQ(work.right, r.right);
  EXPECT_EQ(work.bottom, r.bottom);

  const LONG_PTR style = ::GetWindowLongPtrW(Wnd(), GWL_STYLE);
  const LONG_PTR ex = ::GetWindowLongPtrW(Wnd(), GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
  for (LONG_PTR bit : {LONG_PTR{WS_EX_TOPMOST}, LONG_PTR{WS_EX_TOOLWINDOW}, LONG_PTR{WS_EX_NOACTIVATE}, LONG_PTR{WS_EX_LAYERED}})
    EXPECT_TRUE(ex & bit) << std::hex << bit;
  EXPECT_FALSE(ex & WS_EX_APPWINDOW);
  // Owned by the application window, so it never gets a taskbar button of its own.
  EXPECT_EQ(Application->Handle(), ::GetWindow(Wnd(), GW_OWNER));
  // Showing it counts as a form becoming visible: the application window shows with it.
  EXPECT_TRUE(::IsWindowVisible(Application->Handle()));

  Pump(100);
  EXPECT_NE(Wnd(), ::GetActiveWindow());
  EXPECT_NE(Wnd(), ::GetForegroundWindow());
  EXPECT_NE(Wnd(), ::GetFocus());
  EXPECT_EQ(activeBefore, ::GetActiveWindow());
  EXPECT_EQ(foregroundBefore, ::GetForegroundWindow());
  // A click does not activate it.
  EXPECT_EQ(MA_NOACTIVATE, ::SendMessageW(Wnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Wnd()),
                                          MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
}

TEST_F(Notice, FadesInStaysTheDisplayTimeAndFadesOutWithThePointerAway) {
  alert_->Execute();
  EXPECT_EQ(0, Opacity(Wnd())) << "starts fully transparent";
  const ULONGLONG start = ::GetTickCount64();
  std::vector<int> in = WatchOpacity(Wnd(), 3000, [&] { return Opacity(Wnd()) == 255; });
  const ULONGLONG opaqueAt = ::GetTickCount64();
  EXPECT_EQ(kFadeIn, in);
  EXPECT_GE(opaqueAt - start, 9u * 20u) << "ten steps of 25 ms";

  std::vector<int> out = WatchOpacity(Wnd(), 8000, [&] { return !Visible(); });
  const ULONGLONG hiddenAt = ::GetTickCount64();
  ASSERT_FALSE(Visible());
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(255, out.front());
  out.erase(out.begin());
  EXPECT_EQ(kFadeOut, out);
  // Fully shown for the display time (3000 ms) and ten 50-ms steps after it. How late a loaded
  // machine lets the timers come says nothing of the program: the exact times are the timeline's,
  // table-tested without a window.
  EXPECT_GE(hiddenAt - opaqueAt, 3000u + 9u * 40u);
  EXPECT_FALSE(alert_->Showing());
  // Hidden, not destroyed: it lives as long as its owner.
  EXPECT_TRUE(::IsWindow(Wnd()));
  HWND wnd = Wnd();
  owner_.reset();
  EXPECT_FALSE(::IsWindow(wnd));
}

TEST_F(Notice, StaysWhileThePointerIsOverItAndFadesOutAfterItLeaves) {
  alert_->StyleOptions.DisplayDuration = 300;
  ShowFully();
  PointerTo(250, 60);  // a free spot of the body
  Pump(1200);
  EXPECT_TRUE(Visible());
  EXPECT_EQ(255, Opacity(Wnd()));
  ExpectFadeOutOnceAway();
}

TEST_F(Notice, ThePointerComingBackDuringTheFadeOutMakesItOpaqueAndTheFadeStartsAfresh) {
  alert_->StyleOptions.DisplayDuration = 200;
  // A slow fade-out, so that the pointer arrives while it is still under way however long moving
  // it takes here: at 153 four steps of 400 ms are left.
  alert_->StyleOptions.EndInterval = 400;
  ShowFully();
  // Wait for the fade-out to be under way, then put the pointer on it.
  ASSERT_TRUE(WaitFor([&] { return Opacity(Wnd()) <= 153; }, 6000)) << "the fade-out did not begin";
  PointerTo(320, 50);
  ASSERT_TRUE(Visible()) << "the notice faded out before the pointer came back";
  ASSERT_TRUE(WaitFor([&] { return Opacity(Wnd()) == 255; }, 2000))
      << "the notice did not become opaque with the pointer on it; opacity " << Opacity(Wnd());
  Pump(600);
  EXPECT_TRUE(Visible());
  EXPECT_EQ(255, Opacity(Wnd()));
  ExpectFadeOutOnceAway();
}

TEST_F(Notice, TheCloseButtonHidesItAtOnceAndExecuteShowsItAgainInTheCorner) {
  ShowFully();
  const RECT home = WindowRect(Wnd());
  // Pressing and letting go elsewhere does nothing; on the button it hides the notice.
  Send(WM_LBUTTONDOWN, 319, 17, MK_LBUTTON);
  Send(WM_LBUTTONUP, 200, 60);
  EXPECT_TRUE(Visible());
  Send(WM_LBUTTONDOWN, 319, 17, MK_LBUTTON);
  Send(WM_LBUTTONUP, 319, 17);
  EXPECT_FALSE(Visible());
  EXPECT_FALSE(alert_->Showing());
  EXPECT_EQ(255, Opacity(Wnd())) << "no fade on the way out";
  Pump(300);
  EXPECT_FALSE(Visible());

  // Moved away by hand, then shown again: back in the corner, from transparent.
  ::SetWindowPos(Wnd(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  alert_->Execute();
  EXPECT_TRUE(Visible());
  EXPECT_EQ(0, Opacity(Wnd()));
  const RECT again = WindowRect(Wnd());
  EXPECT_EQ(home.left, again.left);
  EXPECT_EQ(home.top, again.top);
}

TEST_F(Notice, DraggedByAFreeSpotItStaysWhereDroppedButNotByTheIconOrTheTexts) {
  ShowFully();
  const struct {
    const char* what;
    int x, y;
    bool moves;
  } kGrips[] = {
      {"caption strip", 100, 3, true},  {"free body spot", 300, 65, true}, {"left of the icon", 3, 40, true},
      {"icon", 30, 35, false},          {"header", 70, 18, false},        {"message", 100, 40, false},
  };
  for (const auto& g : kGrips) {
    SCOPED_TRACE(g.what);
    const RECT before = WindowRect(Wnd());
    Drag(At(g.x, g.y), POINT{before.left + g.x - 200, before.top + g.y - 150});
    const RECT after = WindowRect(Wnd());
    EXPECT_EQ(g.moves ? before.left - 200 : before.left, after.left);
    EXPECT_EQ(g.moves ? before.top - 150 : before.top, after.top);
    EXPECT_EQ(329, after.right - after.left);
    EXPECT_EQ(::GetCapture(), nullptr) << "the capture is given back";
    EXPECT_NE(Wnd(), ::GetActiveWindow());
    // Put it back in the corner for the next grip.
    ::SetWindowPos(Wnd(), nullptr, before.left, before.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(50);
  }
  // Dropped somewhere, it stays there while it is shown.
  const RECT before = WindowRect(Wnd());
  Drag(At(150, 4), POINT{before.left + 150 - 400, before.top + 4 - 300});
  Pump(300);
  EXPECT_EQ(before.left - 400, WindowRect(Wnd()).left);
  EXPECT_EQ(before.top - 300, WindowRect(Wnd()).top);
  EXPECT_TRUE(Visible());
}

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
  ::SetForegroundWindow(other->Handle());
  Pump(100);
  ASSERT_EQ(other->Handle(), ::GetForegroundWindow());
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
  if (elsewhere && ::SetForegroundWindow(elsewhere)) {
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == elsewhere; }, 1000))
        << "still false after 1000 ms: ::GetForegroundWindow() == elsewhere";
    EXPECT_TRUE(WaitFor(plain, 2000)) << "still lit with another application in the foreground";
    ::SetForegroundWindow(other->Handle());
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == other->Handle(); }, 1000))
        << "still false after 1000 ms: ::GetForegroundWindow() == other->Handle()";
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

// High contrast on and a scheme's colours in this process, for as long as it lives. Wine cannot
// switch high contrast on, and its SetSysColors reaches only this process.
class HighContrastScheme {
 public:
  HighContrastScheme(COLORREF window, COLORREF text, COLORREF frame, COLORREF link) {
    for (int i = 0; i < 4; ++i) saved_[i] = ::GetSysColor(kElements[i]);
    const COLORREF colours[4] = {window, text, frame, link};
    ::SetSysColors(4, kElements, colours);
    previous_ = SetHighContrastProbe([] { return true; });
  }
  ~HighContrastScheme() {
    SetHighContrastProbe(previous_);
    ::SetSysColors(4, kElements, saved_);
  }
  HighContrastScheme(const HighContrastScheme&) = delete;
  HighContrastScheme& operator=(const HighContrastScheme&) = delete;

 private:
  static constexpr INT kElements[4] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_WINDOWFRAME, COLOR_HOTLIGHT};
  COLORREF saved_[4] = {};
  HighContrastProbe previous_ = nullptr;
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

// ---------------------------------------------------------------------------------------------
// Message boxes

namespace {

// What a box looked like from inside its own modal loop, and what was done to it.
struct BoxVisit {
  std::function<void(HWND box)> act;
  int ticks = 0;
  HWND box = nullptr;
  std::wstring caption;
  RECT rect{};
  std::vector<std::wstring> texts;
  std::wstring defaultButton;
  bool hasIcon = false;
  std::vector<DWORD> icon;  // its picture (IconPicture)
  bool enabledOwner = true;
  int ticksAfter = 0;
  bool stuck = false;  // it did not go away when acted on
};

BoxVisit* g_visit = nullptr;  // the one the timer below reports to

// An icon's picture at the large icon size, drawn over white: to tell one icon from another.
std::vector<DWORD> IconPicture(HICON icon) {
  const int size = ::GetSystemMetrics(SM_CXICON);
  const BITMAPINFO bi = TopDownBitmapInfo(size, size);
  const UniqueMemDC dc(::CreateCompatibleDC(nullptr));
  void* bits = nullptr;
  const UniqueBitmap dib(::CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dc || !dib || !bits) return {};
  auto* px = static_cast<DWORD*>(bits);
  std::fill(px, px + size * size, 0x00FFFFFFu);
  {
    const SelectObjectScope keep(dc.get(), dib.get());
    ::DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
  }
  return std::vector<DWORD>(px, px + size * size);
}

BOOL CALLBACK FindOurBox(HWND wnd, LPARAM lp) {
  if (Application && wnd == Application->Handle()) return TRUE;
  if (::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd) && (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CAPTION)) {
    *reinterpret_cast<HWND*>(lp) = wnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK ReadChild(HWND wnd, LPARAM lp) {
  auto* v = reinterpret_cast<BoxVisit*>(lp);
  wchar_t cls[64] = {};
  ::GetClassNameW(wnd, cls, 64);
  const int length = ::GetWindowTextLengthW(wnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(wnd, &text[0], length + 1)));
  const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
  if (!_wcsicmp(cls, L"Static") && (style & SS_TYPEMASK) == SS_ICON) {
    if (HICON icon = reinterpret_cast<HICON>(::SendMessageW(wnd, STM_GETICON, 0, 0))) {
      v->hasIcon = true;
      v->icon = IconPicture(icon);
    }
  } else if (!text.empty()) {
    v->texts.push_back(text);
  }
  if (!_wcsicmp(cls, L"Button") && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) v->defaultButton = text;
  return TRUE;
}

void CALLBACK VisitTick(HWND, UINT, UINT_PTR, DWORD) {
  BoxVisit* v = g_visit;
  if (!v) return;
  ++v->ticks;
  if (v->box) {
    // Acted on already: a box still up after two seconds did not answer, close it so the test
    // goes on.
    if (::IsWindow(v->box) && ::IsWindowVisible(v->box) && ++v->ticksAfter == 60) {
      v->stuck = true;
      ::PostMessageW(v->box, WM_CLOSE, 0, 0);
    }
    return;
  }
  if (v->ticks < 3) return;  // let it settle: a few ticks while the box is up
  HWND box = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindOurBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  v->box = box;
  wchar_t caption[128] = {};
  ::GetWindowTextW(box, caption, 128);
  v->caption = caption;
  ::GetWindowRect(box, &v->rect);
  ::EnumChildWindows(box, ReadChild, reinterpret_cast<LPARAM>(v));
  if (Application) v->enabledOwner = ::IsWindowEnabled(Application->Handle()) != FALSE;
  v->act(box);
}

void PostKey(HWND box, WORD key) {
  HWND target = ::GetFocus();
  if (!target) target = box;
  ::PostMessageW(target, WM_KEYDOWN, key, 1);
  ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

BOOL CALLBACK FindButton(HWND wnd, LPARAM lp) {
  auto* want = reinterpret_cast<std::pair<const wchar_t*, HWND>*>(lp);
  wchar_t text[64] = {};
  ::GetWindowTextW(wnd, text, 64);
  if (std::wstring(text) == want->first) {
    want->second = wnd;
    return FALSE;
  }
  return TRUE;
}

void ClickButton(HWND box, const wchar_t* text) {
  std::pair<const wchar_t*, HWND> want{text, nullptr};
  ::EnumChildWindows(box, FindButton, reinterpret_cast<LPARAM>(&want));
  if (want.second) ::PostMessageW(want.second, BM_CLICK, 0, 0);
}

// Runs `show` with a timer that visits the box from inside its modal loop.
int Visit(BoxVisit& v, const std::function<int()>& show) {
  g_visit = &v;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, VisitTick);
  const int result = show();
  ::KillTimer(nullptr, timer);
  g_visit = nullptr;
  return result;
}

bool CentredIn(const RECT& r, const RECT& work) {
  const int dx = (r.left + r.right) - (work.left + work.right);
  const int dy = (r.top + r.bottom) - (work.top + work.bottom);
  return std::abs(dx) <= 2 && std::abs(dy) <= 2;
}

const wchar_t kAbout[] = L"First line of the box\n\rSecond line, 2012\n\rhttps://example.invalid/";

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MovePointer(300, 300);
    app_ = std::make_unique<TApplication>();
    Application->Initialize();
    Application->SetTitle(L"Trevelyx 1.0");
  }
  void TearDown() override { app_.reset(); }
  std::unique_ptr<TApplication> app_;
};

}  // namespace

// Centred in the work area, or at a given place; closed each way the user can.
TEST_F(MessageBoxTest, TaskDialogShowsCaptionIconTextAndADefaultOkCentredOrAtItsPlace) {
  const struct {
    const char* how;
    std::function<void(HWND)> act;
    int result;
    POINT at;  // (-1, -1): centred
  } kWays[] = {
      {"Enter", [](HWND box) { PostKey(box, VK_RETURN); }, IDOK, {-1, -1}},
      {"OK button", [](HWND box) { ClickButton(box, L"OK"); }, IDOK, {-1, -1}},
      {"Esc", [](HWND box) { PostKey(box, VK_ESCAPE); }, IDCANCEL, {-1, -1}},
      {"close box", [](HWND box) { ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL, {-1, -1}},
      {"Enter, at a given place", [](HWND box) { PostKey(box, VK_RETURN); }, IDOK, {30, 40}},
  };
  for (const auto& w : kWays) {
    SCOPED_TRACE(w.how);
    BoxVisit v;
    v.act = w.act;
    const int result =
        Visit(v, [&w] { return MessageDlgPos(kAbout, TMsgDlgType::mtInformation, w.at.x, w.at.y); });
    ASSERT_NE(nullptr, v.box);
    EXPECT_FALSE(v.stuck);
    EXPECT_EQ(w.result, result);
    EXPECT_GE(v.ticks, 3) << "timers keep running while the box is open";
    EXPECT_EQ(L"Information", v.caption);
    EXPECT_TRUE(v.hasIcon);
    EXPECT_TRUE(v.icon == IconPicture(::LoadIconW(nullptr, IDI_INFORMATION))) << "not the system's information icon";
    EXPECT_EQ(L"OK", v.defaultButton);
    bool textShown = false;
    for (const std::wstring& t : v.texts) textShown |= t == kAbout;
    EXPECT_TRUE(textShown);
    if (w.at.x < 0) {
      EXPECT_TRUE(CentredIn(v.rect, WorkArea()));
    } else {
      EXPECT_EQ(w.at.x, v.rect.left);
      EXPECT_EQ(w.at.y, v.rect.top);
    }
    EXPECT_FALSE(v.enabledOwner) << "modal to the application window";
    EXPECT_FALSE(::IsWindow(v.box));
    EXPECT_TRUE(::IsWindowEnabled(Application->Handle()));
  }
}

TEST_F(MessageBoxTest, TheBoxIsModalToOurOtherWindowsWhichStillGetRaisedWithoutTakingTheActivation) {
  // A visible form of ours, raised the way the overlay's tick raises itself.
  TForm* other = TComponent::Create<TForm>(*app_);
  other->SetBounds(20, 20, 150, 100);
  other->Show();
  Pump(50);
  ASSERT_TRUE(::IsWindowEnabled(other->Handle()));
  bool otherEnabled = true;
  HWND activeAfterRaise = nullptr;
  BoxVisit v;
  v.act = [&](HWND box) {
    otherEnabled = ::IsWindowEnabled(other->Handle()) != FALSE;
    other->BringToFront();
    activeAfterRaise = ::GetActiveWindow();
    PostKey(box, VK_ESCAPE);
  };
  EXPECT_EQ(IDCANCEL, Visit(v, [] { return MessageDlgPos(kAbout, TMsgDlgType::mtInformation, -1, -1); }));
  ASSERT_NE(nullptr, v.box);
  EXPECT_FALSE(v.stuck);
  EXPECT_FALSE(otherEnabled) << "disabled while the box is up";
  EXPECT_EQ(v.box, activeAfterRaise) << "the box keeps the activation";
  EXPECT_TRUE(::IsWindowEnabled(other->Handle())) << "enabled again afterwards";
}

// In high contrast the message under the pointer takes the scheme's own colour for links (which
// the scheme chooses to stand out from its text and window colours), not navy or another of its
// colours.
TEST_F(Notice, InHighContrastTheMessageUnderThePointerIsInTheSchemesLinkColour) {
  // A window of ours in the foreground makes us the active application.
  TForm* other = TComponent::Create<TForm>(*owner_);
  other->SetBounds(50, 50, 200, 120);
  other->Show();
  ::SetForegroundWindow(other->Handle());
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == other->Handle(); }, 1000))
      << "a window of ours did not become the foreground window";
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
