// The modal loop: owner handling, the ways a dialog ends, WM_QUIT, the
// PreTranslateMessage walk, centring and the F1 help routing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CDialog.h"
#include "FrameworkChecks.h"
#include "FrameworkTestApp.h"
#include "FrameworkTestIds.h"
#include "WindowHarness.h"

namespace {

// An application-defined message that the standard controls do not act on, so its path depends on
// the framework alone.
constexpr UINT kProbe = WM_APP + 2;

void Log(const char* what) { FrameworkTestApp::Get().m_log.push_back(what); }

// In screen coordinates. The division drops half pixels: edges at 0 and 101 give 50.
POINT CentreOf(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class ModalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.m_log.clear();
    app.m_helpCalls.clear();
  }
  void TearDown() override { app.m_pMainWnd = nullptr; }

  FrameworkTestApp& app = FrameworkTestApp::Get();
  BoxCatcher boxes;
};

TEST_F(ModalTest, OwnerIsDisabledWhileItsDialogRunsAndActiveAgainAfterwards) {
  CDialog outer(IDD_FW_MAIN);
  ModalScript script;
  // The three inner dialogs run inside one step of the outer one, because an owner's state matters
  // only while its own loop is running.
  script.Then([&] {
    EXPECT_TRUE(::IsWindowEnabled(outer.m_hWnd));
    EXPECT_EQ(::GetActiveWindow(), outer.m_hWnd);

    CDialog inner(IDD_FW_INNER, &outer);
    ModalScript innerScript;
    innerScript.Then([&] {
      EXPECT_EQ(::GetWindow(inner.m_hWnd, GW_OWNER), outer.m_hWnd);
      EXPECT_FALSE(::IsWindowEnabled(outer.m_hWnd));
      EXPECT_EQ(::GetActiveWindow(), inner.m_hWnd);
      inner.EndDialog(IDOK);
    });
    EXPECT_EQ(innerScript.Run(inner), IDOK);
    EXPECT_TRUE(::IsWindowEnabled(outer.m_hWnd));
    // This depends on the order at closing. Windows does not activate a disabled window, so the
    // owner has to be enabled before the inner window is destroyed, or activation would go
    // elsewhere.
    EXPECT_EQ(::GetActiveWindow(), outer.m_hWnd);

    // Without a parent the main window is the owner.
    app.m_pMainWnd = &outer;
    // Built without a parent while m_pMainWnd points at outer, which makes outer the owner.
    CDialog orphan(IDD_FW_INNER);
    ModalScript orphanScript;
    orphanScript.Then([&] {
      EXPECT_EQ(::GetWindow(orphan.m_hWnd, GW_OWNER), outer.m_hWnd);
      EXPECT_FALSE(::IsWindowEnabled(outer.m_hWnd));
      orphan.EndDialog(IDOK);
    });
    orphanScript.Run(orphan);
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(::IsWindowEnabled(outer.m_hWnd));

    // An owner that was disabled already is left disabled.
    ::EnableWindow(outer.m_hWnd, FALSE);
    CDialog second(IDD_FW_INNER, &outer);
    ModalScript secondScript;
    secondScript.Then([&] { second.EndDialog(IDOK); });
    secondScript.Run(second);
    // The modal loop may enable again only what it disabled itself. Enabling the owner regardless
    // would undo the caller's own EnableWindow.
    EXPECT_FALSE(::IsWindowEnabled(outer.m_hWnd));
    ::EnableWindow(outer.m_hWnd, TRUE);
    outer.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(script.Run(outer), IDCANCEL);
}

TEST_F(ModalTest, EveryWayOfEndingGivesDoModalItsResult) {
  struct Ending {
    const char* what;
    // The dialog is passed in, since a lambda that converts to a plain function pointer cannot
    // capture it.
    void (*act)(CDialog& dialog);
    INT_PTR result;
  };
  const Ending endings[] = {
      {"EndDialog", [](CDialog& d) { d.EndDialog(42); }, 42},
      {"Enter", [](CDialog&) { PostKey(::GetFocus(), VK_RETURN); }, IDOK},
      {"Esc", [](CDialog&) { PostKey(::GetFocus(), VK_ESCAPE); }, IDCANCEL},
      {"close box", [](CDialog& d) { ::PostMessageA(d.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); },
       IDCANCEL},
      {"WM_CLOSE", [](CDialog& d) { ::PostMessageA(d.m_hWnd, WM_CLOSE, 0, 0); }, IDCANCEL},
  };
  for (const Ending& ending : endings) {
    CDialog dialog(IDD_FW_INNER);
    ModalScript script;
    script.Then([&] {
      // Enter and Esc are posted to the focused window, so this also makes sure that the keys will
      // land in the dialog's own box.
      EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, IDC_FW_TEXT)) << ending.what;
      ending.act(dialog);
    });
    EXPECT_EQ(script.Run(dialog, std::chrono::seconds(5)), ending.result) << ending.what;
    // The object must let go of its handle however the dialog ended, since the window no longer
    // exists.
    EXPECT_EQ(dialog.m_hWnd, nullptr) << ending.what;
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

class InitLogged : public CDialog {
 public:
  explicit InitLogged(UINT templateId) : CDialog(templateId) {}

 protected:
  BOOL OnInitDialog() override {
    Log("init");
    return CDialog::OnInitDialog();
  }
};

TEST_F(ModalTest, OnInitDialogRunsWhetherOrNotTheTemplateHasAFont) {
  // The template without a font brings no WM_SETFONT, so initialisation that hung on that message
  // would be missed there. Comparing the whole log also catches a second call.
  for (UINT templateId : {IDD_FW_INNER, IDD_FW_NOFONT}) {
    app.m_log.clear();
    InitLogged dialog(templateId);
    ModalScript script;
    script.Then([&] {
      EXPECT_EQ(app.m_log, std::vector<std::string>{"init"}) << templateId;
      // OnInitDialog's TRUE put the focus on the first tab stop.
      EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, IDC_FW_TEXT)) << templateId;
    });
    script.Then([&] { dialog.EndDialog(IDOK); });
    EXPECT_EQ(script.Run(dialog, std::chrono::seconds(5)), IDOK) << templateId;
  }
}

// A style a control cannot take once it exists is put into the template:
// only the control named, in templates with a font and without one.
TEST_F(ModalTest, AStyleAdjustedBeforehandIsTheControlsFromTheStart) {
  struct Adjusted : CDialog {
    using CDialog::AdjustTemplateStyle;
    using CDialog::CDialog;
  };
  struct Case {
    UINT templateId;
    int adjusted;
    std::vector<int> others;
  };
  const Case cases[] = {
      {IDD_FW_INNER, IDC_FW_TEXT, {}},
      {IDD_FW_NOFONT, IDC_FW_TEXT, {}},
      {IDD_FW_MAIN, IDC_FW_TEXT2, {IDC_FW_TEXT, IDC_FW_NUMBER, IDC_FW_NUMBER2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    Adjusted dialog(c.templateId);
    dialog.AdjustTemplateStyle(c.adjusted, ES_NUMBER, ES_AUTOHSCROLL);
    LONG adjusted = 0;
    std::vector<LONG> others;
    ModalScript script;
    script.Then([&] {
      adjusted = ::GetWindowLongA(::GetDlgItem(dialog.m_hWnd, c.adjusted), GWL_STYLE);
      for (int id : c.others) {
        others.push_back(::GetWindowLongA(::GetDlgItem(dialog.m_hWnd, id), GWL_STYLE));
      }
      dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(script.Run(dialog, std::chrono::seconds(5)), IDOK);
    EXPECT_EQ(adjusted & (ES_NUMBER | ES_AUTOHSCROLL), ES_NUMBER) << std::hex << adjusted;
    for (LONG style : others) {
      EXPECT_EQ(style & (ES_NUMBER | ES_AUTOHSCROLL), ES_AUTOHSCROLL) << std::hex << style;
    }
  }
}

TEST_F(ModalTest, AMissingTemplateGivesMinusOneAndLeavesTheOwnerAlone) {
  CDialog outer(IDD_FW_MAIN);
  ModalScript script;
  script.Then([&] {
    // No template has this id, so no window is ever created. If the owner is disabled before the
    // creation, the failure path has to enable it again, or outer would take no more input.
    CDialog missing(9999, &outer);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_TRUE(::IsWindowEnabled(outer.m_hWnd));
  });
  script.Then([&] { outer.EndDialog(IDOK); });
  script.Run(outer);
}

// Ends itself before any loop can start, with a result that neither the OK nor the Cancel button
// would give.
class EndsAtOnce : public CDialog {
 public:
  EndsAtOnce() : CDialog(IDD_FW_INNER) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    EndDialog(5);
    return TRUE;
  }
};

TEST_F(ModalTest, EndDialogInOnInitDialogNeverEntersTheLoop) {
  // A loop would take this message out of the queue.
  ::PostThreadMessageA(::GetCurrentThreadId(), kProbe, 0, 0);
  EndsAtOnce dialog;
  ModalScript script;
  // The script is empty, so the 5 can come only from OnInitDialog.
  EXPECT_EQ(script.Run(dialog, std::chrono::seconds(3)), 5);
  MSG msg;
  // Finding the message shows that no loop ran, and PM_REMOVE keeps it from reaching a later test.
  EXPECT_TRUE(::PeekMessageA(&msg, nullptr, kProbe, kProbe, PM_REMOVE));
}

// A loop that takes WM_QUIT must post it again with the same code, or the loop around it would
// never learn of it. Here 3 passes from the inner loop to the outer one, both return -1, and one
// WM_QUIT is left over.
TEST_F(ModalTest, QuitEndsEveryLoopAndIsLeftForTheNextOneOut) {
  CDialog outer(IDD_FW_MAIN);
  CDialog inner(IDD_FW_INNER, &outer);
  ModalScript script;
  ModalScript innerScript;
  INT_PTR innerResult = 0;
  innerScript.Then([] { ::PostQuitMessage(3); });
  script.Then([&] { innerResult = innerScript.Run(inner, std::chrono::seconds(5)); });
  EXPECT_EQ(script.Run(outer, std::chrono::seconds(5)), -1);
  EXPECT_EQ(innerResult, -1);
  int code = 0;
  // Taking the message is also a clean-up: left in the queue, it would end the next test's first
  // loop.
  EXPECT_TRUE(TakeQuit(&code));
  EXPECT_EQ(code, 3);
}

// An edit box whose object is told of every message before the dialog is.
class ProbedEdit : public CWnd {
 public:
  bool m_swallow = false;

 protected:
  static const MessageMap* ThisMessageMap() {
    static const MessageMapEntry entries[] = {Map::Raw<&ProbedEdit::OnProbe>(kProbe)};
    static const MessageMap map(CWnd::ThisMessageMap(), entries);
    return &map;
  }
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  // TRUE stops both the walk and the dispatch, so neither the dialog nor OnProbe sees the message.
  // FALSE lets it go on to the next window up.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != kProbe) return FALSE;
    Log("edit sees it");
    return m_swallow;
  }

 private:
  LRESULT OnProbe(WPARAM, LPARAM) {
    Log("edit handles it");
    return 0;
  }
};

class ProbedDlg : public CDialog {
 public:
  ProbedDlg() : CDialog(IDD_FW_MAIN) {}
  ProbedEdit m_edit;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Ties m_edit to the control's handle. The walk can call only windows that have an object,
    // which is why IDC_FW_NUMBER, left as it is, adds no entry of its own.
    m_edit.SubclassDlgItem(IDC_FW_TEXT, this);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == kProbe) Log("dialog sees it");
    // The base's answer decides whether the probe is dispatched after the dialog has seen it.
    return CDialog::PreTranslateMessage(msg);
  }
};

TEST_F(ModalTest, PreTranslateMessageWalksFromTheTargetUpToTheDialog) {
  struct Walk {
    const char* what;
    int target;
    bool swallow;
    std::vector<std::string> log;
  };
  const Walk walks[] = {
      {"our control, then the dialog, then dispatched",
       IDC_FW_TEXT,
       false,
       {"edit sees it", "dialog sees it", "edit handles it"}},
      {"our control takes it", IDC_FW_TEXT, true, {"edit sees it"}},
      {"a plain control: the dialog alone", IDC_FW_NUMBER, false, {"dialog sees it"}},
  };
  ProbedDlg dialog;
  ModalScript script;
  for (const Walk& walk : walks) {
    // The probe has to be posted, as a sent message goes straight to the window procedure and
    // skips PreTranslateMessage. Its log is read one step later, when the loop has had its turn.
    script.Then([&] {
      app.m_log.clear();
      dialog.m_edit.m_swallow = walk.swallow;
      ::PostMessageA(::GetDlgItem(dialog.m_hWnd, walk.target), kProbe, 0, 0);
    });
    script.Then([&] { EXPECT_EQ(app.m_log, walk.log) << walk.what; });
  }
  script.Then([&] { dialog.EndDialog(IDCANCEL); });
  script.Run(dialog);
}

// One pixel of slack on each axis absorbs the halves lost when two centres are rounded separately.
void ExpectNear(POINT at, POINT expected, const char* what) {
  EXPECT_LE(std::abs(at.x - expected.x), 1) << what;
  EXPECT_LE(std::abs(at.y - expected.y), 1) << what;
}

TEST_F(ModalTest, ADialogOpensCentredInTheWorkAreaOrOverItsOwner) {
  RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const POINT workCentre{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
  CDialog outer(IDD_FW_MAIN);

  struct Placement {
    const char* what;
    POINT ownerAt;  // away from the middle, so that the owner's centre is not the screen's
    bool hideOwner;
    std::function<void(HWND inner)> check;
  };
  // The last owner starts 60 pixels left of and 40 above the work area's bottom right corner. A
  // dialog centred on it would run over both edges, so its right and bottom must be moved back to
  // lie exactly on them.
  const Placement placements[] = {
      {"over its owner",
       {work.left + 40, work.top + 30},
       false,
       [&](HWND inner) { ExpectNear(CentreOf(inner), CentreOf(outer.m_hWnd), "over its owner"); }},
      {"a hidden owner: the work area",
       {work.left + 40, work.top + 30},
       true,
       [&](HWND inner) { ExpectNear(CentreOf(inner), workCentre, "hidden owner"); }},
      {"an owner at the corner: kept on the work area",
       {work.right - 60, work.bottom - 40},
       false,
       [&](HWND inner) {
         RECT at{};
         ::GetWindowRect(inner, &at);
         EXPECT_EQ(at.right, work.right);
         EXPECT_EQ(at.bottom, work.bottom);
       }},
  };
  ModalScript script;
  // Comes first, while outer still stands where it opened; the steps after it move the window.
  script.Then([&] { ExpectNear(CentreOf(outer.m_hWnd), workCentre, "without an owner"); });
  for (const Placement& placement : placements) {
    script.Then([&] {
      ::SetWindowPos(outer.m_hWnd, nullptr, placement.ownerAt.x, placement.ownerAt.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
      // The owner is moved and hidden before the inner dialog opens, because the position is
      // chosen at opening.
      if (placement.hideOwner) ::ShowWindow(outer.m_hWnd, SW_HIDE);
      CDialog inner(IDD_FW_INNER, &outer);
      ModalScript innerScript;
      innerScript.Then([&] { placement.check(inner.m_hWnd); });
      innerScript.Then([&] { inner.EndDialog(IDOK); });
      innerScript.Run(inner);
      ::ShowWindow(outer.m_hWnd, SW_SHOW);
    });
  }
  script.Then([&] { outer.EndDialog(IDOK); });
  script.Run(outer);
}

// F1 with the given keys held down, posted to the focused box.
void PressF1(std::vector<int> held) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  // The high bit marks a key as down in the thread's key table. The generic and the left-hand code
  // are both set, as on a real press, so that a check of either finds the key held.
  for (int key : held) keys[key] = 0x80;
  ::SetKeyboardState(keys);
  PostKey(::GetFocus(), VK_F1);
}

// Clears the modifiers that PressF1 can set. Call it only after the posted F1 has been handled,
// hence in the following step; sooner, Shift+F1 would look like F1 alone.
void ReleaseKeys() {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  for (int key : {VK_SHIFT, VK_LSHIFT, VK_CONTROL, VK_LCONTROL, VK_MENU, VK_LMENU}) keys[key] = 0;
  ::SetKeyboardState(keys);
}

TEST_F(ModalTest, F1AsksForTheHelpTopicOfTheDialogHoldingTheFocus) {
  struct Press {
    const char* what;
    std::vector<int> held;
    bool asks;
  };
  const Press presses[] = {
      {"F1 alone", {}, true},
      {"Shift+F1", {VK_SHIFT, VK_LSHIFT}, false},
      {"Ctrl+F1", {VK_CONTROL, VK_LCONTROL}, false},
      {"Alt+F1", {VK_MENU, VK_LMENU}, false},
  };
  CDialog outer(IDD_FW_MAIN);
  ModalScript script;
  for (const Press& press : presses) {
    script.Then([&] {
      app.m_helpCalls.clear();
      PressF1(press.held);
    });
    script.Then([&] {
      ReleaseKeys();
      // Zero calls is the expected outcome with a modifier held, so the entry is read only when
      // the press should ask.
      ASSERT_EQ(app.m_helpCalls.size(), press.asks ? 1u : 0u) << press.what;
      if (press.asks) {
        // The topic is the template id on top of 0x20000: 9001 is 0x2329, which gives 0x22329.
        EXPECT_EQ(app.m_helpCalls[0].data, 0x20000u + IDD_FW_MAIN);
        EXPECT_EQ(app.m_helpCalls[0].command, static_cast<UINT>(HELP_CONTEXT));
      }
    });
  }
  // In a dialog over another, the inner one's topic.
  script.Then([&] {
    app.m_helpCalls.clear();
    CDialog inner(IDD_FW_INNER, &outer);
    ModalScript innerScript;
    innerScript.Then([] { PressF1({}); });
    innerScript.Then([&] { inner.EndDialog(IDOK); });
    innerScript.Run(inner);
    // Exactly one call: the outer dialog underneath must not ask for its own topic as well.
    ASSERT_EQ(app.m_helpCalls.size(), 1u);
    EXPECT_EQ(app.m_helpCalls[0].data, 0x20000u + IDD_FW_INNER);
  });
  script.Then([&] { outer.EndDialog(IDOK); });
  script.Run(outer);
  // The key table belongs to the thread and outlives the dialogs, so held keys would carry over
  // into later tests.
  ReleaseKeys();
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
