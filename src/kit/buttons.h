// Push buttons with a picture: the OK and Cancel buttons of dialogs. They are the system's own push
// buttons, so that the visual style draws them (frame, default, hot and pressed looks, focus
// rectangle) and the classic look does when no style is active; we hand them the glyph as an image
// list and place it above the caption.
#pragma once

#include <string>

#include "controls.h"
#include "modalresult.h"

enum class TBitBtnKind { bkCustom, bkOK, bkCancel };

class TBitBtn : public TWinControl {
 public:
  explicit TBitBtn(TComponent* owner) : TWinControl(owner) {}
  ~TBitBtn() override;

  // At 96 DPI; drawn scaled to the system DPI.
  static constexpr int kGlyphSize = 18;
  static constexpr int kSpacing = 4;  // between glyph and caption

  // OK and Cancel bring their caption, modal result, glyph and key: the dialog manager's IDOK
  // (Enter) and IDCANCEL (Esc) as the button's id.
  void SetKind(TBitBtnKind kind);
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  // Made as the dialog's default push button: Enter clicks it unless another button has the focus.
  // Set before the window is made: the form tells the dialog manager once its controls exist.
  void SetDefault(bool on);

  // What a click does: the form's modal result takes the button's.
  void Click();

  // The glyph strip of a kind from the program's resources, for a glyph cell `cell` pixels square:
  // two square images side by side, image 0 the normal one and image 1 the disabled one, as a
  // 32-bit DIB section of premultiplied pixels. Each shipped size is drawn for its DPI, so the
  // strip is the largest one that fits the cell, drawn unstretched to stay sharp; below the
  // smallest, the smallest, to be shrunk.
  static UniqueBitmap LoadGlyphStrip(TBitBtnKind kind, int cell = kGlyphSize);

 protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
  bool ControlMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  // The image list of the glyph, for the system DPI; none for a custom button or when it cannot be made.
  UniqueImageList MakeImages() const;
  // Hands the button a new image list, and only then frees the one it drew from.
  void ReplaceImages();
  // Hands the glyph to the button again, placed for the current size, font and look.
  void PlaceGlyph();

  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
  std::wstring caption_;
  TModalResult modalResult_ = mrNone;
  bool default_ = false;
  UniqueImageList images_;  // the button draws from it while its window exists
};
