// CWinApp: the one application object, built before the entry point runs.
// AfxGetApp: that object.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "CCmdTarget.h"
#include "CString.h"

class CWnd;

// The framework's help command.
constexpr UINT ID_HELP = 0xE146;

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Called once at start. TRUE runs the message loop until WM_QUIT; FALSE
  // ends the program at once.
  virtual BOOL InitInstance() { return TRUE; }

  // Opens the help file on the topic of the dialog that holds the focus
  // (0x20000 + its template number).
  void OnHelp();
  // Asks the Windows help engine; "Failed to launch help." when it cannot start.
  virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);

  // The arguments the program was started with, after the program's own
  // name, in UTF-8, split and unquoted as the system splits a command line.
  static std::vector<CString> CommandLineArguments();

  // Loads an icon resource of the program at the system's large-icon size.
  HICON LoadIcon(UINT id) const;

  // The wait cursor while count > 0; the cursor before it comes back at 0.
  void BeginWaitCursor();
  void EndWaitCursor();

  // Settings, kept in the registry under
  // HKEY_CURRENT_USER\Software\<company>\<m_profileName>\<section>, one value
  // per entry. Until a key is set nothing is read or written: every read gives
  // its default and every write fails. A value that is missing, of another
  // type or of another size reads as the default: a damaged setting is never
  // an error.
  void SetRegistryKey(const CString& company);
  // The settings' key under HKEY_CURRENT_USER ("Software\Plankview\Plankview"),
  // or empty while no key is set.
  CString ProfileKeyPath() const;
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
  bool WriteProfileInt(const char* section, const char* entry, int value);
  CString GetProfileString(const char* section, const char* entry,
                           const char* defaultValue = "") const;
  // A null value removes the entry.
  bool WriteProfileString(const char* section, const char* entry, const char* value);
  // False, with data emptied, when the entry is missing or not binary.
  bool GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>* data) const;
  bool WriteProfileBinary(const char* section, const char* entry, const void* data, UINT bytes);

  HINSTANCE m_hInstance;
  CString m_appName;       // the program file's name, no folder or extension
  CString m_helpFilePath;  // the program file's path with ".HLP"
  CWnd* m_pMainWnd = nullptr;
  CString m_profileName;  // the settings' own key under the company's; m_appName at first

 private:
  // Opens the section's key, created for a write; null when it cannot be.
  HKEY OpenSection(const char* section, bool forWriting) const;
  // Reads one value of the section, as RegQueryValueExW does. The section's
  // key stays open for the next read of it: a start reads many values of few
  // sections, and every open and close is a round trip to the registry.
  LONG QueryValue(const char* section, const std::wstring& entry, DWORD* type, BYTE* data,
                  DWORD* size) const;
  void CloseReadKey() const;

  CString m_registryKey;             // the company's key, or empty
  mutable HKEY m_readKey = nullptr;  // the last section read, kept open
  mutable CString m_readSection;
  int m_waitCount = 0;
  HCURSOR m_cursorBeforeWait = nullptr;
};

CWinApp* AfxGetApp();
// The module the program's resources come from: the application object's,
// or the program file's while there is none.
HINSTANCE AfxGetResourceHandle();
