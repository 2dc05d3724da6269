// The link tests' application object and rigs.
#include <windows.h>

#include "CWinApp.h"
#include "LinkRigs.h"
#include "WindowHarness.h"

CWinApp& TestApp() {
  static CWinApp app;
  return app;
}

namespace {

Beeps* g_beeps = nullptr;

// The entry of this program's import table that calls user32's function.
void** ImportSlot(const char* function) {
  auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleA(nullptr));
  void* target =
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), function));
  const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0 || target == nullptr) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (::lstrcmpiA(reinterpret_cast<char*>(base + entry->Name), "user32.dll") != 0) continue;
    for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
         slot->u1.Function != 0; ++slot) {
      if (reinterpret_cast<void*>(slot->u1.Function) == target) {
        return reinterpret_cast<void**>(&slot->u1.Function);
      }
    }
  }
  return nullptr;
}

void Patch(void** slot, void* value) {
  DWORD old = 0;
  ::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  *slot = value;
  ::VirtualProtect(slot, sizeof *slot, old, &old);
}

bool ReadDefault(HKEY root, const char* path, std::string& value) {
  char buffer[1024] = {};
  LONG size = sizeof buffer;
  if (::RegQueryValueA(root, path, buffer, &size) != ERROR_SUCCESS) return false;
  value = buffer;
  return true;
}

void WriteDefault(HKEY root, const char* path, const std::string& value) {
  ::RegSetValueA(root, path, REG_SZ, value.c_str(), static_cast<DWORD>(value.size()));
}

}  // namespace

BrowserClass::BrowserClass(const std::string& htmValue, const char* command) : m_class(htmValue) {
  HKEY htm = nullptr;
  if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, ".htm", 0, KEY_QUERY_VALUE, &htm) == ERROR_SUCCESS) {
    ::RegCloseKey(htm);
    m_hadHtm = true;
    ReadDefault(HKEY_CLASSES_ROOT, ".htm", m_oldHtm);
  }
  WriteDefault(HKEY_CLASSES_ROOT, ".htm", htmValue);
  const std::string classKey = m_class + "\\shell\\open";
  WriteDefault(HKEY_CLASSES_ROOT, classKey.c_str(), "");
  if (command != nullptr) {
    WriteDefault(HKEY_CLASSES_ROOT, (classKey + "\\command").c_str(), command);
  }
}

BrowserClass::~BrowserClass() {
  // Registry paths are at most 255 characters a name: a longer class name never made a key.
  if (m_class.size() < 256) ::RegDeleteTreeA(HKEY_CLASSES_ROOT, m_class.c_str());
  if (m_hadHtm) {
    WriteDefault(HKEY_CLASSES_ROOT, ".htm", m_oldHtm);
  } else {
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, ".htm");
  }
}

Recorder::Recorder() {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  m_exe = self;
  m_exe = m_exe.substr(0, m_exe.find_last_of('\\') + 1) + "command_recorder.exe";
  m_out = m_dir.File("command.txt");
}

std::string Recorder::Start() const { return "\"" + m_exe + "\" \"" + m_out + "\""; }

std::string Recorder::Recorded(DWORD limitMs) const {
  const DWORD start = ::GetTickCount();
  while (!Ran() && ::GetTickCount() - start < limitMs) ::Sleep(20);
  return ReadBytes(m_out);
}

Beeps::Beeps() : m_slot(ImportSlot("MessageBeep")) {
  if (m_slot == nullptr) return;
  m_original = *m_slot;
  g_beeps = this;
  Patch(m_slot, reinterpret_cast<void*>(&Beeps::Record));
}

Beeps::~Beeps() {
  if (m_slot != nullptr) Patch(m_slot, m_original);
  if (g_beeps == this) g_beeps = nullptr;
}

BOOL WINAPI Beeps::Record(UINT type) {
  if (g_beeps != nullptr) g_beeps->m_types.push_back(type);
  return TRUE;
}
