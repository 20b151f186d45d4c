// The notification area as the tests play it: this program's own import of Shell_NotifyIconW (the
// one call the tray icon makes to the shell) points at a stand-in for as long as one lives. The
// shipped program calls the shell directly; the tests reach the call where the loader put it.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstring>

using ShellNotifyFn = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);

namespace shell_import {

// This executable's import slot for shell32's Shell_NotifyIconW, or nullptr.
inline ShellNotifyFn* Slot() {
  auto* const base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!imports.VirtualAddress) return nullptr;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "shell32.dll") != 0 || !d->OriginalFirstThunk) continue;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "Shell_NotifyIconW") == 0)
        return reinterpret_cast<ShellNotifyFn*>(&slots->u1.Function);
    }
  }
  return nullptr;
}

// Puts `fn` in the slot and returns what was there (nullptr when there is no such import).
inline ShellNotifyFn Replace(ShellNotifyFn fn) {
  ShellNotifyFn* const slot = Slot();
  if (!slot) return nullptr;
  DWORD was = 0;
  if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return nullptr;
  const ShellNotifyFn previous = *slot;
  *slot = fn;
  ::VirtualProtect(slot, sizeof *slot, was, &was);
  return previous;
}

}  // namespace shell_import

// The shell's own Shell_NotifyIconW, whatever the import slot holds: what a stand-in passes on to.
inline BOOL RealShellNotify(DWORD message, PNOTIFYICONDATAW data) {
  static const auto real = reinterpret_cast<ShellNotifyFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"shell32.dll"), "Shell_NotifyIconW")));
  return real ? real(message, data) : FALSE;
}

// Sends the tray icon's calls to `fn` for its lifetime, then to the shell again.
class ShellNotifyReplaced {
 public:
  explicit ShellNotifyReplaced(ShellNotifyFn fn) : previous_(shell_import::Replace(fn)) {}
  ~ShellNotifyReplaced() {
    if (previous_) shell_import::Replace(previous_);
  }
  ShellNotifyReplaced(const ShellNotifyReplaced&) = delete;
  ShellNotifyReplaced& operator=(const ShellNotifyReplaced&) = delete;
  // Whether the program's call could be reached at all.
  bool Installed() const { return previous_ != nullptr; }

 private:
  ShellNotifyFn previous_;
};
