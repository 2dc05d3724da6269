// The framework's own request to the platform's help engine, and the one
// message it shows when the engine cannot be started. The engine is a
// stand-in here: a test must neither start the real one nor can it make the
// real one fail to start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDialog.h"
#include "FrameworkTestApp.h"
#include "FrameworkTestIds.h"
#include "ImportPatch.h"
#include "WideText.h"
#include "WindowHarness.h"

namespace {

struct HelpRequest {
  HWND owner;
  std::string file;
  UINT command;
  ULONG_PTR data;
};
std::vector<HelpRequest> g_requests;
BOOL g_engineStarts = TRUE;

BOOL WINAPI StandInWinHelp(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data) {
  g_requests.push_back({owner, file != nullptr ? Utf8(file) : "", command, data});
  return g_engineStarts;
}

// This executable's path with ".HLP" in place of ".exe".
std::string OwnHelpFile() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::string file = Utf8(path);
  return file.substr(0, file.find_last_of('.')) + ".HLP";
}

TEST(HelpEngineTest, AsksForTheTopicInTheProgramsHelpFileAndSaysWhenItCannotStart) {
  FrameworkTestApp& app = FrameworkTestApp::Get();
  ImportPatch engine("WinHelpW", reinterpret_cast<void*>(&StandInWinHelp));
  ASSERT_TRUE(engine.Patched());
  g_requests.clear();
  CDialog dialog(IDD_FW_MAIN);
  app.m_pMainWnd = &dialog;
  BoxCatcher boxes;
  ModalScript script;
  HWND shown = nullptr;
  script.Then([&] {
    shown = dialog.m_hWnd;
    g_engineStarts = TRUE;
    // The framework's own engine call, not the record the test application keeps.
    app.CWinApp::WinHelp(0x20000 + IDD_FW_MAIN, HELP_CONTEXT);
    EXPECT_TRUE(boxes.Boxes().empty());

    g_engineStarts = FALSE;
    app.CWinApp::WinHelp(0x20000 + IDD_FW_MAIN, HELP_CONTEXT);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const CaughtBox& box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, "Failed to launch help.");
    EXPECT_EQ(box.caption, "framework_window_tests");
    EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
    EXPECT_EQ(box.owner, dialog.m_hWnd);
    dialog.EndDialog(IDOK);
  });
  script.Run(dialog);
  app.m_pMainWnd = nullptr;

  ASSERT_EQ(g_requests.size(), 2u);
  for (const HelpRequest& request : g_requests) {
    EXPECT_EQ(request.owner, shown);
    EXPECT_EQ(request.file, OwnHelpFile());
    EXPECT_EQ(request.command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(request.data, 0x20000u + IDD_FW_MAIN);
  }
}

}  // namespace
