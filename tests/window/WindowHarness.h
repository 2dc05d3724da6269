// Window test harness: runs a real dialog's modal loop while a script of steps
// acts on it as a user would, and catches the boxes and dialogs it opens.
// TestApp: the application object of a window test executable.
// ModalScript: steps run one at a time from inside the dialog's own loop.
// BoxCatcher: records every message box or common dialog that opens, and answers it.
// RecordsHelp: an application object whose help engine is a record of the requests.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CDialog;
class CWinApp;

// App with WinHelp replaced by a record of what was asked of the help engine.
template <class App>
class RecordsHelp : public App {
 public:
  struct HelpCall {
    DWORD_PTR data;
    UINT command;
  };

  void WinHelp(DWORD_PTR data, UINT command) override { m_helpCalls.push_back({data, command}); }

  std::vector<HelpCall> m_helpCalls;
};

// The framework's one application object for this test executable (its name
// is the executable's), built on first use. Each test executable defines it.
CWinApp& TestApp();

class ModalScript {
 public:
  using Step = std::function<void()>;

  // Adds a step. Each step runs after everything the previous ones posted
  // (keys, clicks, closes) has been handled by the dialog's loop.
  ModalScript& Then(Step step);
  // Holds the next steps back until the condition holds, the dialog's loop
  // running meanwhile (timers, input, the control's own delays).
  ModalScript& Until(std::function<bool()> condition);

  // Runs dialog.DoModal() with the steps; returns its result. When the steps
  // have not all run, or the dialog has not closed, within the time limit,
  // the test fails and every window of the thread is closed.
  INT_PTR Run(CDialog& dialog, std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  void Tick();

  std::vector<Step> m_steps;
  std::vector<std::function<bool()>> m_untils;  // per step; empty for a plain one
  size_t m_next = 0;
  bool m_inStep = false;
  CDialog* m_dialog = nullptr;
  std::chrono::steady_clock::time_point m_deadline;
  bool m_timedOut = false;
};

// A box or common dialog as it became active.
struct CaughtBox {
  HWND hWnd;
  std::string caption;
  std::string text;  // a message box's text
  HWND owner;
  HICON icon;  // a message box's icon
};

class BoxCatcher {
 public:
  using Answer = std::function<void(const CaughtBox&)>;

  // Answers every box with OK unless told otherwise.
  BoxCatcher();
  ~BoxCatcher();
  BoxCatcher(const BoxCatcher&) = delete;
  BoxCatcher& operator=(const BoxCatcher&) = delete;

  // The next boxes are answered by these, in order; after them OK again.
  void AnswerNext(Answer answer);

  const std::vector<CaughtBox>& Boxes() const { return m_boxes; }
  void Clear() { m_boxes.clear(); }

  // Presses a button of a box (posted, so it acts once the box is up).
  static void Press(HWND box, int id);

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

  HHOOK m_hook = nullptr;
  std::vector<CaughtBox> m_boxes;
  std::vector<Answer> m_answers;
};

// What a user would read off a control.
std::string TextOf(HWND window);
std::string ClassOf(HWND window);
// The first of the thread's top windows that match accepts, or null.
HWND FindThreadWindow(const std::function<bool(HWND)>& match);
// The thread's tooltip that has the tool (window, id), or null.
HWND ToolTipOf(HWND window, UINT_PTR id);
// The text it shows for that tool; "(no tooltip)" when there is none.
std::string ToolTipTextOf(HWND window, UINT_PTR id);

// Keys as the keyboard would deliver them to the focused window.
void PostKey(HWND target, UINT key);
// A key and its left-hand one (VK_CONTROL, VK_LCONTROL) held down, or let go,
// for the keys posted next, as GetKeyState will report them.
void HoldKey(int key, int left, bool down);
// Alt with a letter (A-Z), held down together: a mnemonic.
void PostAltKey(HWND target, char letter);

// A drop handle holding the paths (UTF-8) in the wide form, as the shell makes it.
HDROP MakeDrop(const std::vector<std::string>& paths);

// Runs the action from whichever message loop the thread is in, once the
// messages posted so far are handled. A common dialog becomes active before it
// has finished setting up, so an answer that fills it in goes through this.
void RunSoon(std::function<void()> action);

// A folder's full path as the system spells it, without a final backslash:
// how the program names a folder to the user.
std::string FolderAsShown(const std::string& folder);

// The platform's open and save dialogs: the edit box of their file-name
// combo box (cmb13), and a name (UTF-8) typed into it and chosen, as with
// Open or Save.
HWND FileNameEdit(HWND dialog);
void Choose(HWND dialog, const std::string& name);
