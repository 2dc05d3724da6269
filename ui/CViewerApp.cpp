#include "CViewerApp.h"

#include "CViewerDlg.h"

const MessageMap* CViewerApp::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::Command<&CWinApp::OnHelp>(ID_HELP),
  };
  static const MessageMap map(CWinApp::ThisMessageMap(), entries);
  return &map;
}

BOOL CViewerApp::InitInstance() {
  CViewerDlg viewer;
  m_pMainWnd = &viewer;
  viewer.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
