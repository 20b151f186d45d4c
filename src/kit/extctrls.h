// Panels: a raised 1-pixel bevel around a group of controls.
#pragma once

#include "controls.h"

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner) : TWinControl(owner) {}

  static constexpr int kBevelWidth = 1;

 protected:
  void FillCreateParams(CreateParams& params) override;
  // Children sit inside the bevel.
  RECT AlignInsets() const override;
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  void PaintBevel(HDC dc) const;

  ColorBrush background_{clBtnFace};
};
