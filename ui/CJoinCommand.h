// CJoinCommand: the viewer's "Join Files". Asks for a part of a set (or its
// checksum list) and the joined file's name, puts the parts back together as
// a long job, and says how it ended. The file the viewer shows stays open.
#pragma once

#include "CLongJob.h"
#include "CWnd.h"

class CJoinCommand {
 public:
  CJoinCommand(CWnd& window, CLongJob& job);
  CJoinCommand(const CJoinCommand&) = delete;
  CJoinCommand& operator=(const CJoinCommand&) = delete;

  // "Join Files". A chosen file that gives nothing to join is said so before
  // the save dialog.
  void Run();

 private:
  CWnd& m_window;
  CLongJob& m_job;
};
