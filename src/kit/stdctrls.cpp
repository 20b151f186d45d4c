#include "stdctrls.h"

#include <commctrl.h>

#include <vector>

#include "platformquirks.h"

std::wstring TEdit::Text() const {
  if (!HandleAllocated()) return text_;
  const int length = ::GetWindowTextLengthW(WindowHandle());
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
  // The reported length may exceed the real one, so the string is cut to the count actually
  // copied; the buffer's extra element holds the terminator.
  const int got = ::GetWindowTextW(WindowHandle(), buffer.data(), length + 1);
  return std::wstring(buffer.data(), static_cast<size_t>(got));
}

void TEdit::SetText(std::wstring text) {
  text_ = std::move(text);
  if (HandleAllocated()) ::SetWindowTextW(WindowHandle(), text_.c_str());
}

void TEdit::FillCreateParams(CreateParams& p) {
  TWinControl::FillCreateParams(p);
  p.className = L"EDIT";
  p.caption = text_;
  p.style |= WS_TABSTOP | ES_AUTOHSCROLL;
  p.exStyle |= WS_EX_CLIENTEDGE;
}

// ---------------------------------------------------------------------------------------------
// TLabel

void TLabel::SetCaption(std::wstring caption) {
  caption_ = std::move(caption);
  if (HandleAllocated()) ::SetWindowTextW(WindowHandle(), caption_.c_str());
}

void TLabel::FillCreateParams(CreateParams& p) {
  TWinControl::FillCreateParams(p);
  p.className = L"STATIC";
  p.caption = caption_;
  p.style |= SS_LEFT;
}

bool TLabel::ControlMessage(UINT msg, WPARAM wparam, LPARAM, LRESULT& result) {
  if (msg != WM_CTLCOLORSTATIC) return false;
  HDC dc = reinterpret_cast<HDC>(wparam);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  // The brush fills the background behind the transparent text. It belongs to the system and must
  // not be deleted.
  result = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

// ---------------------------------------------------------------------------------------------
// TComboBox

void TComboBox::AddItem(std::wstring text) {
  items_.push_back(std::move(text));
  if (HandleAllocated())
    ::SendMessageW(WindowHandle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_.back().c_str()));
}

int TComboBox::ItemIndex() const {
  if (!HandleAllocated()) return itemIndex_;
  // CB_ERR is -1, so "nothing chosen" needs no translation.
  return static_cast<int>(::SendMessageW(WindowHandle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
  // CB_SETCURSEL with -1 clears the choice: with 3 items, index 3 is stored as -1.
  itemIndex_ = index >= 0 && index < ItemCount() ? index : -1;
  if (HandleAllocated()) ::SendMessageW(WindowHandle(), CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

int TComboBox::WindowHeight() const {
  // Without a window there is no item height to ask for, so the control's height stands in: 21
  // gives 21 + 8 * 21 + 2 = 191.
  int itemHeight = Height();
  if (HandleAllocated()) itemHeight = static_cast<int>(::SendMessageW(WindowHandle(), CB_GETITEMHEIGHT, 0, 0));
  // The list's own border takes a pixel above and below.
  return Height() + kDropDownCount * itemHeight + 2;
}

void TComboBox::FillCreateParams(CreateParams& p) {
  TWinControl::FillCreateParams(p);
  p.className = L"COMBOBOX";
  p.style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  p.height = WindowHeight();
}

void TComboBox::HandleCreated() {
  HWND wnd = WindowHandle();
  for (const std::wstring& item : items_) ::SendMessageW(wnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  ::SendMessageW(wnd, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
  // The common controls 6 size the dropped-down list by this count, not by the window's height.
  ::SendMessageW(wnd, CB_SETMINVISIBLE, kDropDownCount, 0);
  Place();
}

void TComboBox::BoundsChanged() {
  // The window's own height follows the font; what the layout asked for is kept apart.
  layoutHeight_ = Height();
  Place();
}

namespace {

// A closed combo box's height, as its window rectangle has it.
int ComboBoxHeight(HWND combo) {
  RECT r{};
  ::GetWindowRect(combo, &r);
  return static_cast<int>(r.bottom - r.top);
}

}  // namespace

void TComboBox::Place() {
  if (!HandleAllocated()) return;
  HWND wnd = WindowHandle();
  // The closed box is as high as laid out, whatever the system's own measure for the font.
  const int field = ComboBoxHeight(wnd);
  if (layoutHeight_ > 0 && field != layoutHeight_) {
    const int tried =
        static_cast<int>(::SendMessageW(wnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + layoutHeight_ - field;
    if (tried > 0) ::SendMessageW(wnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), tried);
    CorrectComboBoxHeight(wnd, layoutHeight_, tried, ComboBoxHeight(wnd));
  }
  PlaceWindow(Left(), Top(), Width(), WindowHeight());
}

LRESULT TComboBox::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Alt+F4 closes the window the box is in, also where the box would keep system keys to itself.
  if (msg == WM_SYSKEYDOWN && wparam == VK_F4) return ::DefWindowProcW(WindowHandle(), msg, wparam, lparam);
  return TWinControl::WndProc(msg, wparam, lparam);
}
