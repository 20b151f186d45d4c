/*
 * Ties hotkey items to the system's hotkey table through one hidden message window. Activation
 * registers the items under their own identifiers, WM_HOTKEY brings an identifier back, and
 * WndProc finds the item by it and runs its handler. The registered_ flag of each item records
 * what has to be released.
 */
#include "globalkeyhook.h"

#include "appservices.h"
#include "sysutils.h"

HotKeyParts SplitShortCut(TShortCut shortcut) {
  // With the three flag bits masked off, 0x4041 gives MOD_CONTROL and key 0x41.
  HotKeyParts parts{0, static_cast<UINT>(shortcut & ~(scShift | scCtrl | scAlt))};
  if (shortcut & scShift) parts.modifiers |= MOD_SHIFT;
  if (shortcut & scCtrl) parts.modifiers |= MOD_CONTROL;
  if (shortcut & scAlt) parts.modifiers |= MOD_ALT;
  return parts;
}

TCnGlobalKeyHook::TCnGlobalKeyHook(TComponent* owner) : TComponent(owner) {
  CreateParams p;
  p.parent = HWND_MESSAGE;
  CreateWindowHandle(p);
}

TCnGlobalKeyHook::~TCnGlobalKeyHook() {
  // Hotkeys belong to the window, so they are released while its handle still exists.
  UnregisterAll();
  DestroyWindowHandle();
}

TCnHotKeyItem* TCnGlobalKeyHook::AddHotKey() {
  items_.push_back(std::make_unique<TCnHotKeyItem>(this, kFirstHotKeyId + static_cast<int>(items_.size())));
  return items_.back().get();
}

void TCnHotKeyItem::SetHotKey(TShortCut hotKey) {
  // The old key goes first, while registered_ still tells that the system holds it under this
  // identifier.
  hook_->UnregisterItem(*this);
  hotKey_ = hotKey;
  if (hook_->Active()) hook_->RegisterItem(*this);
}

void TCnGlobalKeyHook::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (!active) {
    UnregisterAll();
    return;
  }
  try {
    for (auto& item : items_) RegisterItem(*item);
  } catch (...) {
    // All or nothing: the items registered before the failing one are released, and the hook is
    // inactive again when the caller sees the exception.
    UnregisterAll();
    active_ = false;
    throw;
  }
}

void TCnGlobalKeyHook::RegisterItem(TCnHotKeyItem& item) {
  // An item without a key is skipped, so a newly added one does not make activation fail.
  if (item.hotKey_ == 0) return;
  const HotKeyParts parts = SplitShortCut(item.hotKey_);
  if (!::RegisterHotKey(WindowHandle(), item.id_, parts.modifiers, parts.key)) RaiseLastOSError();
  item.registered_ = true;
}

void TCnGlobalKeyHook::UnregisterItem(TCnHotKeyItem& item) {
  if (!item.registered_) return;
  ::UnregisterHotKey(WindowHandle(), item.id_);
  item.registered_ = false;
}

void TCnGlobalKeyHook::UnregisterAll() {
  for (auto& item : items_) UnregisterItem(*item);
}

LRESULT TCnGlobalKeyHook::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_HOTKEY) {
    // The handler runs from a copy, after the search: it may add items, which moves the list, or
    // give its own item another handler.
    TNotifyEvent execute;
    bool toFront = false;
    for (const auto& item : items_) {
      if (static_cast<WPARAM>(item->id_) != wparam) continue;
      execute = item->OnExecute;
      toFront = item->ApplicationToFront;
      break;
    }
    ApplicationServices* app = ApplicationServices::Current();
    if (toFront && app) ::SetForegroundWindow(app->Handle());
    // The sender is the hook, not the item.
    if (execute) execute(this);
    return 0;
  }
  return DefaultHandler(msg, wparam, lparam);
}
