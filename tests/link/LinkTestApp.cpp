// The link tests' application object and rigs.
#include <windows.h>

#include "CWinApp.h"
#include "LinkRigs.h"
#include "WindowHarness.h"

// Gives the link tests one lazily built application object and rigs that hold a change for the
// life of an object. Constructors save or hook what destructors put back, so overlapping
// BrowserClass objects must end in reverse order.
CWinApp& TestApp() {
  static CWinApp app;
  return app;
}

namespace {

Beeps* g_beeps = nullptr;

bool ReadDefault(HKEY root, const char* path, std::string& value) {
  char buffer[1024] = {};
  LONG size = sizeof buffer;
  // On entry size is the buffer's capacity, so a default value that doesn't fit fails and leaves
  // value untouched.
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
    // Set by the key's existence alone: if its default can't be read, the destructor writes back
    // an empty one and keeps the key.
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
  // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
  const DWORD start = ::GetTickCount();
  while (!Ran() && ::GetTickCount() - start < limitMs) ::Sleep(20);
  return ReadBytes(m_out);
}

Beeps::Beeps() : m_patch("MessageBeep", reinterpret_cast<void*>(&Beeps::Record)) {
  if (m_patch.Patched()) g_beeps = this;
}

Beeps::~Beeps() {
  // Runs before m_patch is destroyed; a beep in between reaches Record, finds null and is dropped.
  if (g_beeps == this) g_beeps = nullptr;
}

BOOL WINAPI Beeps::Record(UINT type) {
  if (g_beeps != nullptr) g_beeps->m_types.push_back(type);
  return TRUE;
}
