// The viewer tests' application: the program's own, with the help engine
// replaced by a record of what was asked of it.
#include "ViewerTestApp.h"

CWinApp& TestApp() { return ViewerTestApp::Get(); }

ViewerTestApp& ViewerTestApp::Get() {
  static ViewerTestApp app;
  return app;
}

void ViewerTestApp::WinHelp(DWORD_PTR data, UINT command) {
  m_helpCalls.push_back({data, command});
}
