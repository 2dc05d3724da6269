// Message maps and the framework's window procedure: which map entry a
// message reaches, what goes on to the application or the default
// processing, and file errors thrown from handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDialog.h"
#include "CFileException.h"
#include "FrameworkChecks.h"
#include "FrameworkTestApp.h"
#include "FrameworkTestIds.h"
#include "WindowHarness.h"

namespace {

constexpr UINT kShared = 9201;      // in the base's map and the derived one's
constexpr UINT kBaseOnly = 9202;    // in the base's map only
constexpr UINT kThrowing = 9206;    // the derived one's handler throws
constexpr UINT kRangeFirst = 9211;  // the derived one's range entry: 9211 to 9213
constexpr UINT kRangeLast = 9213;
constexpr UINT kNobody = 9299;  // in no map
constexpr UINT kPing = WM_APP + 1;

constexpr const char* kDialogErrorPath = "C:\\fw\\dialog.bin";

// Dialog and application handlers write to the same log, so one comparison shows both who took a
// message and in what order.
void Log(const char* what) { FrameworkTestApp::Get().m_log.push_back(what); }

// The middle link of the chain DerivedDlg, BaseDlg, CDialog. It shares kShared and kPing with the
// derived map and holds kBaseOnly alone, so a lookup can be seen to stop early or to go on.
class BaseDlg : public CDialog {
 public:
  BaseDlg() : CDialog(IDD_FW_INNER) {}

 protected:
  // The map names its parent through the static function, because the virtual GetMessageMap would
  // return the most derived map again. The function's static locals are built on the first call
  // and then keep their addresses, so the links stay valid.
  static const MessageMap* ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        Map::Command<&BaseDlg::OnShared>(kShared),
        Map::Command<&BaseDlg::OnBaseOnly>(kBaseOnly),
        Map::Raw<&BaseDlg::OnPing>(kPing),
    };
    static const MessageMap map(CDialog::ThisMessageMap(), entries);
    return &map;
  }
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

 private:
  void OnShared() { Log("base shared"); }
  void OnBaseOnly() { Log("base only"); }
  LRESULT OnPing(WPARAM, LPARAM) {
    Log("base ping");
    return 0;
  }
};

class DerivedDlg : public BaseDlg {
 public:
  // Must be set before the dialog is run, as it is read once while the dialog initialises.
  bool m_throwInInit = false;

 protected:
  static const MessageMap* ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        Map::Command<&DerivedDlg::OnShared>(kShared),
        Map::Raw<&DerivedDlg::OnPing>(kPing),
        Map::Command<&DerivedDlg::OnTextChanged>(IDC_FW_TEXT, EN_CHANGE),
        Map::Command<&DerivedDlg::OnThrow>(kThrowing),
        Map::Command<&DerivedDlg::OnThrow>(kAppAndDialogCommand),
        Map::Raw<&DerivedDlg::OnSetText>(WM_SETTEXT),
        Map::CommandRange<&DerivedDlg::OnRange>(kRangeFirst, kRangeLast),
    };
    static const MessageMap map(BaseDlg::ThisMessageMap(), entries);
    return &map;
  }
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  BOOL OnInitDialog() override {
    // The base's part is done before the throw, so the error strikes a dialog that is otherwise
    // set up.
    CDialog::OnInitDialog();
    if (m_throwInInit) {
      Log("init throws");
      throw CFileException(CFileException::sharingViolation, 32, kDialogErrorPath);
    }
    return TRUE;
  }

 private:
  void OnShared() { Log("derived shared"); }
  LRESULT OnPing(WPARAM wParam, LPARAM) {
    Log("derived ping");
    // One more than wParam, so that the sender can tell this handler's result from the base's 0:
    // 41 comes back as 42.
    return static_cast<LRESULT>(wParam) + 1;
  }
  void OnTextChanged() { Log("text changed"); }
  void OnRange() { Log("range"); }
  // Another message handled in between must not change what Default() does.
  LRESULT OnSetText(WPARAM, LPARAM) {
    Log("set text");
    ::SendMessageA(m_hWnd, WM_GETTEXTLENGTH, 0, 0);
    return Default();
  }
  void OnThrow() {
    Log("dialog throws");
    throw CFileException(CFileException::accessDenied, 5, kDialogErrorPath);
  }
};

class MessageMapTest : public ::testing::Test {
 protected:
  void SetUp() override { app.m_log.clear(); }

  // Sent and not posted: the handler has finished when this returns, and the log can be compared
  // at once.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(dialog.m_hWnd, message, wParam, lParam);
  }
  // Posted, so the running step ends first and the dialog closes when its loop reaches the
  // command. DoModal then returns IDCANCEL.
  void Close() { ::PostMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0); }

  FrameworkTestApp& app = FrameworkTestApp::Get();
  DerivedDlg dialog;
  BoxCatcher boxes;
  ModalScript script;
};

TEST_F(MessageMapTest, EachMessageReachesTheFirstMapOnTheChainThatTakesIt) {
  struct Route {
    const char* what;
    UINT message;
    WPARAM wParam;
    LRESULT result;
    std::vector<std::string> log;
  };
  // A command's wParam holds the id in the low word and the notification code in the high one:
  // kShared with code 1 is 0x123F1, and its low word 0x23F1 is 9201. The range is tried at both
  // ends and one step outside, where 9210 and 9214 must leave the log empty.
  const Route routes[] = {
      {"the derived entry wins", WM_COMMAND, kShared, 0, {"derived shared"}},
      {"the base's entry through the chain", WM_COMMAND, kBaseOnly, 0, {"base only"}},
      {"no window map: the application's", WM_COMMAND, kAppCommand, 0, {"app"}},
      {"an entry for another notification code",
       WM_COMMAND,
       MAKEWPARAM(IDC_FW_TEXT, EN_UPDATE),
       0,
       {}},
      {"no map at all", WM_COMMAND, kNobody, 0, {}},
      {"just below a range", WM_COMMAND, kRangeFirst - 1, 0, {}},
      {"a range's first id", WM_COMMAND, kRangeFirst, 0, {"range"}},
      {"inside a range", WM_COMMAND, kRangeFirst + 1, 0, {"range"}},
      {"a range's last id", WM_COMMAND, kRangeLast, 0, {"range"}},
      {"just above a range", WM_COMMAND, kRangeLast + 1, 0, {}},
      // An accelerator's command carries code 1 and no control: a command all the same.
      {"an accelerator", WM_COMMAND, MAKEWPARAM(kShared, 1), 0, {"derived shared"}},
      {"an accelerator the application takes", WM_COMMAND, MAKEWPARAM(kAppCommand, 1), 0, {"app"}},
      {"raw entry: the derived one's result", kPing, 41, 42, {"derived ping"}},
      // The dialog manager's own answer: the default button.
      {"default processing", DM_GETDEFID, 0, MAKELRESULT(IDOK, DC_HASDEFID), {}},
  };
  script.Then([&] {
    for (const Route& route : routes) {
      app.m_log.clear();
      EXPECT_EQ(Send(route.message, route.wParam), route.result) << route.what;
      EXPECT_EQ(app.m_log, route.log) << route.what;
    }
    // A notification from a real control, with its code.
    app.m_log.clear();
    ::SetWindowTextA(::GetDlgItem(dialog.m_hWnd, IDC_FW_TEXT), "typed");
    // The edit sends EN_CHANGE to its parent before SetWindowTextA returns, so the entry is
    // already there.
    EXPECT_EQ(app.m_log, std::vector<std::string>{"text changed"});
    // A handler hands its message on to the window's own processing.
    app.m_log.clear();
    // The new title proves that Default() went on with WM_SETTEXT; had it used the nested
    // WM_GETTEXTLENGTH, the old title would have stayed.
    EXPECT_TRUE(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("renamed")));
    EXPECT_EQ(TextOf(dialog.m_hWnd), "renamed");
    EXPECT_EQ(app.m_log, std::vector<std::string>{"set text"});
    Close();
  });
  EXPECT_EQ(script.Run(dialog), IDCANCEL);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MessageMapTest, FileErrorFromAHandlerIsReportedAndTheCommandCountsAsHandled) {
  struct Case {
    const char* what;
    UINT command;
    std::vector<std::string> log;
    const char* text;
  };
  // Each throwing command is followed in the same step by one that works.
  const Case cases[] = {
      {"the dialog's handler; the application's entry for it is not reached",
       kAppAndDialogCommand,
       {"dialog throws", "derived shared"},
       "Access to C:\\fw\\dialog.bin was denied."},
      {"the application's handler",
       kAppThrowingCommand,
       {"app throws", "derived shared"},
       "Disk full while accessing C:\\fw\\app.bin."},
  };
  // Kept outside the steps, so that its size at the end shows that a box was answered in both
  // cases.
  std::vector<std::vector<int>> buttons;
  for (const Case& c : cases) {
    script.Then([&] {
      boxes.Clear();
      app.m_log.clear();
      boxes.AnswerNext([&](const CaughtBox& box) {
        buttons.push_back(VisibleButtons(box.hWnd));
        BoxCatcher::Press(box.hWnd, IDOK);
      });
      // The error has to be caught inside the window procedure: by the time the send returns 0,
      // the box has been shown and answered. The log then proves that the throwing command was not
      // passed on, as no "app" follows "dialog throws".
      EXPECT_EQ(Send(WM_COMMAND, c.command), 0) << c.what;
      Send(WM_COMMAND, kShared);
      EXPECT_EQ(app.m_log, c.log) << c.what;
      // Guards the indexing below. A failed ASSERT leaves only this step's lambda, and the later
      // steps still close the dialog.
      ASSERT_EQ(boxes.Boxes().size(), 1u) << c.what;
      const CaughtBox& box = boxes.Boxes()[0];
      EXPECT_EQ(box.text, c.text) << c.what;
      EXPECT_EQ(box.caption, "framework_window_tests") << c.what;
      EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_HAND)) << c.what;
      EXPECT_EQ(box.owner, dialog.m_hWnd) << c.what;
      EXPECT_EQ(buttons.back(), std::vector<int>{IDOK}) << c.what;
    });
  }
  // Still open and working: a command posted afterwards is handled as usual.
  script.Then([&] {
    app.m_log.clear();
    ::PostMessageA(dialog.m_hWnd, WM_COMMAND, kBaseOnly, 0);
  });
  // The check needs a step of its own, because the loop can deliver the posted command only after
  // the previous step has returned.
  script.Then([&] {
    EXPECT_EQ(app.m_log, std::vector<std::string>{"base only"});
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
    Close();
  });
  EXPECT_EQ(script.Run(dialog), IDCANCEL);
  EXPECT_EQ(buttons.size(), 2u);
}

TEST_F(MessageMapTest, FileErrorFromOnInitDialogIsReportedAndTheDialogStillRuns) {
  dialog.m_throwInInit = true;
  script.Then([&] {
    // The box came up during initialisation, before the loop ran, so it is already in the list at
    // the first step.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "A sharing violation occurred while accessing C:\\fw\\dialog.bin.");
    EXPECT_EQ(boxes.Boxes()[0].icon, ::LoadIconW(nullptr, IDI_HAND));
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
    // Drops "init throws", which would otherwise precede the entry compared below.
    app.m_log.clear();
    Send(WM_COMMAND, kShared);
    EXPECT_EQ(app.m_log, std::vector<std::string>{"derived shared"});
  });
  // Closing in a separate step keeps the dialog from staying open when the ASSERT above leaves its
  // step early.
  script.Then([&] { Close(); });
  EXPECT_EQ(script.Run(dialog), IDCANCEL);
}

}  // namespace
