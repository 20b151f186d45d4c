// Colours (a TColor is a COLORREF, or 0xFF0000nn for the system's display element nn), icons
// loaded at the size they are drawn, fonts and text measured in them, and 32-bit bitmaps.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "handles.h"

using TColor = std::uint32_t;

constexpr TColor kSystemColorFlag = 0xFF000000u;
// The colours the program and the layer draw with (the Options dialog's list has all 50 by name).
constexpr TColor clNavy = 0x00800000u;
constexpr TColor clBlue = 0x00FF0000u;
constexpr TColor clBtnFace = kSystemColorFlag | COLOR_BTNFACE;
constexpr TColor clWindowText = kSystemColorFlag | COLOR_WINDOWTEXT;

inline bool IsSystemColor(TColor c) { return (c & 0xFF000000u) == kSystemColorFlag; }

// The colour as the screen shows it now; system colours follow the current scheme.
inline COLORREF ColorToRGB(TColor c) {
  return IsSystemColor(c) ? ::GetSysColor(static_cast<int>(c & 0xFFu)) : static_cast<COLORREF>(c & 0x00FFFFFFu);
}

// The brush a colour paints with: the system's own for a system colour (it follows the scheme),
// otherwise one solid brush, made on first use and kept until the colour changes.
class ColorBrush {
 public:
  explicit ColorBrush(TColor color) : color_(color) {}
  TColor Color() const { return color_; }
  // True when the colour changed (and whatever was painted with the old one needs painting again).
  bool SetColor(TColor color) {
    if (color == color_) return false;
    color_ = color;
    solid_.reset();
    return true;
  }
  HBRUSH Get() {
    if (IsSystemColor(color_)) return ::GetSysColorBrush(static_cast<int>(color_ & 0xFFu));
    if (!solid_) solid_.reset(::CreateSolidBrush(ColorToRGB(color_)));
    return solid_.get();
  }
  // Erases the window's client area with the colour: the answer to WM_ERASEBKGND.
  LRESULT EraseBackground(HWND window, HDC dc) {
    RECT r;
    ::GetClientRect(window, &r);
    ::FillRect(dc, &r, Get());
    return 1;
  }

 private:
  TColor color_;
  UniqueBrush solid_;
};

// The same icon at another size. It is read again from the resource it came from, where the
// system can, so that it is drawn from the image made for that size rather than stretched.
inline UniqueIcon IconAtSize(HICON icon, int size) {
  HANDLE copy = ::CopyImage(icon, IMAGE_ICON, size, size, LR_COPYFROMRESOURCE);
  if (!copy) copy = ::CopyImage(icon, IMAGE_ICON, size, size, 0);
  return UniqueIcon(static_cast<HICON>(copy));
}

// A font by face name; `height` as LOGFONT's (negative: the characters' height in pixels).
inline UniqueFont CreateFontByName(const std::wstring& face, int height, bool bold = false, bool underline = false) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  return UniqueFont(::CreateFontIndirectW(&lf));
}

// An icon from the executable's resources at the given size.
inline UniqueIcon LoadIconResource(int id, int size) {
  return UniqueIcon(static_cast<HICON>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

// The size `text` takes in `font` as DrawTextW lays it out with `format`, lines broken at `width`
// where the format has DT_WORDBREAK; nothing for no text. Measured on the screen, at its DPI.
inline SIZE MeasureText(HFONT font, const std::wstring& text, UINT format, int width = 0) {
  if (text.empty()) return SIZE{};
  const WindowDC screen(nullptr);
  const SelectObjectScope keep(screen.get(), font);
  RECT r{0, 0, width, 0};
  ::DrawTextW(screen.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | format);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// A 32-bit bitmap of `width` x `height` pixels, top row first (0xAARRGGBB): for GetDIBits and
// CreateDIBSection.
inline BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return bi;
}
