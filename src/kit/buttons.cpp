#include "buttons.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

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

// The image list holds one image per push-button state, in the order of the PBS_ values (normal,
// hot, pressed, disabled, defaulted, stylus hot); the button draws the one of its state.
constexpr int kStateImages = PBS_DEFAULTED + 1;
constexpr int kDisabledImage = PBS_DISABLED - 1;
constexpr BYTE kOpaque = 255;
// Without a visual style, the system's push button keeps 2 pixels inside its edge for the frame,
// and one more when it is the default button (the dark outline).
constexpr int kClassicInset = 2;
// The button keeps this margin around its caption; the gap under the glyph gives the rest.
constexpr int kCaptionMargin = 1;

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
  BITMAPINFO bi = TopDownBitmapInfo(size, size);
  std::vector<DWORD> normal(static_cast<size_t>(size) * size);
  const WindowDC screen(nullptr);
  if (::GetDIBits(screen.get(), image.get(), 0, static_cast<UINT>(size), normal.data(), &bi, DIB_RGB_COLORS) != size)
    return UniqueBitmap();
  bi = TopDownBitmapInfo(kStripImages * size, size);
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
  switch (kind) {
    case TBitBtnKind::bkOK:
      SetCaption(L"OK");
      modalResult_ = mrOk;
      SetDefault(true);
      break;
    case TBitBtnKind::bkCancel:
      SetCaption(L"Cancel");
      modalResult_ = mrCancel;
      break;
    case TBitBtnKind::bkCustom:
      break;
  }
  if (HandleAllocated()) ReplaceImages();
}

void TBitBtn::SetCaption(std::wstring caption) {
  caption_ = std::move(caption);
  if (!HandleAllocated()) return;
  ::SetWindowTextW(WindowHandle(), caption_.c_str());
  PlaceGlyph();
}

void TBitBtn::SetDefault(bool on) {
  default_ = on;
  if (HandleAllocated()) ::SendMessageW(WindowHandle(), BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

TBitBtn::~TBitBtn() {
  // The window draws from the image list: it goes first.
  DestroyWindowHandle();
}

void TBitBtn::Click() {
  for (TWinControl* p = Parent(); p; p = p->Parent()) {
    if (auto* form = dynamic_cast<ModalResultReceiver*>(p)) {
      form->SetModalResult(modalResult_);
      break;
    }
  }
}

void TBitBtn::FillCreateParams(CreateParams& p) {
  TWinControl::FillCreateParams(p);
  p.className = L"BUTTON";
  p.caption = caption_;
  // BS_TOP: the caption starts right under the glyph, at the gap we give the glyph.
  p.style |= WS_TABSTOP | BS_TOP | (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  if (kind_ == TBitBtnKind::bkOK) p.id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK));
  if (kind_ == TBitBtnKind::bkCancel) p.id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL));
}

void TBitBtn::HandleCreated() { ReplaceImages(); }

void TBitBtn::ReplaceImages() {
  const UniqueImageList old = std::move(images_);
  images_ = MakeImages();
  PlaceGlyph();
}

UniqueImageList TBitBtn::MakeImages() const {
  if (kind_ == TBitBtnKind::bkCustom) return UniqueImageList();
  const int cell = ScaleForDpi(kGlyphSize);
  const UniqueBitmap strip = LoadGlyphStrip(kind_, cell);
  BITMAP bm{};
  if (!strip || !::GetObjectW(strip.get(), sizeof bm, &bm)) return UniqueImageList();
  const int size = bm.bmHeight;

  const BITMAPINFO bi = TopDownBitmapInfo(kStateImages * cell, cell);
  void* bits = nullptr;
  UniqueBitmap row(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!row || !bits) return UniqueImageList();
  {
    // A smaller image sits in the middle of the cell; only one larger than the cell is shrunk.
    // Blended onto the cleared section, the pixels keep their alpha.
    const UniqueMemDC from(::CreateCompatibleDC(nullptr)), to(::CreateCompatibleDC(nullptr));
    if (!from || !to) return UniqueImageList();
    const SelectObjectScope selectFrom(from.get(), strip.get()), selectTo(to.get(), row.get());
    const int drawn = std::min(size, cell), inset = (cell - drawn) / 2;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, kOpaque, AC_SRC_ALPHA};
    for (int state = 0; state < kStateImages; ++state) {
      const int image = state == kDisabledImage ? 1 : 0;
      ::AlphaBlend(to.get(), state * cell + inset, inset, drawn, drawn, from.get(), image * size, 0, size, size,
                   blend);
    }
    ::GdiFlush();
  }
  // Image lists take colours that are not premultiplied, as icons have them.
  auto* px = static_cast<DWORD*>(bits);
  for (size_t i = 0, n = static_cast<size_t>(kStateImages) * cell * cell; i < n; ++i) {
    const DWORD a = px[i] >> kAlphaShift;
    if (a == 0 || a == kOpaque) continue;
    const auto straight = [a](DWORD c) { return std::min<DWORD>(kOpaque, c * kOpaque / a); };
    px[i] = (a << kAlphaShift) | (straight((px[i] >> 16) & 0xFF) << 16) | (straight((px[i] >> 8) & 0xFF) << 8) |
            straight(px[i] & 0xFF);
  }
  UniqueImageList images(::ImageList_Create(cell, cell, ILC_COLOR32, kStateImages, 0));
  if (images && ::ImageList_Add(images.get(), row.get(), nullptr) < 0) images.reset();
  return images;
}

void TBitBtn::PlaceGlyph() {
  HWND wnd = WindowHandle();
  if (!wnd) return;
  if (!images_) {
    // Whatever list the button had is about to be freed: it draws from none.
    BUTTON_IMAGELIST none{nullptr, {0, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_TOP};
    ::SendMessageW(wnd, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&none));
    return;
  }
  RECT client{}, content{};
  ::GetClientRect(wnd, &client);
  content = client;
  if (HTHEME theme = ::GetWindowTheme(wnd)) {
    const WindowDC dc(wnd);
    ::GetThemeBackgroundContentRect(theme, dc.get(), BP_PUSHBUTTON, PBS_NORMAL, &client, &content);
  } else {
    const bool outlined = (::GetWindowLongW(wnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    ::InflateRect(&content, -(kClassicInset + (outlined ? 1 : 0)), -(kClassicInset + (outlined ? 1 : 0)));
  }
  // Measured in the font the button writes with; without one it writes in the system font.
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  const SIZE text = MeasureText(font, caption_, DT_SINGLELINE);
  // The glyph above the caption, the two centred together.
  const int cell = ScaleForDpi(kGlyphSize), gap = caption_.empty() ? 0 : ScaleForDpi(kSpacing);
  const int group = cell + gap + text.cy;
  const int top = std::max(0, static_cast<int>(content.bottom - content.top - group) / 2);
  BUTTON_IMAGELIST list{images_.get(), {0, top, 0, std::max(0, gap - kCaptionMargin)}, BUTTON_IMAGELIST_ALIGN_TOP};
  ::SendMessageW(wnd, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
  ::InvalidateRect(wnd, nullptr, TRUE);
}

LRESULT TBitBtn::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_SIZE:
    case WM_SETFONT:
    case WM_THEMECHANGED:  // the button has opened the new theme's data; its content area changed
    case BM_SETSTYLE: {    // the outline of the classic default button narrows the content
      const LRESULT r = TWinControl::WndProc(msg, wparam, lparam);
      PlaceGlyph();
      return r;
    }
    default:
      break;
  }
  return TWinControl::WndProc(msg, wparam, lparam);
}

bool TBitBtn::ControlMessage(UINT msg, WPARAM wparam, LPARAM, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    Click();
    result = 0;
    return true;
  }
  return false;
}
