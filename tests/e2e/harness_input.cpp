// The user's hands: the pointer, clicks and keys, through SendInput or the X server.
#include "harness.h"
#include "harness_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace e2e {

void MouseAt(POINT at, DWORD buttonFlags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 over the primary screen.
  in.mi.dx = static_cast<LONG>((at.x * 65536LL + 32768) / ScreenSize(SM_CXSCREEN));
  in.mi.dy = static_cast<LONG>((at.y * 65536LL + 32768) / ScreenSize(SM_CYSCREEN));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttonFlags;
  ::SendInput(1, &in, sizeof in);
}

void MovePointer(int x, int y) {
  MouseAt(POINT{x, y}, 0);
  // Wine moves the display's pointer only when the move changes where it believes the pointer is.
  // A late report from another program can have given it this place already while the display's
  // pointer stayed where it was; Wine then reads the display's place back a moment later and the
  // pointer seems to jump away. The display's pointer is put there too (nothing happens when it is).
  const POINT origin = RootOrigin();
  const int rootX = x - origin.x, rootY = y - origin.y;
  if (RunOnHost("xdotool mousemove " + std::to_string(rootX) + " " + std::to_string(rootY)) != 0)
    ADD_FAILURE() << "xdotool mousemove " << rootX << " " << rootY << " failed";
  POINT p{};
  if (!WaitUntil([&] {
        ::GetCursorPos(&p);
        return p.x == x && p.y == y;
      }, 1000, 5))
    ADD_FAILURE() << "the pointer was moved to " << x << "," << y << ", but the system still reports it at " << p.x
                  << "," << p.y << " after 1 s";
}

bool MovePointerSteadily(int x, int y) {
  const auto there = [&] {
    POINT p{};
    ::GetCursorPos(&p);
    return p.x == x && p.y == y;
  };
  const ULONGLONG end = ::GetTickCount64() + 3000;
  MovePointer(x, y);
  do {
    if (!there()) MovePointer(x, y);  // an older place came in after the move
    bool steady = there();
    for (int look = 0; look < 4 && steady; ++look) {
      Pump(75);
      steady = there();
    }
    if (steady) return true;
  } while (::GetTickCount64() < end);
  return false;
}

void ClickSteadily(int x, int y, bool right) {
  if (!MovePointerSteadily(x, y)) {
    POINT p{};
    ::GetCursorPos(&p);
    ADD_FAILURE() << "the pointer did not settle at " << x << "," << y << " for a click (the system reports it at "
                  << p.x << "," << p.y << ")";
  }
  Click(x, y, right);
}

void Click(int x, int y, bool right) {
  MovePointer(x, y);
  // The press and release carry the position themselves: sent right after a move, a bare press
  // can still land where the pointer was before.
  INPUT in[2] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = static_cast<LONG>((x * 65536LL + 32768) / ScreenSize(SM_CXSCREEN));
    i.mi.dy = static_cast<LONG>((y * 65536LL + 32768) / ScreenSize(SM_CYSCREEN));
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
  ::SendInput(1, &in[0], sizeof(INPUT));
  Pump(30);
  ::SendInput(1, &in[1], sizeof(INPUT));
  Pump(30);
}

namespace {
// The X key name of a virtual key, as xdotool takes it.
std::string KeySym(WORD vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(::tolower(vk)));
  switch (vk) {
    case VK_SHIFT: return "shift";
    case VK_CONTROL: return "ctrl";
    case VK_MENU: return "alt";
    case VK_BACK: return "BackSpace";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Return";
    case VK_ESCAPE: return "Escape";
    case VK_SPACE: return "space";
    case VK_UP: return "Up";
    case VK_DOWN: return "Down";
    case VK_LEFT: return "Left";
    case VK_RIGHT: return "Right";
    case VK_F4: return "F4";
    default: return "";
  }
}
}  // namespace

void PressKeys(const std::vector<WORD>& keys) {
  std::string chord;
  for (WORD k : keys) {
    const std::string sym = KeySym(k);
    if (sym.empty()) {
      ADD_FAILURE() << "no X key name for virtual key " << k;
      return;
    }
    chord += (chord.empty() ? "" : "+") + sym;
  }
  if (RunOnHost("xdotool key --clearmodifiers " + chord) != 0) ADD_FAILURE() << "xdotool key " << chord << " failed";
  Pump(30);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) PressKeys({static_cast<WORD>(::towupper(c))});
  Pump(100);
}

void SendInputKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> in;
  for (WORD k : keys) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    in.push_back(i);
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *it;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Pump(30);
}

void PressShiftBackSpace() { PressKeys({VK_SHIFT, VK_BACK}); }

void ClickThroughX(POINT at, int button) {
  const POINT origin = RootOrigin();
  const std::string command = "xdotool mousemove " + std::to_string(at.x - origin.x) + " " +
                              std::to_string(at.y - origin.y) + " click " + std::to_string(button);
  if (RunOnHost(command) != 0) ADD_FAILURE() << command << " failed";
}

}  // namespace e2e
