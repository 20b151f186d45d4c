// System-wide hotkeys: each item is registered with the system while the component is active.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "classes.h"
#include "window.h"

// A key with modifier flags: 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; the rest is the virtual key.
using TShortCut = unsigned short;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

struct HotKeyParts {
  UINT modifiers;  // MOD_SHIFT, MOD_CONTROL, MOD_ALT
  UINT key;        // virtual-key code
};
HotKeyParts SplitShortCut(TShortCut shortcut);

class TCnGlobalKeyHook;

class TCnHotKeyItem {
 public:
  TCnHotKeyItem(TCnGlobalKeyHook* hook, int id) : hook_(hook), id_(id) {}

  // While the hook is active the key is registered at once; a key taken elsewhere raises EOSError.
  void SetHotKey(TShortCut hotKey);

  bool ApplicationToFront = true;  // bring the application to the foreground before OnExecute
  TNotifyEvent OnExecute;

 private:
  friend class TCnGlobalKeyHook;
  TCnGlobalKeyHook* hook_;
  int id_;
  TShortCut hotKey_ = 0;
  bool registered_ = false;
};

class TCnGlobalKeyHook : public TComponent, private Window {
 public:
  // The first identifier of our pool; item n is registered as kFirstHotKeyId + n.
  static constexpr int kFirstHotKeyId = 0xF000;

  explicit TCnGlobalKeyHook(TComponent* owner);
  ~TCnGlobalKeyHook() override;

  TCnHotKeyItem* AddHotKey();

  bool Active() const { return active_; }
  // Registers (or unregisters) every item. A key taken by another program raises EOSError.
  void SetActive(bool active);

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

 private:
  friend class TCnHotKeyItem;
  void RegisterItem(TCnHotKeyItem& item);
  void UnregisterItem(TCnHotKeyItem& item);
  void UnregisterAll();

  std::vector<std::unique_ptr<TCnHotKeyItem>> items_;
  bool active_ = false;
};
