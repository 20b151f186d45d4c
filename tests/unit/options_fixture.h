// The Options dialog made in this process, alone or opened by the program as it opens it, and what
// its tests use on it: its windows found, keys posted, steps run from inside its modal loop, the
// colours the list must hold.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "colours.h"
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



// The colour the tests choose in the dialog (the program itself names only the colours it draws with).
inline constexpr TColor clRed = 0x000000FFu;

// A window's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND wnd) {
  RECT r;
  ::GetWindowRect(wnd, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(wnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline std::wstring TextOf(HWND wnd) {
  wchar_t text[256] = {};
  ::GetWindowTextW(wnd, text, 256);
  return text;
}

inline std::wstring ListText(HWND list, int index) {
  wchar_t text[256] = {};
  ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

inline std::wstring ComboText(HWND combo, int index) {
  wchar_t text[256] = {};
  ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}


inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline BOOL CALLBACK FindShownOptions(HWND w, LPARAM lp) {
  if (::IsWindowVisible(w) && TextOf(w) == L"Options") {
    *reinterpret_cast<HWND*>(lp) = w;
    return FALSE;
  }
  return TRUE;
}

// The Options window this thread has on screen, and the dialog object behind it.
inline TForm2* ShownDialog() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindShownOptions, reinterpret_cast<LPARAM>(&found));
  return found ? dynamic_cast<TForm2*>(Window::FromHandle(found)) : nullptr;
}

inline BOOL CALLBACK FindAnyOptions(HWND w, LPARAM lp) {
  if (TextOf(w) != L"Options") return TRUE;
  *reinterpret_cast<HWND*>(lp) = w;
  return FALSE;
}

// The Options window of this thread, shown or not.
inline HWND OptionsWindow() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindAnyOptions, reinterpret_cast<LPARAM>(&found));
  return found;
}

inline bool AnyOptionsWindow() { return OptionsWindow() != nullptr; }

// Handles this thread's messages until no Options window of this thread is left (a released dialog
// frees itself from the loop); false if one is still there after two seconds.
inline bool OptionsWindowsFreed() { return PumpUntil([] { return !AnyOptionsWindow(); }, 2000); }

inline void PostKey(HWND to, WORD vk) {
  const UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  ::PostMessageW(to, WM_KEYDOWN, vk, static_cast<LPARAM>(1 | (scan << 16)));
  ::PostMessageW(to, WM_KEYUP, vk, static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31)));
}
inline void PostKeyToFocus(WORD vk) { PostKey(::GetFocus(), vk); }
inline bool DroppedDown(TComboBox* box) { return ::SendMessageW(box->Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0; }
// Moves the focus the way the dialog manager does for Tab, which moves the default look with it.
inline void MoveFocus(TForm* dialog, TWinControl* to) {
  ::SendMessageW(dialog->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(to->Handle()), TRUE);
}
inline void PostAltF4(HWND to) {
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
  // How many times the script has looked for a shown dialog: a step still to run would have run at
  // the first look that found one.
  int Looks() const { return looks_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalScript* self = current_;
    if (!self) return;
    ++self->looks_;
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

  inline static ModalScript* current_ = nullptr;
  std::vector<Step> steps_;
  size_t next_ = 0;
  int idle_ = 0;
  int looks_ = 0;
  bool forced_ = false;
  UINT_PTR timer_ = 0;
};

// The colours as the list must hold them, row by row.
struct ExpectedColor {
  const wchar_t* name;
  TColor value;
};
inline const ExpectedColor kExpectedColors[] = {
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
inline constexpr int kExpectedCount = static_cast<int>(sizeof kExpectedColors / sizeof kExpectedColors[0]);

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


// The dialog opened the way the program opens it, with the main form there.

class OptionsWithMainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = StartApplication();
    ASSERT_NE(nullptr, Form1);
    Pump(100);
  }
  void TearDown() override {
    EXPECT_TRUE(OptionsWindowsFreed()) << "a dialog was left behind";
    app_.reset();
    Form1 = nullptr;
  }
  void TurnCrosshairOff() {
    Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
    ASSERT_FALSE(Form1->tmr1->Enabled());
  }

  std::unique_ptr<TApplication> app_;
};


