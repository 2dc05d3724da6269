#include "CWinApp.h"

#include <shellapi.h>

#include "CDialog.h"
#include "MessageBox.h"
#include "WideText.h"

namespace {

CWinApp* g_app = nullptr;

// The dialog the help is about: the one holding the focus, else the active one.
UINT HelpTemplateId() {
  HWND start = ::GetFocus();
  if (start == nullptr) start = ::GetActiveWindow();
  // The focus is usually on a control inside the dialog, so the search climbs through the parents.
  for (HWND h = start; h != nullptr; h = ::GetParent(h)) {
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h))) {
      return dialog->TemplateId();
    }
  }
  return 0;
}

// The program file's full path; the program may live in a folder past MAX_PATH.
CString ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return CString();
    // A path that fills the buffer may have been cut.
    if (length < path.size()) return Utf8(path.data(), length);
    // The size doubles from 260, so the last try has 33280 characters; a path that fills even that
    // gives an empty string.
    if (path.size() >= 32768) return CString();
    path.resize(path.size() * 2);
  }
}

}  // namespace

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetResourceHandle() {
  return g_app != nullptr ? g_app->m_hInstance : ::GetModuleHandleW(nullptr);
}

CWinApp::CWinApp() : m_hInstance(::GetModuleHandleW(nullptr)) {
  g_app = this;
  const CString file = ModuleFileName();
  const size_t slash = file.find_last_of("\\/");
  const size_t nameStart = slash == CString::npos ? 0 : slash + 1;
  const size_t dot = file.find_last_of('.');
  const size_t nameEnd = dot == CString::npos || dot < nameStart ? file.size() : dot;
  m_appName = file.substr(nameStart, nameEnd - nameStart);
  m_helpFilePath = file.substr(0, nameEnd) + ".HLP";
  m_profileName = m_appName;
}

CWinApp::~CWinApp() {
  CloseReadKey();
  if (g_app == this) g_app = nullptr;
}

void CWinApp::OnHelp() { WinHelp(0x20000 + HelpTemplateId(), HELP_CONTEXT); }

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  HWND main = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  if (!::WinHelpW(main, Wide(m_helpFilePath).c_str(), command, data)) {
    AfxMessageBox("Failed to launch help.");
  }
}

std::vector<CString> CWinApp::CommandLineArguments() {
  std::vector<CString> arguments;
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(words[i]));
  ::LocalFree(words);
  return arguments;
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)); }

void CWinApp::BeginWaitCursor() {
  HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // Only the outermost call saves the cursor; a nested one would save the wait cursor itself.
  if (m_waitCount++ == 0) m_cursorBeforeWait = previous;
}

void CWinApp::EndWaitCursor() {
  if (m_waitCount == 0) return;
  if (--m_waitCount == 0) ::SetCursor(m_cursorBeforeWait);
}

void CWinApp::SetRegistryKey(const CString& company) {
  CloseReadKey();
  m_registryKey = company;
}

CString CWinApp::ProfileKeyPath() const {
  if (m_registryKey.empty() || m_profileName.empty()) return CString();
  return "Software\\" + m_registryKey + "\\" + m_profileName;
}

HKEY CWinApp::OpenSection(const char* section, bool forWriting) const {
  const CString path = ProfileKeyPath();
  if (path.empty()) return nullptr;
  const std::wstring name = Wide(path + "\\" + section);
  HKEY key = nullptr;
  const LONG result = forWriting
                          ? ::RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0,
                                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                          : ::RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, &key);
  return result == ERROR_SUCCESS ? key : nullptr;
}

void CWinApp::CloseReadKey() const {
  if (m_readKey != nullptr) ::RegCloseKey(m_readKey);
  m_readKey = nullptr;
  m_readSection.clear();
}

LONG CWinApp::QueryValue(const char* section, const std::wstring& entry, DWORD* type, BYTE* data,
                         DWORD* size) const {
  const DWORD room = *size;
  // A key deleted since it was opened (by another program, or a test) is opened again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The profile's name may have changed since: the path is part of what is kept.
    const CString path = ProfileKeyPath() + "\\" + section;
    if (m_readKey == nullptr || m_readSection != path) {
      CloseReadKey();
      m_readKey = OpenSection(section, false);
      if (m_readKey == nullptr) return ERROR_FILE_NOT_FOUND;
      m_readSection = path;
    }
    *size = room;
    const LONG result = ::RegQueryValueExW(m_readKey, entry.c_str(), nullptr, type, data, size);
    if (result != ERROR_KEY_DELETED) return result;
    CloseReadKey();
  }
  return ERROR_KEY_DELETED;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG result =
      QueryValue(section, Wide(entry), &type, reinterpret_cast<BYTE*>(&value), &size);
  if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
    return static_cast<UINT>(defaultValue);
  }
  return value;
}

bool CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  HKEY key = OpenSection(section, true);
  if (key == nullptr) return false;
  const DWORD data = static_cast<DWORD>(value);
  const LONG result = ::RegSetValueExW(key, Wide(entry).c_str(), 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&data), sizeof data);
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(const char* section, const char* entry,
                                  const char* defaultValue) const {
  const std::wstring name = Wide(entry);
  // Most settings fit the first try; a longer one says how much room it needs.
  // One unit more than asked for: room for a terminator the value may lack.
  std::wstring text(256, L'\0');
  DWORD type = 0, size = static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t));
  LONG result = QueryValue(section, name, &type, reinterpret_cast<BYTE*>(&text[0]), &size);
  if (result == ERROR_MORE_DATA && type == REG_SZ) {
    text.assign(size / sizeof(wchar_t) + 2, L'\0');
    size = static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t));
    result = QueryValue(section, name, &type, reinterpret_cast<BYTE*>(&text[0]), &size);
  }
  if (result != ERROR_SUCCESS || type != REG_SZ) return defaultValue;
  text.resize(size / sizeof(wchar_t));
  const size_t end = text.find(L'\0');
  if (end != std::wstring::npos) text.resize(end);
  return Utf8(text.data(), text.size());
}

bool CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  HKEY key = OpenSection(section, true);
  if (key == nullptr) return false;
  const std::wstring name = Wide(entry);
  LONG result;
  if (value == nullptr) {
    result = ::RegDeleteValueW(key, name.c_str());
    if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
  } else {
    const std::wstring text = Wide(value);
    result =
        ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool CWinApp::GetProfileBinary(const char* section, const char* entry,
                               std::vector<BYTE>* data) const {
  data->clear();
  const std::wstring name = Wide(entry);
  DWORD type = 0, size = 0;
  LONG result = QueryValue(section, name, &type, nullptr, &size);
  if (result == ERROR_SUCCESS && type == REG_BINARY) {
    data->resize(size);
    result = QueryValue(section, name, &type, data->data(), &size);
    data->resize(size);
  }
  if (result != ERROR_SUCCESS || type != REG_BINARY) {
    data->clear();
    return false;
  }
  return true;
}

bool CWinApp::WriteProfileBinary(const char* section, const char* entry, const void* data,
                                 UINT bytes) {
  HKEY key = OpenSection(section, true);
  if (key == nullptr) return false;
  const LONG result = ::RegSetValueExW(key, Wide(entry).c_str(), 0, REG_BINARY,
                                       static_cast<const BYTE*>(data), bytes);
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS;
}
