// CLiveFileCommand: the viewer's following of a file that others go on
// writing. Twice a second it checks the open file through its handle (its
// length) and its name (which file it leads to): File Size follows the
// length; a file cut short, replaced or deleted is said so on the status
// line. "Follow Tail" keeps the last block on display as the file grows, and
// Reload reads the file again where it is shown.
#pragma once

#include <windows.h>

#include <functional>

#include "CBlockReader.h"
#include "CDisplayBox.h"
#include "CLongJob.h"
#include "CWnd.h"
#include "FileWatch.h"

class CLiveFileCommand {
 public:
  // The window timer the checks run on, and its period.
  static constexpr UINT_PTR timerId = 0x4C46;
  static constexpr UINT checkMilliseconds = 500;

  CLiveFileCommand(CWnd& window, CBlockReader& reader, CDisplayBox& display, CLongJob& job);
  CLiveFileCommand(const CLiveFileCommand&) = delete;
  CLiveFileCommand& operator=(const CLiveFileCommand&) = delete;

  // Once the window is up: the checks start.
  void Start();
  // After a file was opened, or an open failed: Follow is unchecked, and the
  // file now open, if any, is the one checked.
  void Opened();
  // The timer's check. None while no file is open, and none during a job or
  // while a command is in hand: a job reads the size it measured at its start.
  void Check();
  // "Follow Tail" was clicked, or flipped from the menu: the menu's mark as
  // the box is, and when checked the last block shown.
  void FollowAsBox();
  // F5: the file checked at once, then the block at the current position shown
  // again as the file now holds it (the last block while following).
  void Reload();
  // Follow unchecked, box and menu, for a command that shows another block.
  void Unfollow();
  // Runs a command that may show another block (Back, Beginning, Go, a Find
  // match); when it showed one, Follow is unchecked.
  template <class Command>
  void Leaving(Command&& command) {
    const uint64_t serial = m_reader.ShownBlockSerial();
    command();
    if (m_reader.ShownBlockSerial() != serial) Unfollow();
  }

  bool Following() const { return m_following; }

  // Told when a check finds the open file's length changed: grown
  // (restarted false), or cut short (restarted true). A replacement is an
  // open of the new file instead.
  void OnLengthChange(std::function<void(bool restarted)> handler) {
    m_onLengthChange = std::move(handler);
  }

 private:
  // What the check finds, done; a file error is thrown.
  void CheckNow();
  // The file open now taken as the one checked from here on.
  void Watch();
  // Which file the name leads to. Asking for its identity is the dearest
  // part of a check under Wine (about 0.2 ms of processor time), so between
  // every fourth check a name whose length is the open file's counts as the
  // same file: a new file has another length almost always.
  FileWatch::NameSeen LookAtName(uint64_t size);
  // The last block, the display box scrolled to its last line.
  void ShowEnd();
  void ShowSize(uint64_t size);
  // The new file under the name opened in place of the one shown.
  void Replace();
  // The status line's text, with the file's name for %1.
  void Say(UINT textId);
  void SetFollowing(bool following);

  CWnd& m_window;
  CBlockReader& m_reader;
  CDisplayBox& m_display;
  CLongJob& m_job;
  FileWatch m_watch;
  uint64_t m_watchedOpen = 0;  // the reader's open count when the watch started
  int m_lengthOnlyChecks = 0;  // since the name's identity was last asked for
  bool m_following = false;
  bool m_checking = false;  // a box of the check's own is up
  bool m_failed = false;    // a file error was told: no checks until the next open
  std::function<void(bool restarted)> m_onLengthChange;
};
