#include "menus.h"

#include <windows.h>

#include "appservices.h"
#include "handles.h"
#include "sysutils.h"

void TMenuItem::Click() {
  if (AutoCheck) checked_ = !checked_;
  if (OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y) {
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu) RaiseLastOSError();
  UINT id = 1;
  for (TMenuItem* item : items_) {
    if (item->IsLine()) ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    else
      ::AppendMenuW(menu.get(), MF_STRING | (item->Checked() ? MF_CHECKED : MF_UNCHECKED), id,
                    item->Caption().c_str());
    ++id;
  }
  ApplicationServices* app = ApplicationServices::Current();
  HWND owner = app ? app->Handle() : nullptr;
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
      menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, owner, nullptr));
  // Lets the menu close properly when the user clicks elsewhere.
  if (owner) ::PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen >= 1 && chosen <= items_.size()) items_[chosen - 1]->Click();
}
