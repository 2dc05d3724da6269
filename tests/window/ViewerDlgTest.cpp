// The viewer window as it opens: its template, controls, tab order, starting
// fields and place on the screen; its icon, help and the ways it closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "CViewerDlg.h"
#include "TemplateChecks.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

// Checks the viewer window by running it for real: steps queued with script.Then run while
// script.Run has the window up, and what must hold after it has closed is checked once Run
// returns. The window's handle and controls exist only in between, so expectations on them sit
// inside the steps, while the result code, the boxes caught and the help calls are read
// afterwards. Each script ends by closing the window, with Close() or with the way out under test.
// The table of controls is data for the first test alone.
constexpr DWORD kBox = WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kReadOnlyBox = kBox | ES_READONLY;
// BS_PUSHBUTTON is zero, as is SS_LEFT below: they name the kind of control but add no bits.
constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = WS_GROUP | SS_LEFT;

// In template order, which is also the tab order. Every label and button
// has its letter; a label comes just before the box it names.
const std::vector<TemplateControl> kControls = {
    {IDOK, "Button", "&Next", {117, 300, 50, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "E&xit", {375, 300, 50, 14}, kButton},
    {kStaticId, "Static", "Fi&le", {7, 8, 12, 8}, kLabel},
    {IDC_PATH, "Edit", "", {67, 7, 194, 12}, kReadOnlyBox},
    {IDC_BROWSE, "Button", "...", {265, 6, 11, 14}, kButton},
    {IDC_DISPLAY,
     "Edit",
     "",
     {7, 70, 418, 222},
     WS_TABSTOP | ES_MULTILINE | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL},
    {IDC_BACK, "Button", "&Back", {61, 300, 50, 14}, kButton},
    {IDC_END, "Button", "En&d", {172, 300, 50, 14}, kButton},
    {IDC_BEGINNING, "Button", "Beg&inning", {7, 300, 50, 14}, kButton},
    {kStaticId, "Static", "Amount to &Jump (Per Next/Back)", {7, 26, 110, 8}, kLabel},
    {IDC_JUMP, "Edit", "2047", {125, 24, 61, 12}, kBox},
    {IDC_SET, "Button", "Se&t", {191, 23, 20, 14}, kButton},
    {kStaticId, "Static", "J&ump to point (Now)", {7, 42, 64, 8}, kLabel},
    {IDC_JUMPTO, "Edit", "", {125, 40, 61, 12}, kBox},
    {IDC_GO, "Button", "&Go", {191, 39, 20, 14}, kButton},
    {IDC_FILESIZE_LABEL, "Static", "File Si&ze", {304, 10, 27, 8}, kLabel},
    {IDC_FILESIZE, "Edit", "0", {357, 8, 68, 12}, kReadOnlyBox},
    {IDC_POSITION_LABEL, "Static", "&Current Position", {304, 26, 50, 8}, kLabel},
    {IDC_POSITION, "Edit", "0", {357, 24, 68, 12}, kReadOnlyBox},
    // Between "End" and "Split File", the same size as its neighbours.
    {IDC_JOIN, "Button", "J&oin Files", {227, 300, 50, 14}, kButton},
    {IDC_SPLIT, "Button", "S&plit File", {282, 300, 50, 14}, kButton},
    {IDC_LINE_LABEL, "Static", "Cu&rrent Line", {220, 42, 44, 8}, kLabel},
    {IDC_LINE, "Edit", "", {267, 40, 158, 12}, kReadOnlyBox},
    // Empty until a block is shown.
    {IDC_ENCODING, "Static", "", {220, 57, 80, 8}, SS_LEFT | SS_NOPREFIX},
    {IDC_HEX, "Button", "H&ex", {304, 56, 28, 10}, WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_WRAP, "Button", "&Wrap", {336, 56, 32, 10}, WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_FOLLOW, "Button", "Follow T&ail", {370, 56, 55, 10}, WS_TABSTOP | BS_AUTOCHECKBOX},
    // Empty until a split has written its parts.
    {IDC_STATUS, "Static", "", {7, 318, 418, 8}, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS},
};

TEST_F(ViewerTest, ControlsMatchTheTemplateInOrderAndTabOrder) {
  // Capturing by reference is fine here, since the step runs inside the Run call below, before the
  // test's locals go.
  script.Then([&] {
    ExpectControlsAsInTemplate(viewer.m_hWnd, kControls);
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerTest, WindowIsAResizableFrameOnTheTaskBarCentredInTheWorkArea) {
  script.Then([&] {
    HWND window = viewer.m_hWnd;
    EXPECT_EQ(TextOf(window), "Plankview V2.0");
    // GetWindowLongA returns a signed LONG and WS_POPUP is its top bit; the cast keeps the
    // comparison unsigned.
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE));
    const DWORD wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                         WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT;
    // Compared with the whole mask because a non-zero test would pass on one bit alone; WS_CAPTION
    // by itself is two bits. Further styles, such as WS_VISIBLE, are allowed.
    EXPECT_EQ(style & wanted, wanted) << std::hex << style;
    // The template does not ask for centring, so the position is measured further down.
    EXPECT_EQ(style & DS_CENTER, 0u) << std::hex << style;
    EXPECT_TRUE(::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(::GetWindow(window, GW_OWNER), nullptr);

    // The controls leave a margin of 7 units: the rightmost end at 375 + 50 = 425 of 432, the
    // status line at 318 + 8 = 326 of 333.
    ExpectDialogSizeAndFont(window, 432, 333, "MS Sans Serif", 8);

    // The work area is the primary screen less the task bar, so its centre can differ from the
    // screen's.
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT placed{};
    ::GetWindowRect(window, &placed);
    // Twice the centre, so that halving an odd size is the only rounding.
    EXPECT_LE(std::abs((placed.left + placed.right) - (work.left + work.right)), 1);
    // For example, a work area from 0 to 1040 and a window 601 high placed at 219 give 219 + 820 =
    // 1039, off by 1 and accepted.
    EXPECT_LE(std::abs((placed.top + placed.bottom) - (work.top + work.bottom)), 1);
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerTest, OpensWithTheFocusOnNextAndTheDefaultFields) {
  script.Then([&] {
    // Next is the first tab stop in the template.
    EXPECT_EQ(::GetFocus(), Item(IDOK));
    // In order: path, block shown, jump amount, jump-to box, file size, position.
    EXPECT_EQ(Fields(), (ViewerFields{"", "", "2047", "", "0", "0"}));
    Close();
  });
  EXPECT_EQ(script.Run(viewer), IDCANCEL);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ViewerTest, IconServesAsBigSmallAndDragIcon) {
  script.Then([&] {
    HICON icon = viewer.Icon();
    // Without this, null handles throughout would compare equal below.
    ASSERT_NE(icon, nullptr);
    // LoadIcon shares icons: loading the same resource again gives the same handle, so handles can
    // be compared.
    EXPECT_EQ(icon, ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME)));
    EXPECT_EQ(reinterpret_cast<HICON>(viewer.SendMessage(WM_GETICON, ICON_BIG)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(viewer.SendMessage(WM_GETICON, ICON_SMALL)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(viewer.SendMessage(WM_QUERYDRAGICON)), icon);
    Close();
  });
  script.Run(viewer);
}

TEST_F(ViewerTest, F1AsksForTheViewersHelpTopic) {
  app.m_helpCalls.clear();
  for (int id : {IDOK, IDC_DISPLAY}) {
    // The id is captured by value, as the loop variable is gone by the time the step runs.
    script.Then([&, id] {
      ::SetFocus(Item(id));
      // Posted, not sent, so the key goes through the message loop like a typed one, after this
      // step has returned.
      PostKey(Item(id), VK_F1);
    });
  }
  // A step of its own, so that closing is not done in the same step that posts a key.
  script.Then([&] { Close(); });
  script.Run(viewer);
  ASSERT_EQ(app.m_helpCalls.size(), 2u);
  for (const auto& call : app.m_helpCalls) {
    // The same topic is expected from a button and from an edit box: it belongs to the window, not
    // to the focused control.
    EXPECT_EQ(call.data, 0x20000u + IDD_VIEWER);
    EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXT));
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Each way out of the window ends it with IDCANCEL.
struct Closer {
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing; they get the
  // window as an argument.
  void (*close)(HWND viewer);
};

// Esc is posted to the focused control because the dialog's message loop is what turns the key
// into a cancel.
const Closer kClosers[] = {
    {"Exit", [](HWND v) { ::SendMessageA(::GetDlgItem(v, IDCANCEL), BM_CLICK, 0, 0); }},
    {"Esc", [](HWND) { PostKey(::GetFocus(), VK_ESCAPE); }},
    {"close box", [](HWND v) { ::PostMessageA(v, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"File Exit", [](HWND v) { ChooseMenuItem(v, "&File", "E&xit"); }},
};

// Adds only the parameter; every closer runs as a separate test with a fresh fixture and window.
class ViewerCloseTest : public ViewerTest, public ::testing::WithParamInterface<Closer> {};

TEST_P(ViewerCloseTest, EndsTheWindowWithCancel) {
  // No Close() here: the closer alone has to end the window.
  script.Then([&] { GetParam().close(viewer.m_hWnd); });
  EXPECT_EQ(script.Run(viewer, std::chrono::seconds(5)), IDCANCEL);
  EXPECT_EQ(viewer.m_hWnd, nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewerCloseTest, ::testing::ValuesIn(kClosers),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ. Spaces are all that is dropped, so "File Exit" becomes
                             // "FileExit", while a hyphen in a new name would be refused.
                             if (*c != ' ') name += *c;
                           }
                           return name;
                         });

}  // namespace
