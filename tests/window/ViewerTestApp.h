// ViewerTestApp: the program's application object, recording help requests.
#pragma once

#include <vector>

#include "CViewerApp.h"
#include "WindowHarness.h"

class ViewerTestApp : public CViewerApp {
 public:
  struct HelpCall {
    DWORD_PTR data;
    UINT command;
  };

  static ViewerTestApp& Get();
  void WinHelp(DWORD_PTR data, UINT command) override;

  std::vector<HelpCall> m_helpCalls;
};
