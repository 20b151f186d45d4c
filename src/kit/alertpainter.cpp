/*
 * Paints a small notice window with GDI, in its own blues or in the system colours. Text measured
 * with Measure feeds the layout, and the resulting AlertLayout comes back to Paint, which hands
 * one drawing routine either a memory DC or the window's own. ThemeChanged leaves two pieces of
 * state, the high contrast flag and the theme handle, and the const painting methods only read
 * them, so it must run again when the system's look changes; it does not repaint.
 */
#include "alertpainter.h"

#include <uxtheme.h>
#include <vssym32.h>

#include "graphics.h"

namespace {

constexpr wchar_t kFontFace[] = L"Segoe UI";
constexpr COLORREF kCaptionTop = RGB(0x52, 0x86, 0xD6);
constexpr COLORREF kCaptionBottom = RGB(0x10, 0x41, 0x94);
constexpr COLORREF kBodyTop = RGB(0xCE, 0xE7, 0xFF);
constexpr COLORREF kBodyBottom = RGB(0x7B, 0xA6, 0xE7);
constexpr COLORREF kFrame = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kGripLight = RGB(0xC6, 0xD9, 0xF5);
constexpr COLORREF kGripShadow = RGB(0x0A, 0x2A, 0x60);

// GradientFill takes 16-bit channels, so the byte goes into the high half: 0x52 becomes 0x5200.
COLOR16 Channel16(BYTE c) { return static_cast<COLOR16>(c << 8); }

TRIVERTEX Vertex(LONG x, LONG y, COLORREF c) {
  return TRIVERTEX{x, y, Channel16(GetRValue(c)), Channel16(GetGValue(c)), Channel16(GetBValue(c)), 0};
}

// From `top` at the first row down towards `bottom`.
void VerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  // A gradient rectangle needs just its upper-left and lower-right vertices; the {0, 1} below are
  // their indices in this array.
  TRIVERTEX corners[] = {Vertex(r.left, r.top, top), Vertex(r.right, r.bottom, bottom)};
  GRADIENT_RECT rect{0, 1};
  ::GradientFill(dc, corners, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

RECT Offset(RECT r, int dx, int dy) {
  ::OffsetRect(&r, dx, dy);
  return r;
}

// Whether the user has high contrast on.
bool HighContrastOn() {
  HIGHCONTRASTW hc{};
  // The system checks cbSize, so it must be set before the call. A failed call counts as high
  // contrast off.
  hc.cbSize = sizeof hc;
  return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

AlertPainter::AlertPainter(HWND window, int fontHeight)
    : window_(window),
      headerFont_(CreateFontByName(kFontFace, fontHeight, true)),
      messageFont_(CreateFontByName(kFontFace, fontHeight)),
      hotFont_(CreateFontByName(kFontFace, fontHeight, false, true)),
      gripLight_(::CreateSolidBrush(kGripLight)),
      gripShadow_(::CreateSolidBrush(kGripShadow)),
      frame_(::CreateSolidBrush(kFrame)) {
  ThemeChanged();
}

// The flag is refreshed first because it decides whether a theme is opened at all. With high
// contrast on, no active style or a failed open, theme_ stays empty, and that alone selects the
// classic close button.
void AlertPainter::ThemeChanged() {
  highContrast_ = HighContrastOn();
  theme_.reset();
  if (!highContrast_ && ::IsThemeActive()) theme_.reset(::OpenThemeData(window_, VSCLASS_WINDOW));
}

AlertTextSizes AlertPainter::Measure(const AlertContent& content, int messageWidth) const {
  // Flags that affect the extent must match those in PaintAll, or the text would wrap or run
  // differently from its measured box.
  return AlertTextSizes{MeasureText(headerFont_.get(), content.header, DT_SINGLELINE | DT_NOPREFIX),
                        MeasureText(messageFont_.get(), content.message, DT_WORDBREAK | DT_NOPREFIX, messageWidth)};
}

void AlertPainter::Paint(const AlertLayout& l, const AlertContent& content, const AlertLook& look) const {
  const PaintScope paint(window_);
  const HDC target = paint.get();
  const UniqueMemDC mem(::CreateCompatibleDC(target));
  // Made compatible with the target, not with mem: a new memory DC holds a monochrome bitmap, and
  // the copy would be monochrome too.
  const UniqueBitmap bitmap(::CreateCompatibleBitmap(target, l.size.cx, l.size.cy));
  if (mem && bitmap) {
    // Scoped to this block so that it ends before the bitmap is destroyed: GDI does not delete a
    // bitmap still selected into a DC.
    const SelectObjectScope keep(mem.get(), bitmap.get());
    PaintAll(mem.get(), l, content, look);
    ::BitBlt(target, 0, 0, l.size.cx, l.size.cy, mem.get(), 0, 0, SRCCOPY);
  } else {
    // Without a buffer the notice is still drawn, straight to the window.
    PaintAll(target, l, content, look);
  }
}

void AlertPainter::PaintAll(HDC dc, const AlertLayout& l, const AlertContent& content, const AlertLook& look) const {
  const RECT all{0, 0, l.size.cx, l.size.cy};
  if (highContrast_) {
    // The user's scheme, whatever it is: the window's colours, a line under the caption strip where
    // the gradient's edge would be, and the grip in the text colour.
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_WINDOW));
    // The bottom of a RECT is exclusive: for a caption bottom of 8 this is row 7.
    const RECT edge{0, l.caption.bottom - 1, l.size.cx, l.caption.bottom};
    ::FillRect(dc, &edge, ::GetSysColorBrush(COLOR_WINDOWFRAME));
    for (int i = 0; i < l.gripDots; ++i) {
      const RECT dot = Offset(l.firstGripDot, i * l.gripPitch, 0);
      ::FillRect(dc, &dot, ::GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  } else {
    VerticalGradient(dc, l.caption, kCaptionTop, kCaptionBottom);
    VerticalGradient(dc, RECT{0, l.caption.bottom, l.size.cx, l.size.cy}, kBodyTop, kBodyBottom);
    for (int i = 0; i < l.gripDots; ++i) {
      const RECT dot = Offset(l.firstGripDot, i * l.gripPitch, 0);
      // The shade overlaps its dot, so it is filled first. For a 2-pixel dot and a shade of 1,
      // only the shade's right column and bottom row remain visible.
      const RECT shade = Offset(dot, l.gripShade, l.gripShade);
      ::FillRect(dc, &shade, gripShadow_.get());
      ::FillRect(dc, &dot, gripLight_.get());
    }
  }
  if (content.image)
    ::DrawIconEx(dc, l.image.left, l.image.top, content.image, l.image.right - l.image.left,
                 l.image.bottom - l.image.top, 0, nullptr, DI_NORMAL);
  ::SetBkMode(dc, TRANSPARENT);
  {
    const SelectObjectScope font(dc, headerFont_.get());
    ::SetTextColor(dc, ColorToRGB(clWindowText));
    RECT r = l.headerBox;
    ::DrawTextW(dc, content.header.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  {
    const SelectObjectScope font(dc, look.messageHot ? hotFont_.get() : messageFont_.get());
    // In high contrast a link is in the scheme's own link colour.
    const COLORREF hot = highContrast_ ? ::GetSysColor(COLOR_HOTLIGHT) : ColorToRGB(clNavy);
    ::SetTextColor(dc, look.messageHot ? hot : ColorToRGB(clWindowText));
    RECT r = l.messageBox;
    ::DrawTextW(dc, content.message.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
  }
  PaintCloseButton(dc, l.closeButton, look);
  ::FrameRect(dc, &all, highContrast_ ? ::GetSysColorBrush(COLOR_WINDOWFRAME) : frame_.get());
}

// The system's close button, as a caption shows it: the visual style's part for a tool window's
// caption (the full-size one where a style has no small one), or the classic caption button.
void AlertPainter::PaintCloseButton(HDC dc, const RECT& r, const AlertLook& look) const {
  if (theme_) {
    const int part = ::IsThemePartDefined(theme_.get(), WP_SMALLCLOSEBUTTON, 0) ? WP_SMALLCLOSEBUTTON : WP_CLOSEBUTTON;
    // Pushed is tested before hot, as both can be set at once. The CBS_ values suit either part,
    // since the small button's states are numbered alike.
    const int state = look.buttonPushed ? CBS_PUSHED : look.buttonHot ? CBS_HOT : CBS_NORMAL;
    ::DrawThemeBackground(theme_.get(), dc, part, state, &r, nullptr);
    return;
  }
  // DrawFrameControl takes a non-const rectangle, hence the copy.
  RECT button = r;
  const UINT state = look.buttonPushed ? DFCS_PUSHED : look.buttonHot ? DFCS_HOT : 0;
  ::DrawFrameControl(dc, &button, DFC_CAPTION, DFCS_CAPTIONCLOSE | state);
}
