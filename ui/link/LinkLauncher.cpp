#include "LinkLauncher.h"

// The shell's header wants windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "CString.h"
#include "MessageBox.h"

namespace {

constexpr size_t kCommandSize = 520;  // class name, key path, then the command line
constexpr size_t kValueSize = 260;

// Cuts command at its argument placeholder: at the opening quote of the first
// quoted "%1", else at the first bare %1; without one it stays whole.
void CutPlaceholder(char* command) {
  if (char* quoted = std::strstr(command, "\"%1\"")) {
    *quoted = '\0';
  } else if (char* bare = std::strstr(command, "%1")) {
    *bare = '\0';
  }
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

LONG GetRegKey(HKEY root, const char* path, char* out) {
  HKEY key = nullptr;
  LONG result = ::RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &key);
  if (result != ERROR_SUCCESS) return result;
  char value[kValueSize] = {};
  LONG size = sizeof value;
  result = ::RegQueryValueA(key, nullptr, value, &size);
  ::RegCloseKey(key);
  if (result != ERROR_SUCCESS) return result;
  // A value stored without its zero may fill the buffer to the end.
  const size_t length = strnlen(value, sizeof value);
  if (length >= sizeof value) return ERROR_MORE_DATA;
  std::memcpy(out, value, length + 1);
  return ERROR_SUCCESS;
}

int GotoURL(const char* url, int showCode) {
  const int shell = static_cast<int>(
      reinterpret_cast<INT_PTR>(::ShellExecuteA(nullptr, "open", url, nullptr, nullptr, showCode)));
  if (shell > 32) return shell;

  char line[kCommandSize] = {};
  if (GetRegKey(HKEY_CLASSES_ROOT, ".htm", line) != ERROR_SUCCESS) return shell;
  std::strcat(line, "\\shell\\open\\command");  // at most 259 + 19 characters
  if (GetRegKey(HKEY_CLASSES_ROOT, line, line) != ERROR_SUCCESS) return shell;
  CutPlaceholder(line);
  // A command line that would not fit is not run cut short: the shell's answer stands.
  const size_t length = std::strlen(line);
  if (length + 1 + std::strlen(url) + 1 > sizeof line) return shell;
  line[length] = ' ';
  std::strcpy(line + length + 1, url);
  return static_cast<int>(::WinExec(line, static_cast<UINT>(showCode)));
}

void ReportError(int code) {
  const CString text = "Unable to open hyperlink:\n\n" + ErrorTextOf(code);
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
