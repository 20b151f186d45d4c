// Panels: a raised 1-pixel bevel around a group of controls.
#pragma once

#include "controls.h"

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner) : TWinControl(owner) {}

  static constexpr int kBevelWidth = 1;

  TColor Color() const { return color_; }
  void SetColor(TColor color);

 protected:
  void FillCreateParams(CreateParams& params) override;
  // Children sit inside the bevel.
  RECT AlignArea() override;
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  HBRUSH BackgroundBrush();
  void PaintBevel(HDC dc) const;

  TColor color_ = clBtnFace;
  UniqueBrush brush_;  // for a fixed colour; system colours use the system's own brushes
};
