// ImportPatch: while it lives, this program's calls of one function of a
// system DLL (user32 unless told) go to a stand-in instead, through the
// program's import table. For the platform answers a test cannot bring about
// for real (a help engine that does not start, a taskbar that records) or
// must not let happen (a beep, a shut-down).
#pragma once

#include <windows.h>

class ImportPatch {
 public:
  ImportPatch(const char* function, void* standIn, const char* dll = "user32.dll")
      : m_slot(Slot(function, dll)) {
    if (m_slot == nullptr) return;
    m_original = *m_slot;
    Write(standIn);
  }
  ~ImportPatch() {
    if (m_slot != nullptr) Write(m_original);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  // False when the program does not import the function from the DLL.
  bool Patched() const { return m_slot != nullptr; }

 private:
  // The entry of this program's import table that calls the DLL's function.
  static void** Slot(const char* function, const char* dll) {
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleA(nullptr));
    void* target = reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA(dll), function));
    const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0 || target == nullptr) return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
      if (::lstrcmpiA(reinterpret_cast<char*>(base + entry->Name), dll) != 0) continue;
      for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
           slot->u1.Function != 0; ++slot) {
        if (reinterpret_cast<void*>(slot->u1.Function) == target) {
          return reinterpret_cast<void**>(&slot->u1.Function);
        }
      }
    }
    return nullptr;
  }

  void Write(void* value) {
    DWORD old = 0;
    ::VirtualProtect(m_slot, sizeof *m_slot, PAGE_READWRITE, &old);
    *m_slot = value;
    ::VirtualProtect(m_slot, sizeof *m_slot, old, &old);
  }

  void** m_slot;
  void* m_original = nullptr;
};
