// CViewerApp: starts Plankview and runs its viewer window.
#pragma once

#include "CWinApp.h"

class CViewerApp : public CWinApp {
 public:
  // Its settings are kept under HKEY_CURRENT_USER\Software\Plankview\Plankview.
  CViewerApp();

  // Runs the viewer window modally; FALSE ends the program when it closes.
  BOOL InitInstance() override;

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }
};
