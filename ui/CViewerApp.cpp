#include "CViewerApp.h"

#include "CViewerDlg.h"

CViewerApp::CViewerApp() {
  // Not the program file's name: a renamed copy keeps the same settings.
  SetRegistryKey("Plankview");
  m_profileName = "Plankview";
}

const MessageMap* CViewerApp::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::Command<&CWinApp::OnHelp>(ID_HELP),
  };
  static const MessageMap map(CWinApp::ThisMessageMap(), entries);
  return &map;
}

BOOL CViewerApp::InitInstance() {
  CViewerDlg viewer;
  // "Open with", a file dropped on the program's icon and "Send To" all name
  // the file here; of several, the first counts.
  const std::vector<CString> arguments = CommandLineArguments();
  if (!arguments.empty()) viewer.OpenAtStart(arguments.front());
  m_pMainWnd = &viewer;
  viewer.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
