#include "stdctrls.h"

#include <vector>

std::wstring TEdit::Text() const {
  if (!HandleAllocated()) return text_;
  const int length = ::GetWindowTextLengthW(WindowHandle());
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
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
