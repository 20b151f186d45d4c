#include "menus.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "appservices.h"
#include "handles.h"
#include "sysutils.h"
#include "userforeground.h"

void TMenuItem::Click() {
  if (AutoCheck) checked_ = !checked_;
  RunEvent(OnClick, this);
}

namespace {
// Each menu's commands: a range of its own, so that a command names its menu and item alone.
constexpr UINT kCommandsPerMenu = 0x100;

// The application window is told of a command by its number only: the live menus, newest first, to
// find the one behind it. Linked and unlinked by the menus themselves, on the thread that shows them.
TPopupMenu* firstLiveMenu = nullptr;
}  // namespace

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), next_(firstLiveMenu) {
  // Above every other live menu's range.
  for (const TPopupMenu* m = next_; m; m = m->next_) firstCommand_ = std::max(firstCommand_, m->firstCommand_ + kCommandsPerMenu);
  firstLiveMenu = this;
}

TPopupMenu::~TPopupMenu() {
  TPopupMenu** link = &firstLiveMenu;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
}

void TPopupMenu::Popup(int x, int y, std::unique_ptr<MenuForeground> foreground) {
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu) RaiseLastOSError();
  UINT command = firstCommand_;
  for (TMenuItem* item : items_) {
    if (item->IsLine()) ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    else
      ::AppendMenuW(menu.get(), MF_STRING | (item->Checked() ? MF_CHECKED : MF_UNCHECKED), command,
                    item->Caption().c_str());
    if (++command == firstCommand_ + kCommandsPerMenu) break;
  }
  ApplicationServices* app = ApplicationServices::Current();
  const HWND owner = app ? app->Handle() : nullptr;
  ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
  // Lets the menu close properly the next time the user clicks elsewhere.
  if (owner) ::PostMessageW(owner, WM_NULL, 0, 0);
  // The system posted the chosen item's command before the menu closed: then the foreground is held
  // until the item has run; otherwise it goes now.
  MSG chosen;
  if (owner && ::PeekMessageW(&chosen, owner, WM_COMMAND, WM_COMMAND, PM_NOREMOVE) &&
      LOWORD(chosen.wParam) - firstCommand_ < kCommandsPerMenu)
    foreground_ = std::move(foreground);
}

bool TPopupMenu::RunCommand(UINT command) {
  for (TPopupMenu* menu = firstLiveMenu; menu; menu = menu->next_) {
    if (command < menu->firstCommand_ || command - menu->firstCommand_ >= menu->items_.size()) continue;
    // Held while the item runs: a dialog it opens still has the foreground it needs, and the
    // keyboard goes back after it.
    const std::unique_ptr<MenuForeground> foreground = std::move(menu->foreground_);
    menu->items_[command - menu->firstCommand_]->Click();
    return true;
  }
  return false;
}
