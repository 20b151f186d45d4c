// Pop-up menus and their items.
#pragma once

#include <string>
#include <vector>

#include "classes.h"

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption) { caption_ = std::move(caption); }
  // A caption of "-" makes the item a separator.
  bool IsLine() const { return caption_ == L"-"; }

  bool Checked() const { return checked_; }
  // Setting the check mark from code runs no handler.
  void SetChecked(bool checked) { checked_ = checked; }
  bool AutoCheck = false;

  TNotifyEvent OnClick;
  // What choosing the item does: an AutoCheck item flips its check mark first, then OnClick runs.
  void Click();

 private:
  std::wstring caption_;
  bool checked_ = false;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  void Add(TMenuItem* item) { items_.push_back(item); }

  // Shows the menu with its top-left corner at (x, y) in screen coordinates (the system keeps it on
  // screen), waits for the choice and runs the chosen item's Click.
  void Popup(int x, int y);

 private:
  std::vector<TMenuItem*> items_;  // owned by the form, like every component
};
