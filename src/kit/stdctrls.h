// Standard controls: edit box, label and drop-down list.
#pragma once

#include <string>
#include <vector>

#include "controls.h"

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner) : TWinControl(owner) {}

  std::wstring Text() const;
  void SetText(std::wstring text);

 protected:
  void FillCreateParams(CreateParams& params) override;

 private:
  std::wstring text_;  // kept while there is no window, and the window's text after
};

// One line of text in the parent's font, on the button-face colour.
class TLabel : public TWinControl {
 public:
  explicit TLabel(TComponent* owner) : TWinControl(owner) {}

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);

 protected:
  void FillCreateParams(CreateParams& params) override;
  bool ControlMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  std::wstring caption_;
};

// A drop-down list: the user chooses one of the items and cannot type.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* owner) : TWinControl(owner) {}

  void AddItem(std::wstring text);
  int ItemCount() const { return static_cast<int>(items_.size()); }

  // -1 when nothing is chosen; an index out of range chooses nothing.
  int ItemIndex() const;
  void SetItemIndex(int index);

 protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void BoundsChanged() override;
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  // The window's height including its dropped-down list, which is what the system sizes.
  int WindowHeight() const;
  // How many items the dropped-down list shows without scrolling.
  static constexpr int kDropDownCount = 8;
  void Place();

  std::vector<std::wstring> items_;
  int itemIndex_ = -1;  // while there is no window
  int layoutHeight_ = 0;
};
