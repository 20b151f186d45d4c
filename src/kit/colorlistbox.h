// A list of named colours, each row showing a swatch of the colour and its name.
#pragma once

#include <array>
#include <string>

#include "controls.h"

struct TColorEntry {
  const wchar_t* name;
  TColor value;
};

// The colours the list holds, in their order: the sixteen standard colours, four extended ones
// and the thirty system colours.
constexpr int kColorListCount = 50;
const std::array<TColorEntry, kColorListCount>& ColorListEntries();

class TColorListBox : public TWinControl {
 public:
  explicit TColorListBox(TComponent* owner) : TWinControl(owner) {}

  // At 96 DPI; the list draws them scaled to the system DPI.
  static constexpr int kItemHeight = 16;
  static constexpr int kSwatchWidth = 19;
  static constexpr int kSwatchHeight = 14;
  static constexpr int kSwatchInset = 1;
  static constexpr TColor kNoColor = 0xFF000000u;  // what Selected reads when no row is selected

  int ItemCount() const { return kColorListCount; }
  std::wstring ColorNames(int index) const { return ColorListEntries().at(static_cast<size_t>(index)).name; }
  TColor Colors(int index) const { return ColorListEntries().at(static_cast<size_t>(index)).value; }

  // -1 when no row is selected.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // Selects the first row holding exactly this value, or no row when none does.
  TColor Selected() const;
  void SetSelected(TColor color);

 protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  bool ControlMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  void DrawItem(const DRAWITEMSTRUCT& item);

  int itemIndex_ = -1;  // while there is no window
};
