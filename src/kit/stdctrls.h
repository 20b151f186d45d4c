// Standard edit control.
#pragma once

#include <string>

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
