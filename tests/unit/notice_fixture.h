// The start-up notice made in this process as the program makes it, and what its tests read of it:
// its opacity over time, its colours written out.
#pragma once

#include <gtest/gtest.h>

#include "pump.h"
#include "pointer.h"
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



// Handles messages one at a time and notes the opacity after each one that changed it, until
// `done` holds or `ms` pass.
inline std::vector<int> WatchOpacity(HWND wnd, DWORD ms, const std::function<bool()>& done) {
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

inline std::string Hex(COLORREF c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

inline const std::vector<int> kFadeIn{0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
inline const std::vector<int> kFadeOut{230, 204, 179, 153, 128, 102, 77, 51, 26, 0};


// The notice window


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
    // Handled: this thread has taken the release (its state of the button is up), and no drag holds
    // the mouse any longer.
    if (!PumpUntil([&] { return !(::GetKeyState(VK_LBUTTON) & 0x8000) && ::GetCapture() != Wnd(); }, 2000))
      ADD_FAILURE() << "the drag's release was not handled within 2 s";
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


