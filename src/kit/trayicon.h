// An icon in the notification area with a tooltip and a right-click menu.
#pragma once

#include <string>

#include "classes.h"
#include "handles.h"
#include "window.h"

class TPopupMenu;

class TTrayIcon : public TComponent, private Window {
 public:
  explicit TTrayIcon(TComponent* owner);
  ~TTrayIcon() override;

  // Takes a copy of the icon.
  void SetIcon(HICON icon);
  // The tooltip; the shell keeps at most 127 UTF-16 code units of it.
  const std::wstring& Hint() const { return hint_; }
  void SetHint(std::wstring hint);
  TPopupMenu* PopupMenu = nullptr;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // The tooltip as it is handed to the shell.
  static std::wstring ShellTip(const std::wstring& hint);

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  bool Notify(DWORD message);
  void ShowMenu();

  UniqueIcon icon_;
  std::wstring hint_;
  bool visible_ = false;
  bool added_ = false;
  UINT taskbarCreated_ = 0;
};
