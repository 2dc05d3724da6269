// The program's message boxes: icon, buttons, caption and owner.
#include <gtest/gtest.h>

#include <vector>

#include "CDialog.h"
#include "FrameworkChecks.h"
#include "FrameworkTestApp.h"
#include "FrameworkTestIds.h"
#include "MessageBox.h"
#include "WindowHarness.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  // The application object outlives each test, and the popup test points it at a local CWnd, so
  // the pointer is reset here even when an ASSERT leaves the body early.
  void TearDown() override { app.m_pMainWnd = nullptr; }

  FrameworkTestApp& app = FrameworkTestApp::Get();
  BoxCatcher boxes;
};

TEST_F(MessageBoxTest, TheExclamationIconUnlessAnotherIsAsked) {
  struct Kind {
    UINT type;
    LPCWSTR icon;
    std::vector<int> buttons;
  };
  const Kind kinds[] = {
      {MB_OK, IDI_EXCLAMATION, {IDOK}},
      {MB_OKCANCEL, IDI_EXCLAMATION, {IDOK, IDCANCEL}},
      {MB_OK | MB_ICONINFORMATION, IDI_ASTERISK, {IDOK}},
      {MB_OK | MB_ICONSTOP, IDI_HAND, {IDOK}},
      {MB_YESNO | MB_ICONQUESTION, IDI_QUESTION, {IDYES, IDNO}},
  };
  CDialog dialog(IDD_FW_MAIN);
  ModalScript script;
  for (const Kind& kind : kinds) {
    // The steps run only inside script.Run below; they refer to the elements of kinds, which stays
    // alive until then.
    script.Then([&] {
      boxes.Clear();
      std::vector<int> buttons;
      // The buttons have to be read while the box is up, because its window is gone once
      // AfxMessageBox returns. Pressing the last one tells the kinds apart: MB_OKCANCEL must
      // return IDCANCEL and MB_YESNO must return IDNO.
      boxes.AnswerNext([&](const CaughtBox& box) {
        buttons = VisibleButtons(box.hWnd);
        BoxCatcher::Press(box.hWnd, buttons.back());
      });
      const int pressed = AfxMessageBox("Line one.\nLine two.", kind.type);
      ASSERT_EQ(boxes.Boxes().size(), 1u) << kind.type;
      const CaughtBox& box = boxes.Boxes()[0];
      // With a null instance LoadIconW returns the shared system icon, so equal handles mean the
      // same icon.
      EXPECT_EQ(box.icon, ::LoadIconW(nullptr, kind.icon)) << kind.type;
      EXPECT_EQ(buttons, kind.buttons) << kind.type;
      EXPECT_EQ(pressed, kind.buttons.back()) << kind.type;
      EXPECT_EQ(box.text, "Line one.\nLine two.");
      EXPECT_EQ(box.caption, "framework_window_tests");
      EXPECT_EQ(box.owner, dialog.m_hWnd);
    });
  }
  script.Then([&] { dialog.EndDialog(IDOK); });
  script.Run(dialog);
}

TEST_F(MessageBoxTest, OwnedByTheTopDialogWhenOneIsOpenOverAnother) {
  CDialog outer(IDD_FW_MAIN);
  CDialog inner(IDD_FW_INNER, &outer);
  ModalScript script;
  ModalScript innerScript;
  HWND innerWindow = nullptr;
  HWND outerWindow = nullptr;
  innerScript.Then([&] {
    // The handle is copied while the dialog is open, since m_hWnd is null again after it ends.
    innerWindow = inner.m_hWnd;
    AfxMessageBox("From the inner dialog.");
    inner.EndDialog(IDOK);
  });
  script.Then([&] {
    outerWindow = outer.m_hWnd;
    innerScript.Run(inner);
    AfxMessageBox("From the outer dialog.");
    outer.EndDialog(IDOK);
  });
  script.Run(outer);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].owner, innerWindow);
  EXPECT_EQ(boxes.Boxes()[1].owner, outerWindow);
}

TEST_F(MessageBoxTest, WithNothingActiveTheMainWindowsLastActivePopupOwnsIt) {
  HWND main = ::CreateWindowExA(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
  HWND popup = ::CreateWindowExA(0, "STATIC", "popup", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, main,
                                 nullptr, nullptr, nullptr);
  ::SetActiveWindow(popup);
  ::SetActiveWindow(nullptr);
  CWnd mainWnd;
  mainWnd.Attach(main);
  app.m_pMainWnd = &mainWnd;
  // Both conditions are the premise of the test: with a window still active, the owner could be
  // right for another reason. A failed set-up is therefore reported and not skipped.
  if (::GetActiveWindow() == nullptr && ::GetLastActivePopup(main) == popup) {
    AfxMessageBox("Nothing is active.");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].owner, popup);
  } else {
    ADD_FAILURE() << "could not make the popup the last active one with nothing active";
  }
  app.m_pMainWnd = nullptr;
  // Gives the handle back before mainWnd goes out of scope, as the test destroys both windows
  // itself.
  mainWnd.Detach();
  ::DestroyWindow(popup);
  ::DestroyWindow(main);
}

}  // namespace
