/*
 * Shows a fixed colour table in an owner-drawn system list box. Rows are added in table order, so
 * a row number is also the table index used for selection and drawing. The selected row is kept in
 * itemIndex_ until there is a window, and from then on the window is asked, since clicks change it
 * there. WM_DRAWITEM arrives through ControlMessage, which has DrawItem paint the row.
 */
#include "colorlistbox.h"

#include "dpi.h"

namespace {

constexpr TColor Sys(int element) { return kSystemColorFlag | static_cast<TColor>(element); }

// Plain values are in COLORREF order, 0x00BBGGRR: clSkyBlue, 0x00F0CAA6, is red A6, green CA, blue
// F0. A table shorter than kColorListCount would still compile, with null names at its end, so the
// two must change together.
const std::array<TColorEntry, kColorListCount> kEntries = {{
    {L"clBlack", 0x00000000u},
    {L"clMaroon", 0x00000080u},
    {L"clGreen", 0x00008000u},
    {L"clOlive", 0x00008080u},
    {L"clNavy", 0x00800000u},
    {L"clPurple", 0x00800080u},
    {L"clTeal", 0x00808000u},
    {L"clGray", 0x00808080u},
    {L"clSilver", 0x00C0C0C0u},
    {L"clRed", 0x000000FFu},
    {L"clLime", 0x0000FF00u},
    {L"clYellow", 0x0000FFFFu},
    {L"clBlue", 0x00FF0000u},
    {L"clFuchsia", 0x00FF00FFu},
    {L"clAqua", 0x00FFFF00u},
    {L"clWhite", 0x00FFFFFFu},
    {L"clMoneyGreen", 0x00C0DCC0u},
    {L"clSkyBlue", 0x00F0CAA6u},
    {L"clCream", 0x00F0FBFFu},
    {L"clMedGray", 0x00A4A0A0u},
    {L"clActiveBorder", Sys(COLOR_ACTIVEBORDER)},
    {L"clActiveCaption", Sys(COLOR_ACTIVECAPTION)},
    {L"clAppWorkSpace", Sys(COLOR_APPWORKSPACE)},
    {L"clBackground", Sys(COLOR_BACKGROUND)},
    {L"clBtnFace", Sys(COLOR_BTNFACE)},
    {L"clBtnHighlight", Sys(COLOR_BTNHIGHLIGHT)},
    {L"clBtnShadow", Sys(COLOR_BTNSHADOW)},
    {L"clBtnText", Sys(COLOR_BTNTEXT)},
    {L"clCaptionText", Sys(COLOR_CAPTIONTEXT)},
    {L"clGradientActiveCaption", Sys(COLOR_GRADIENTACTIVECAPTION)},
    {L"clGradientInactiveCaption", Sys(COLOR_GRADIENTINACTIVECAPTION)},
    {L"clGrayText", Sys(COLOR_GRAYTEXT)},
    {L"clHighlight", Sys(COLOR_HIGHLIGHT)},
    {L"clHighlightText", Sys(COLOR_HIGHLIGHTTEXT)},
    {L"clHotLight", Sys(COLOR_HOTLIGHT)},
    {L"clInactiveBorder", Sys(COLOR_INACTIVEBORDER)},
    {L"clInactiveCaption", Sys(COLOR_INACTIVECAPTION)},
    {L"clInactiveCaptionText", Sys(COLOR_INACTIVECAPTIONTEXT)},
    {L"clInfoBk", Sys(COLOR_INFOBK)},
    {L"clInfoText", Sys(COLOR_INFOTEXT)},
    {L"clMenu", Sys(COLOR_MENU)},
    {L"clMenuBar", Sys(COLOR_MENUBAR)},
    {L"clMenuHighlight", Sys(COLOR_MENUHILIGHT)},
    {L"clMenuText", Sys(COLOR_MENUTEXT)},
    {L"clScrollBar", Sys(COLOR_SCROLLBAR)},
    {L"cl3DDkShadow", Sys(COLOR_3DDKSHADOW)},
    {L"cl3DLight", Sys(COLOR_3DLIGHT)},
    {L"clWindow", Sys(COLOR_WINDOW)},
    {L"clWindowFrame", Sys(COLOR_WINDOWFRAME)},
    {L"clWindowText", Sys(COLOR_WINDOWTEXT)},
}};

constexpr int kTextGap = 3;  // between the swatch and the name

}  // namespace

const std::array<TColorEntry, kColorListCount>& ColorListEntries() { return kEntries; }

// With no row selected LB_GETCURSEL answers LB_ERR, which is -1, the same value itemIndex_ uses.
int TColorListBox::ItemIndex() const {
  if (!HandleAllocated()) return itemIndex_;
  return static_cast<int>(::SendMessageW(WindowHandle(), LB_GETCURSEL, 0, 0));
}

void TColorListBox::SetItemIndex(int index) {
  // With 50 entries, 49 is kept and 50 becomes -1, which LB_SETCURSEL takes as clearing the
  // selection.
  itemIndex_ = index >= 0 && index < ItemCount() ? index : -1;
  if (HandleAllocated()) ::SendMessageW(WindowHandle(), LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

TColor TColorListBox::Selected() const {
  const int index = ItemIndex();
  // The range is tested first because Colors throws for an index outside the table.
  return index >= 0 && index < ItemCount() ? Colors(index) : kNoColor;
}

void TColorListBox::SetSelected(TColor color) {
  for (int i = 0; i < ItemCount(); ++i) {
    // Stored values are compared, not the colours they show: clWhite does not select clWindow,
    // even where windows are white.
    if (Colors(i) == color) {
      SetItemIndex(i);
      return;
    }
  }
  SetItemIndex(-1);
}

void TColorListBox::FillCreateParams(CreateParams& p) {
  // The base comes first because it assigns the style; the flags below are added to it.
  TWinControl::FillCreateParams(p);
  p.className = L"LISTBOX";
  // Our own row height, and the height as laid out rather than a whole number of rows.
  p.style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
  p.exStyle |= WS_EX_CLIENTEDGE;
}

// The selection is set last, as LB_SETCURSEL fails for a row that has not been added yet.
void TColorListBox::HandleCreated() {
  HWND wnd = WindowHandle();
  ::SendMessageW(wnd, LB_SETITEMHEIGHT, 0, ScaleForDpi(kItemHeight));
  // Row i is entry i of the table; the drawing and the selection look the colour up there.
  for (const TColorEntry& entry : ColorListEntries())
    ::SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name));
  ::SendMessageW(wnd, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

bool TColorListBox::ControlMessage(UINT msg, WPARAM, LPARAM lparam, LRESULT& result) {
  if (msg != WM_DRAWITEM) return false;
  DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
  result = TRUE;
  return true;
}

void TColorListBox::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  // For an empty list the system sends itemID as all ones, which becomes -1 here, so no row is
  // looked up and only the focus part below can apply.
  const int index = static_cast<int>(item.itemID);
  if (index >= 0 && index < ItemCount()) {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &row, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    // System colours are looked up now, so the swatch follows the current scheme.
    const int inset = ScaleForDpi(kSwatchInset);
    // At 96 DPI, in a row starting at 0,0, the swatch spans 1 to 20 across and 1 to 15 down,
    // leaving one pixel above and below in the 16-pixel row; the name then starts at 23.
    const RECT swatch{row.left + inset, row.top + inset, row.left + inset + ScaleForDpi(kSwatchWidth),
                      row.top + inset + ScaleForDpi(kSwatchHeight)};
    // This brush is created for each draw and must be freed, hence the owning wrapper; the system
    // and stock brushes used around it are not ours to delete.
    const UniqueBrush fill(::CreateSolidBrush(ColorToRGB(Colors(index))));
    ::FillRect(dc, &swatch, fill.get());
    ::FrameRect(dc, &swatch, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));

    RECT text = row;
    text.left = swatch.right + ScaleForDpi(kTextGap);
    const SelectObjectScope font(dc, FontHandle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::wstring name = ColorNames(index);
    ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // Drawn last because DrawFocusRect inverts the pixels already there, and the row's fill would
  // wipe out anything drawn earlier.
  if (item.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &row);
}
