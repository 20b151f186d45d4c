#include "extctrls.h"

void TPanel::FillCreateParams(CreateParams& p) {
  TWinControl::FillCreateParams(p);
  p.style |= WS_CLIPCHILDREN;
  // Tab and the dialog keys reach the controls inside.
  p.exStyle |= WS_EX_CONTROLPARENT;
}

RECT TPanel::AlignInsets() const {
  return RECT{kBevelWidth, kBevelWidth, kBevelWidth, kBevelWidth};
}

void TPanel::PaintBevel(HDC dc) const {
  RECT r;
  ::GetClientRect(WindowHandle(), &r);
  // The inner raised edge: one pixel of highlight above and left, of shadow below and right.
  ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

LRESULT TPanel::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return background_.EraseBackground(WindowHandle(), reinterpret_cast<HDC>(wparam));
    case WM_PAINT: {
      const PaintScope paint(WindowHandle());
      PaintBevel(paint.get());
      return 0;
    }
    default:
      return TWinControl::WndProc(msg, wparam, lparam);
  }
}
