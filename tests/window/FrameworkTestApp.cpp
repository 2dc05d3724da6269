/*
 * Supplies the tests' one application object, built on the first Get(), and its command map.
 * Commands are logged, passed to CWinApp's help handler or answered with a file error; others go
 * on to CWinApp's map.
 */
#include "FrameworkTestApp.h"

#include "CFileException.h"
#include "WindowHarness.h"

CWinApp& TestApp() { return FrameworkTestApp::Get(); }

FrameworkTestApp& FrameworkTestApp::Get() {
  static FrameworkTestApp app;
  return app;
}

const MessageMap* FrameworkTestApp::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::Command<&CWinApp::OnHelp>(ID_HELP),
      Map::Command<&FrameworkTestApp::OnAppCommand>(kAppCommand),
      Map::Command<&FrameworkTestApp::OnAppCommand>(kAppAndDialogCommand),
      Map::Command<&FrameworkTestApp::OnAppThrowingCommand>(kAppThrowingCommand),
  };
  static const MessageMap map(CWinApp::ThisMessageMap(), entries);
  return &map;
}

void FrameworkTestApp::OnAppThrowingCommand() {
  // Logged first, as the throw ends the handler.
  m_log.push_back("app throws");
  throw CFileException(CFileException::diskFull, 0, kAppErrorPath);
}
