#include "LinkLauncher.h"

// The shell's header wants windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "CString.h"
#include "MessageBox.h"
#include "WideText.h"

namespace {

// In UTF-16 units: the class name, key path, then the command line.
constexpr size_t kCommandSize = 520;
constexpr size_t kValueSize = 260;

// Cuts command at its argument placeholder: at the opening quote of the first
// quoted "%1", else at the first bare %1; without one it stays whole.
void CutPlaceholder(std::wstring& command) {
  const size_t quoted = command.find(L"\"%1\"");
  const size_t cut = quoted != std::wstring::npos ? quoted : command.find(L"%1");
  if (cut != std::wstring::npos) command.resize(cut);
}

// The default value of root\path, as GetRegKey reads it.
LONG ReadRegValue(HKEY root, const std::wstring& path, std::wstring& out) {
  HKEY key = nullptr;
  LONG result = ::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (result != ERROR_SUCCESS) return result;
  wchar_t value[kValueSize] = {};
  LONG size = sizeof value;
  result = ::RegQueryValueW(key, nullptr, value, &size);
  ::RegCloseKey(key);
  if (result != ERROR_SUCCESS) return result;
  // A value stored without its zero may fill the buffer to the end.
  const size_t length = wcsnlen(value, kValueSize);
  if (length >= kValueSize) return ERROR_MORE_DATA;
  out.assign(value, length);
  return ERROR_SUCCESS;
}

// Starts the command line as the system's own launcher of a command line
// does: 33 when it started, else the system's error (below 32).
int RunCommandLine(std::wstring line, int showCode) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCode);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
    const DWORD error = ::GetLastError();
    // Any code from 32 up would read as success.
    return error < 32 ? static_cast<int>(error) : ERROR_BAD_FORMAT;
  }
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return 33;
}

struct ErrorText {
  int code;
  const char* text;
};

const ErrorText kErrors[] = {
    {0, "The operating system is out\nof memory or resources."},
    {SE_ERR_FNF, "The specified file was not found."},
    {SE_ERR_PNF, "The specified path was not found."},
    {SE_ERR_ACCESSDENIED, "The operating system denied\naccess to the specified file."},
    {SE_ERR_OOM, "There was not enough memory to complete the operation."},
    {ERROR_BAD_FORMAT, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {SE_ERR_SHARE, "A sharing violation occurred. "},
    {SE_ERR_ASSOCINCOMPLETE, "The filename association is\nincomplete or invalid."},
    {SE_ERR_DDETIMEOUT,
     "The DDE transaction could not\nbe completed because the request timed out."},
    {SE_ERR_DDEFAIL, "The DDE transaction failed."},
    {SE_ERR_DDEBUSY,
     "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
     "processed."},
    {SE_ERR_NOASSOC, "There is no application associated\nwith the given filename extension."},
    {SE_ERR_DLLNOTFOUND, "The specified dynamic-link library was not found."},
};

CString ErrorTextOf(int code) {
  for (const ErrorText& error : kErrors) {
    if (error.code == code) return error.text;
  }
  char unknown[64];
  std::snprintf(unknown, sizeof unknown, "Unknown Error (%d) occurred.", code);
  return unknown;
}

}  // namespace

LONG GetRegKey(HKEY root, const char* path, CString& out) {
  std::wstring value;
  const LONG result = ReadRegValue(root, Wide(path), value);
  if (result == ERROR_SUCCESS) out = Utf8(value);
  return result;
}

int GotoURL(const char* url, int showCode) {
  const std::wstring wideUrl = Wide(url);
  const int shell = static_cast<int>(reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", wideUrl.c_str(), nullptr, nullptr, showCode)));
  if (shell > 32) return shell;

  std::wstring line;
  if (ReadRegValue(HKEY_CLASSES_ROOT, L".htm", line) != ERROR_SUCCESS) return shell;
  line += L"\\shell\\open\\command";  // at most 259 + 19 units
  if (ReadRegValue(HKEY_CLASSES_ROOT, line, line) != ERROR_SUCCESS) return shell;
  CutPlaceholder(line);
  // A command line that would not fit is not run cut short: the shell's answer stands.
  if (line.size() + 1 + wideUrl.size() + 1 > kCommandSize) return shell;
  return RunCommandLine(line + L" " + wideUrl, showCode);
}

void ReportError(int code) {
  const CString text = "Unable to open hyperlink:\n\n" + ErrorTextOf(code);
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
