// FrameworkTestApp: the framework window tests' application object. Its map
// routes the help command to the framework's handler and takes a few commands
// of its own, so that tests can see which commands reached it.
#pragma once

#include <string>
#include <vector>

#include "CWinApp.h"
#include "WindowHarness.h"

// Commands the application's map takes.
constexpr UINT kAppCommand = 9203;           // records "app"
constexpr UINT kAppAndDialogCommand = 9204;  // records "app" too; test dialogs take it first
constexpr UINT kAppThrowingCommand = 9205;   // throws a file error

// The file error kAppThrowingCommand throws.
constexpr const char* kAppErrorPath = "C:\\fw\\app.bin";

class FrameworkTestApp : public RecordsHelp<CWinApp> {
 public:
  static FrameworkTestApp& Get();

  std::vector<std::string> m_log;

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

 private:
  void OnAppCommand() { m_log.push_back("app"); }
  void OnAppThrowingCommand();
};
