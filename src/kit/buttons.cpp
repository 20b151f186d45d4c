#include "buttons.h"

#include <algorithm>
#include <cmath>

#include "dpi.h"

namespace {

struct Point {
  double x, y;
};
struct Segment {
  Point a, b;
};

double DistanceToSegment(Point p, const Segment& s) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = s.a.x + t * dx - p.x, ey = s.a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

DWORD Premultiplied(COLORREF rgb, int alpha) {
  const auto channel = [alpha](int c) { return static_cast<DWORD>(c * alpha / 255); };
  return static_cast<DWORD>(alpha) << 24 | channel(GetRValue(rgb)) << 16 | channel(GetGValue(rgb)) << 8 |
         channel(GetBValue(rgb));
}

constexpr int kSubsamples = 4;  // per axis, for smooth strokes

// One image of size x size: strokes given on the 96-DPI glyph's grid, of the given width there,
// drawn at `size` and anti-aliased by counting covered subsamples.
void DrawStrokes(std::vector<DWORD>& strip, int size, const std::vector<Segment>& strokes, double width,
                 COLORREF color) {
  const int stripWidth = 2 * size;
  const double scale = static_cast<double>(size) / TBitBtn::kGlyphSize;
  std::vector<Segment> scaled;
  for (const Segment& s : strokes) scaled.push_back({{s.a.x * scale, s.a.y * scale}, {s.b.x * scale, s.b.y * scale}});
  const double halfWidth = width * scale / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int covered = 0;
      for (int j = 0; j < kSubsamples; ++j) {
        for (int i = 0; i < kSubsamples; ++i) {
          const Point p{x + (i + 0.5) / kSubsamples, y + (j + 0.5) / kSubsamples};
          for (const Segment& s : scaled) {
            if (DistanceToSegment(p, s) <= halfWidth) {
              ++covered;
              break;
            }
          }
        }
      }
      const int alpha = covered * 255 / (kSubsamples * kSubsamples);
      strip[static_cast<size_t>(y * stripWidth + x)] = Premultiplied(color, alpha);
    }
  }
}

// The disabled image, the way disabled pictures are drawn on buttons: the shape in the shadow
// colour with a highlight one pixel down and to the right.
void DrawDisabled(std::vector<DWORD>& strip, int size) {
  const int stripWidth = 2 * size;
  const auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < size && y < size && (strip[static_cast<size_t>(y * stripWidth + x)] >> 24) >= 128;
  };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      DWORD& out = strip[static_cast<size_t>(y * stripWidth + size + x)];
      if (solid(x, y)) out = Premultiplied(RGB(128, 128, 128), 255);
      else if (solid(x - 1, y - 1)) out = Premultiplied(RGB(255, 255, 255), 255);
      else out = 0;
    }
  }
}

BOOL CALLBACK InvalidateIfBitBtn(HWND wnd, LPARAM) {
  if (dynamic_cast<TBitBtn*>(Window::FromHandle(wnd))) ::InvalidateRect(wnd, nullptr, TRUE);
  return TRUE;
}

}  // namespace

std::vector<DWORD> TBitBtn::GlyphPixels(TBitBtnKind kind, int size) {
  if (size < 1) return {};
  std::vector<DWORD> strip(static_cast<size_t>(2 * size * size), 0);
  switch (kind) {
    case TBitBtnKind::bkOK:
      DrawStrokes(strip, size, {{{3.5, 9.5}, {7.5, 13.5}}, {{7.5, 13.5}, {15.0, 4.5}}}, 3.2, RGB(0, 150, 0));
      break;
    case TBitBtnKind::bkCancel:
      DrawStrokes(strip, size, {{{4.5, 4.5}, {13.5, 13.5}}, {{13.5, 4.5}, {4.5, 13.5}}}, 3.0, RGB(210, 0, 0));
      break;
    case TBitBtnKind::bkCustom:
      return {};
  }
  DrawDisabled(strip, size);
  return strip;
}

void TBitBtn::SetKind(TBitBtnKind kind) {
  kind_ = kind;
  glyph_.reset();
  switch (kind) {
    case TBitBtnKind::bkOK:
      SetCaption(L"OK");
      modalResult_ = mrOk;
      SetDefault(true);
      break;
    case TBitBtnKind::bkCancel:
      SetCaption(L"Cancel");
      modalResult_ = mrCancel;
      cancel_ = true;
      break;
    case TBitBtnKind::bkCustom:
      break;
  }
  if (HandleAllocated()) ::InvalidateRect(WindowHandle(), nullptr, TRUE);
}

void TBitBtn::SetCaption(std::wstring caption) {
  caption_ = std::move(caption);
  if (HandleAllocated()) ::SetWindowTextW(WindowHandle(), caption_.c_str());
}

void TBitBtn::SetDefault(bool on) {
  default_ = on;
  if (HandleAllocated()) ::InvalidateRect(WindowHandle(), nullptr, TRUE);
}

void TBitBtn::SetLayout(TButtonLayout layout) {
  layout_ = layout;
  if (HandleAllocated()) ::InvalidateRect(WindowHandle(), nullptr, TRUE);
}

void TBitBtn::SetNumGlyphs(int count) { numGlyphs_ = std::clamp(count, 1, 2); }

void TBitBtn::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (HandleAllocated()) ::EnableWindow(WindowHandle(), enabled ? TRUE : FALSE);
}

void TBitBtn::Click() {
  for (TWinControl* p = Parent(); p; p = p->Parent()) {
    if (auto* form = dynamic_cast<ModalResultReceiver*>(p)) {
      form->SetModalResult(modalResult_);
      break;
    }
  }
  if (OnClick) OnClick(this);
}

void TBitBtn::FillCreateParams(CreateParams& p) {
  TWinControl::FillCreateParams(p);
  p.className = L"BUTTON";
  p.caption = caption_;
  p.style |= WS_TABSTOP | BS_OWNERDRAW | (enabled_ ? 0 : WS_DISABLED);
}

bool TBitBtn::ShowsAsDefault() const {
  HWND self = WindowHandle();
  HWND focus = ::GetFocus();
  if (self && focus == self) return true;
  if (!default_) return false;
  return !(focus && dynamic_cast<TBitBtn*>(Window::FromHandle(focus)));
}

void TBitBtn::RepaintButtons() const {
  HWND root = ::GetAncestor(WindowHandle(), GA_ROOT);
  if (!root) return;
  ::EnumChildWindows(root, InvalidateIfBitBtn, 0);
}

LRESULT TBitBtn::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_GETDLGCODE:
      // The dialog keys: Enter goes to the focused button, otherwise to the default one.
      return DLGC_BUTTON | (ShowsAsDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
      // The dialog manager moves the default style between buttons; we stay owner-drawn and show
      // the default frame ourselves.
      wparam = (wparam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW;
      break;
    case WM_LBUTTONDBLCLK:
      // A quick second click is a click, not a double-click notification.
      return TWinControl::WndProc(WM_LBUTTONDOWN, wparam, lparam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT r = TWinControl::WndProc(msg, wparam, lparam);
      RepaintButtons();
      return r;
    }
    default:
      break;
  }
  return TWinControl::WndProc(msg, wparam, lparam);
}

bool TBitBtn::ControlMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    Click();
    result = 0;
    return true;
  }
  if (msg == WM_DRAWITEM) {
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    result = TRUE;
    return true;
  }
  return false;
}

void TBitBtn::DrawGlyph(HDC dc, int x, int y, bool disabled) {
  if (kind_ == TBitBtnKind::bkCustom) return;
  const int size = ScaleForDpi(kGlyphSize);
  if (!glyph_) {
    const std::vector<DWORD> pixels = GlyphPixels(kind_, size);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 2 * size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    glyph_.reset(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!glyph_ || !bits) return;
    std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
  }
  UniqueMemDC mem(::CreateCompatibleDC(dc));
  if (!mem) return;
  const SelectObjectScope select(mem.get(), glyph_.get());
  const int image = disabled && numGlyphs_ > 1 ? 1 : 0;
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, x, y, size, size, mem.get(), image * size, 0, size, size, blend);
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0 && !(item.itemState & ODS_NOFOCUSRECT);

  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  const bool asDefault = ShowsAsDefault();
  if (asDefault) {
    ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOWFRAME));
    ::InflateRect(&r, -1, -1);
  }
  if (pressed && asDefault) ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_BTNSHADOW));
  else ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));

  RECT content = r;
  ::InflateRect(&content, -2, -2);
  if (pressed) ::OffsetRect(&content, 1, 1);

  const SelectObjectScope font(dc, FontHandle());
  RECT measured{0, 0, 0, 0};
  ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
  const int tw = measured.right - measured.left, th = measured.bottom - measured.top;
  const bool hasGlyph = kind_ != TBitBtnKind::bkCustom;
  const int gw = hasGlyph ? ScaleForDpi(kGlyphSize) : 0, gap = hasGlyph && tw > 0 ? ScaleForDpi(kSpacing) : 0;
  const int cw = content.right - content.left, ch = content.bottom - content.top;

  int gx = 0, gy = 0, tx = 0, ty = 0;
  switch (layout_) {
    case TButtonLayout::blGlyphTop:
    case TButtonLayout::blGlyphBottom: {
      const int top = content.top + (ch - (gw + gap + th)) / 2;
      gx = content.left + (cw - gw) / 2;
      tx = content.left + (cw - tw) / 2;
      gy = layout_ == TButtonLayout::blGlyphTop ? top : top + th + gap;
      ty = layout_ == TButtonLayout::blGlyphTop ? top + gw + gap : top;
      break;
    }
    case TButtonLayout::blGlyphLeft:
    case TButtonLayout::blGlyphRight: {
      const int left = content.left + (cw - (gw + gap + tw)) / 2;
      gy = content.top + (ch - gw) / 2;
      ty = content.top + (ch - th) / 2;
      gx = layout_ == TButtonLayout::blGlyphLeft ? left : left + tw + gap;
      tx = layout_ == TButtonLayout::blGlyphLeft ? left + gw + gap : left;
      break;
    }
  }
  if (hasGlyph) DrawGlyph(dc, gx, gy, disabled);

  ::SetBkMode(dc, TRANSPARENT);
  RECT text{tx, ty, tx + tw, ty + th};
  if (disabled) {
    RECT raised = text;
    ::OffsetRect(&raised, 1, 1);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &raised, DT_SINGLELINE);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNSHADOW));
  } else {
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  }
  ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text, DT_SINGLELINE);

  if (focused) {
    RECT focus = r;
    ::InflateRect(&focus, -3, -3);
    ::DrawFocusRect(dc, &focus);
  }
}
