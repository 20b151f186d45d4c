#include "buttons.h"

#include <algorithm>
#include <vector>

#include "dpi.h"
#include "resources.h"

namespace {

// The glyph strips shipped, smallest first (tools/make_glyphs.cpp).
struct GlyphResource {
  int size;
  int ok, cancel;
};
constexpr GlyphResource kGlyphResources[] = {
    {18, IDB_GLYPH_OK_18, IDB_GLYPH_CANCEL_18},
    {23, IDB_GLYPH_OK_23, IDB_GLYPH_CANCEL_23},
    {27, IDB_GLYPH_OK_27, IDB_GLYPH_CANCEL_27},
    {36, IDB_GLYPH_OK_36, IDB_GLYPH_CANCEL_36},
};

// The disabled twin, the way disabled pictures are drawn on buttons: the shape in the shadow colour
// with a highlight one pixel down and to the right. Pixels are premultiplied 0xAARRGGBB.
constexpr DWORD kShadowPixel = 0xFF808080;
constexpr DWORD kHighlightPixel = 0xFFFFFFFF;
constexpr DWORD kSolidAlpha = 128;  // what counts as the shape
constexpr int kAlphaShift = 24;
constexpr int kStripImages = 2;
constexpr WORD kStripBits = 32;

BOOL CALLBACK InvalidateIfBitBtn(HWND wnd, LPARAM) {
  if (dynamic_cast<TBitBtn*>(Window::FromHandle(wnd))) ::InvalidateRect(wnd, nullptr, TRUE);
  return TRUE;
}

}  // namespace

UniqueBitmap TBitBtn::LoadGlyphStrip(TBitBtnKind kind, int cell) {
  if (kind == TBitBtnKind::bkCustom) return UniqueBitmap();
  const GlyphResource* pick = &kGlyphResources[0];
  for (const GlyphResource& r : kGlyphResources)
    if (r.size <= cell) pick = &r;
  const int id = kind == TBitBtnKind::bkOK ? pick->ok : pick->cancel;
  const UniqueBitmap image(static_cast<HBITMAP>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  BITMAP bm{};
  if (!image || !::GetObjectW(image.get(), sizeof bm, &bm) || bm.bmWidth != bm.bmHeight) return UniqueBitmap();
  const int size = bm.bmHeight;

  // Only the normal image ships; the strip puts the disabled twin made from it beside it. A DIB
  // section keeps the alpha channel that AlphaBlend draws with.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size;
  bi.bmiHeader.biHeight = -size;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = kStripBits;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> normal(static_cast<size_t>(size) * size);
  const WindowDC screen(nullptr);
  if (::GetDIBits(screen.get(), image.get(), 0, static_cast<UINT>(size), normal.data(), &bi, DIB_RGB_COLORS) != size)
    return UniqueBitmap();
  bi.bmiHeader.biWidth = kStripImages * size;
  void* bits = nullptr;
  UniqueBitmap strip(::CreateDIBSection(screen.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!strip || !bits) return UniqueBitmap();

  const auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && (normal[static_cast<size_t>(y) * size + x] >> kAlphaShift) >= kSolidAlpha;
  };
  auto* out = static_cast<DWORD*>(bits);
  for (int y = 0; y < size; ++y) {
    DWORD* row = out + static_cast<size_t>(y) * kStripImages * size;
    std::copy_n(normal.begin() + static_cast<ptrdiff_t>(y) * size, size, row);
    for (int x = 0; x < size; ++x)
      row[size + x] = solid(x, y) ? kShadowPixel : solid(x - 1, y - 1) ? kHighlightPixel : 0;
  }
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
  const int cell = ScaleForDpi(kGlyphSize);
  if (!glyph_) glyph_ = LoadGlyphStrip(kind_, cell);
  BITMAP bm{};
  if (!glyph_ || !::GetObjectW(glyph_.get(), sizeof bm, &bm)) return;
  const int size = bm.bmHeight;
  // A smaller image sits in the middle of the cell; only one larger than the cell is shrunk.
  const int drawn = std::min(size, cell), inset = (cell - drawn) / 2;
  UniqueMemDC mem(::CreateCompatibleDC(dc));
  if (!mem) return;
  const SelectObjectScope select(mem.get(), glyph_.get());
  const int image = disabled && numGlyphs_ > 1 ? 1 : 0;
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, x + inset, y + inset, drawn, drawn, mem.get(), image * size, 0, size, size, blend);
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

  // The glyph above the caption, the two centred together.
  const int top = content.top + (ch - (gw + gap + th)) / 2;
  const int gx = content.left + (cw - gw) / 2, gy = top;
  const int tx = content.left + (cw - tw) / 2, ty = top + gw + gap;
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
