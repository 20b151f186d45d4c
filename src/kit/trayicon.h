// An icon in the notification area with a tooltip and a right-click menu.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>

#include "classes.h"
#include "handles.h"
#include "userforeground.h"
#include "window.h"

class TPopupMenu;

class TTrayIcon : public TComponent, private Window {
 public:
  // While the shell refuses the icon (at logon it may not be ready), the add is tried again this
  // often until it succeeds or the icon is hidden.
  static constexpr UINT kAddRetryMs = 1000;

  explicit TTrayIcon(TComponent* owner);
  ~TTrayIcon() override;

  // Takes a copy of the icon.
  void SetIcon(HICON icon);
  // The tooltip; the shell keeps at most 127 UTF-16 code units of it.
  void SetHint(std::wstring hint);
  TPopupMenu* PopupMenu = nullptr;

  // Whether the icon is wanted; it may still be waiting for the shell.
  void SetVisible(bool visible);

  // The tooltip as it is handed to the shell.
  static std::wstring ShellTip(const std::wstring& hint);

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  bool Notify(DWORD message);
  void Add();
  void Remove();
  void StopRetrying();
  void AskForMenu();
  void ShowMenu();

  UniqueIcon icon_;
  std::wstring hint_;
  bool visible_ = false;
  bool added_ = false;  // the shell holds our icon, so it must be deleted
  UINT taskbarCreated_ = 0;
  bool menuAsked_ = false;  // a menu is on its way or open: another right-click opens none
  std::unique_ptr<MenuForeground> menuForeground_;  // taken for the menu on its way
  std::exception_ptr menuFailure_;                  // why it could not be, told from the message loop
  StandInPark standIns_ = std::make_shared<StandInPark::element_type>();
  UserForeground userForeground_;
};
