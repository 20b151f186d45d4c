// Pop-up menus and their items.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "classes.h"

class MenuForeground;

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
  // screen) and returns once it has closed. The chosen item's Click does not run here: the system
  // posts the item's command to the application window, and the message loop hands it to
  // RunCommand after the message that opened the menu has been handled, so that a dialog the item
  // opens never runs inside another window's message. `foreground` is held until the chosen item
  // has run; with no choice it goes when Popup returns.
  void Popup(int x, int y, std::unique_ptr<MenuForeground> foreground = nullptr);

  // What the application window does with a menu's WM_COMMAND: runs the item `command` names, if it
  // is one of a menu of ours (false otherwise).
  static bool RunCommand(UINT command);

 private:
  std::vector<TMenuItem*> items_;  // owned by the form, like every component
  TPopupMenu* next_ = nullptr;     // the next live menu
  UINT firstCommand_ = 1;          // the items' commands follow on from it, one per item
  std::unique_ptr<MenuForeground> foreground_;
};
