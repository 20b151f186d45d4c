// Wine's own Notepad beside Trevelyx, for the tests of where the keyboard goes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "harness.h"

namespace e2e {

// Wine's own Notepad: a real program of someone else's with a text field, typed into for real.
class Notepad {
 public:
  // `rest`: where the pointer goes after a click into it.
  explicit Notepad(POINT rest) : rest_(rest), process_(L"C:\\windows\\system32\\notepad.exe") {
    WaitUntil([this] {
      window_ = FindWindowOf(process_.Id(), [](HWND w) { return ::IsWindowVisible(w) && ClassOf(w) == L"Notepad"; });
      edit_ = window_ ? ::FindWindowExW(window_, nullptr, L"Edit", nullptr) : nullptr;
      return edit_ != nullptr;
    }, 10000);
  }
  ~Notepad() { process_.Kill(); }

  bool Started() const { return edit_ != nullptr; }
  HWND Window() const { return window_; }
  // Keys reach its text field: it is the foreground window, has put its keyboard focus back in the
  // field, and the X keyboard focus is no longer with another program (XFocusWith). It sets its focus itself a moment after it becomes
  // the foreground window, when it handles its activation; a key pressed in between goes to its
  // frame and is lost.
  bool HasKeyboard() const { return HasWindowsKeyboard() && XFocusWith(window_); }
  // Windows' half of it: the foreground window, with its keyboard focus in the text field.
  bool HasWindowsKeyboard() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetForegroundWindow() == window_ &&
           ::GetGUIThreadInfo(::GetWindowThreadProcessId(window_, nullptr), &info) && info.hwndFocus == edit_;
  }
  // Where its keyboard is now, for a failure message.
  std::string KeyboardAt() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window_, nullptr), &info);
    HWND foreground = ::GetForegroundWindow();
    return "the foreground window is " + ::testing::PrintToString(ClassOf(foreground)) + " " +
           ::testing::PrintToString(TextOf(foreground)) + ", Notepad's focus " +
           (info.hwndFocus == edit_ ? "its text field" : info.hwndFocus ? ::testing::PrintToString(ClassOf(info.hwndFocus)) : "none") +
           "; " + InputState();
  }
  const Process& Proc() const { return process_; }

  // Clicks into its text field, as a user does before typing; true once it has the keyboard.
  bool Focus() {
    RECT r;
    ::GetWindowRect(edit_, &r);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MovePointer(rest_.x, rest_.y);
    return WaitUntil([this] { return HasKeyboard(); }, 3000);
  }
  // Types lower-case letters with the keyboard, one key at a time, into whatever has the focus.
  void Type(const std::wstring& letters) { TypeText(letters); }
  std::wstring Text() const {
    wchar_t text[512] = {};
    ::SendMessageW(edit_, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return text;
  }
  void Clear() { ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"")); }
  // Nothing to save: Alt+F4 then closes it without asking.
  void MarkSaved() { ::SendMessageW(edit_, EM_SETMODIFY, FALSE, 0); }

 private:
  POINT rest_;
  Process process_;
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
};

}  // namespace e2e
