// Push buttons with a picture: the OK and Cancel buttons of dialogs.
#pragma once

#include <string>

#include "controls.h"
#include "modalresult.h"

enum class TBitBtnKind { bkCustom, bkOK, bkCancel };
// Where the glyph stands: above the caption, the one layout the program's buttons use.
enum class TButtonLayout { blGlyphTop };

class TBitBtn : public TWinControl {
 public:
  explicit TBitBtn(TComponent* owner) : TWinControl(owner) {}

  // At 96 DPI; drawn scaled to the system DPI.
  static constexpr int kGlyphSize = 18;
  static constexpr int kSpacing = 4;  // between glyph and caption

  // OK and Cancel bring their caption, modal result, key and glyph.
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind kind);
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  // Enter clicks the default button unless another button has the focus; Esc clicks the cancel one.
  bool Default() const { return default_; }
  void SetDefault(bool on);
  bool Cancel() const { return cancel_; }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout layout);
  // 2: the glyph strip holds the normal and the disabled image.
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int count);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnClick;
  // What a click does: the form's modal result takes the button's, then OnClick runs.
  void Click();

  // The glyph strip of a kind from the program's resources, for a glyph cell `cell` pixels square:
  // two square images side by side, image 0 the normal one and image 1 the disabled one, as a
  // 32-bit DIB section of premultiplied pixels. Each shipped size is drawn for its DPI, so the
  // strip is the largest one that fits the cell, drawn unstretched to stay sharp; below the
  // smallest, the smallest, to be shrunk.
  static UniqueBitmap LoadGlyphStrip(TBitBtnKind kind, int cell = kGlyphSize);

 protected:
  void FillCreateParams(CreateParams& params) override;
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
  bool ControlMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  // Drawn with the default frame: it has the focus, or it is the default button and no other
  // button has the focus.
  bool ShowsAsDefault() const;
  void DrawItem(const DRAWITEMSTRUCT& item);
  void DrawGlyph(HDC dc, int x, int y, bool disabled);
  void RepaintButtons() const;

  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
  std::wstring caption_;
  TModalResult modalResult_ = mrNone;
  bool default_ = false;
  bool cancel_ = false;
  TButtonLayout layout_ = TButtonLayout::blGlyphTop;
  int numGlyphs_ = 1;
  bool enabled_ = true;
  UniqueBitmap glyph_;  // loaded on first drawing
};
