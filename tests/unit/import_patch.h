// Gives the code of this test program another answer from one system function, for as long as the
// patch lives, by pointing this executable's import of it (its entry in the import address table)
// at a function of the test's. The program's code keeps calling the system as it ships; a test
// reaches through the call itself what this system cannot give (Wine 8 cannot switch high
// contrast on, for one).
#pragma once

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>

class ImportPatch {
 public:
  // `dll` as the executable imports it ("user32.dll", any case), `function` by name.
  ImportPatch(const char* dll, const char* function, const void* replacement) {
    slot_ = FindSlot(dll, function);
    if (!slot_) throw std::runtime_error(std::string("this executable does not import ") + function);
    original_ = *slot_;
    if (!Write(slot_, replacement)) throw std::runtime_error("the import address table cannot be written");
  }
  ~ImportPatch() { Write(slot_, original_); }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  // What the import pointed at before: the system's function.
  template <typename F>
  F Original() const {
    return reinterpret_cast<F>(const_cast<void*>(original_));
  }

 private:
  static const void** FindSlot(const char* dll, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return nullptr;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
      if (::lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0 || !d->OriginalFirstThunk) continue;
      // The names stand in the lookup table, the addresses at the same index in the address table.
      const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
      auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++addresses) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
          return reinterpret_cast<const void**>(&addresses->u1.Function);
      }
    }
    return nullptr;
  }

  // Writes `value` into the slot, which the loader may have left read-only.
  static bool Write(const void** slot, const void* value) {
    DWORD was = 0;
    if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return false;
    *slot = value;
    ::VirtualProtect(slot, sizeof *slot, was, &was);
    return true;
  }

  const void** slot_ = nullptr;
  const void* original_ = nullptr;
};
