// The message box (the task dialog), as the About box and the error of a second start use it: its
// caption, icon, text and button, where it shows, how it is closed, and its modality.
#include <gtest/gtest.h>

#include "foreground.h"
#include "pump.h"
#include "pointer.h"
#include "readback.h"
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
  ASSERT_TRUE(MakeForeground(other->Handle())) << "our other form did not become the foreground window";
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
