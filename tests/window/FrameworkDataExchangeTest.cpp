// Data exchange between a dialog's boxes and its fields: text and unsigned
// 64-bit numbers both ways, a number box that does not read, and a field tied
// to a control the dialog does not have.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CDataExchange.h"
#include "CDialog.h"
#include "FrameworkChecks.h"
#include "FrameworkTestIds.h"
#include "WindowHarness.h"

namespace {

constexpr uint64_t kMax = UINT64_MAX;

class FieldsDlg : public CDialog {
 public:
  FieldsDlg() : CDialog(IDD_FW_MAIN) {}

  CString m_text = "first";
  uint64_t m_number = 5;
  CString m_text2 = "third";
  uint64_t m_number2 = 6;
  int m_numberId = IDC_FW_NUMBER;  // another id stands for a slip in the exchange

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_FW_TEXT, m_text);
    DDX_Text(pDX, m_numberId, m_number);
    DDX_Text(pDX, IDC_FW_TEXT2, m_text2);
    DDX_Text(pDX, IDC_FW_NUMBER2, m_number2);
  }
};

class DataExchangeTest : public ::testing::Test {
 protected:
  HWND Item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }
  std::string Text(int id) const { return TextOf(Item(id)); }
  void Type(int id, const std::string& text) const { ::SetWindowTextA(Item(id), text.c_str()); }
  void TypeAll(const char* text, const char* number, const char* text2, const char* number2) {
    Type(IDC_FW_TEXT, text);
    Type(IDC_FW_NUMBER, number);
    Type(IDC_FW_TEXT2, text2);
    Type(IDC_FW_NUMBER2, number2);
  }
  void Close() { ::PostMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0); }

  FieldsDlg dialog;
  BoxCatcher boxes;
  ModalScript script;
};

TEST_F(DataExchangeTest, PushWritesTextAsItIsAndNumbersInPlainDecimal) {
  script.Then([&] {
    // The dialog's start-up pushed the fields.
    EXPECT_EQ(Text(IDC_FW_TEXT), "first");
    EXPECT_EQ(Text(IDC_FW_NUMBER), "5");
    dialog.m_text = " two  blanks\tand a tab ";
    dialog.m_number = kMax;
    dialog.m_text2 = "";
    dialog.m_number2 = 0;
    EXPECT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(Text(IDC_FW_TEXT), " two  blanks\tand a tab ");
    EXPECT_EQ(Text(IDC_FW_NUMBER), "18446744073709551615");
    EXPECT_EQ(Text(IDC_FW_TEXT2), "");
    EXPECT_EQ(Text(IDC_FW_NUMBER2), "0");
    Close();
  });
  script.Run(dialog);
}

TEST_F(DataExchangeTest, PullReadsTheWholeTextAndTheNumberAtTheStartOfTheBox) {
  struct Pull {
    const char* number;
    uint64_t value;
  };
  const Pull pulls[] = {
      {"0", 0},     {"18446744073709551615", kMax}, {"  42", 42}, {"7 apples", 7}, {"+9", 9},
      {"-1", kMax}, {"18446744073709551616", 0},
  };
  script.Then([&] {
    for (const Pull& pull : pulls) {
      TypeAll(" any text ", pull.number, "", "1");
      EXPECT_TRUE(dialog.UpdateData(TRUE)) << pull.number;
      EXPECT_EQ(dialog.m_number, pull.value) << pull.number;
      EXPECT_EQ(dialog.m_text, " any text ");
      EXPECT_EQ(dialog.m_text2, "");
    }
    Close();
  });
  script.Run(dialog);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DataExchangeTest, ANumberBoxThatDoesNotReadStopsThePullThere) {
  struct Bad {
    const char* number;
    const char* number2;
    int box;  // the box that fails
  };
  const Bad bads[] = {
      {"abc", "1", IDC_FW_NUMBER},
      {"", "1", IDC_FW_NUMBER},
      {"-", "1", IDC_FW_NUMBER},
      {"12", " x1", IDC_FW_NUMBER2},
  };
  for (const Bad& bad : bads) {
    script.Then([&] {
      dialog.m_text = "first";
      dialog.m_number = 5;
      dialog.m_text2 = "third";
      dialog.m_number2 = 6;
      boxes.Clear();
      TypeAll("new first", bad.number, "new third", bad.number2);
      ::SetFocus(Item(IDC_FW_TEXT));

      EXPECT_FALSE(dialog.UpdateData(TRUE)) << bad.number;
      ASSERT_EQ(boxes.Boxes().size(), 1u) << bad.number;
      const CaughtBox& box = boxes.Boxes()[0];
      EXPECT_EQ(box.text, "Please enter a positive integer.");
      EXPECT_EQ(box.icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
      EXPECT_EQ(box.caption, "framework_window_tests");
      EXPECT_EQ(box.owner, dialog.m_hWnd);

      EXPECT_TRUE(FocusedWithAllSelected(Item(bad.box))) << bad.number;

      // Earlier fields took their new values; this and later ones kept theirs.
      EXPECT_EQ(dialog.m_text, "new first");
      if (bad.box == IDC_FW_NUMBER) {
        EXPECT_EQ(dialog.m_number, 5u);
        EXPECT_EQ(dialog.m_text2, "third");
      } else {
        EXPECT_EQ(dialog.m_number, 12u);
        EXPECT_EQ(dialog.m_text2, "new third");
      }
      EXPECT_EQ(dialog.m_number2, 6u);
    });
  }
  script.Then([&] { Close(); });
  script.Run(dialog);
}

TEST_F(DataExchangeTest, EnterClosesOnlyOnceThePullSucceeds) {
  script.Then([&] {
    Type(IDC_FW_NUMBER, "many");
    ::SetFocus(Item(IDC_FW_TEXT));
    PostKey(Item(IDC_FW_TEXT), VK_RETURN);
  });
  script.Then([&] {
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    for (const CaughtBox& box : boxes.Boxes())
      EXPECT_EQ(box.text, "Please enter a positive integer.");
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
    EXPECT_EQ(::GetFocus(), Item(IDC_FW_NUMBER));
    Type(IDC_FW_NUMBER, "77");
    PostKey(Item(IDC_FW_NUMBER), VK_RETURN);
  });
  EXPECT_EQ(script.Run(dialog), IDOK);
  EXPECT_EQ(dialog.m_number, 77u);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// What the process writes with OutputDebugStringA, which raises
// DBG_PRINTEXCEPTION_C with the text; a vectored handler sees it first and
// lets it go on to OutputDebugStringA's own handler.
class DebugOutput {
 public:
  DebugOutput() : m_handler(::AddVectoredExceptionHandler(1, &Catch)) { s_lines = &m_lines; }
  ~DebugOutput() {
    ::RemoveVectoredExceptionHandler(m_handler);
    s_lines = nullptr;
  }
  DebugOutput(const DebugOutput&) = delete;
  DebugOutput& operator=(const DebugOutput&) = delete;

  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  static LONG CALLBACK Catch(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2 &&
        s_lines != nullptr) {
      s_lines->emplace_back(reinterpret_cast<const char*>(record.ExceptionInformation[1]));
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }

  static inline std::vector<std::string>* s_lines = nullptr;
  std::vector<std::string> m_lines;
  void* m_handler;
};

// A slip in DoDataExchange must not pass as a field nobody can change: the
// exchange fails both ways, with no box for the user, and a trace names the id.
TEST_F(DataExchangeTest, AnIdTheDialogLacksFailsTheExchangeAndIsTraced) {
  DebugOutput debug;
  dialog.m_numberId = 9199;  // in no template
  script.Then([&] {
    // Start-up's push stopped at the missing control: the later boxes stayed empty.
    EXPECT_EQ(Text(IDC_FW_TEXT), "first");
    EXPECT_EQ(Text(IDC_FW_TEXT2), "");

    TypeAll("new first", "7", "new third", "8");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_text, "new first");
    EXPECT_EQ(dialog.m_number, 5u);
    EXPECT_EQ(dialog.m_text2, "third");
    EXPECT_EQ(dialog.m_number2, 6u);

    dialog.m_text2 = "pushed";
    EXPECT_FALSE(dialog.UpdateData(FALSE));
    EXPECT_EQ(Text(IDC_FW_TEXT2), "new third");
    Close();
  });
  script.Run(dialog);

  EXPECT_TRUE(boxes.Boxes().empty());
  const std::string trace = "DoDataExchange: the window has no control 9199.\n";
  EXPECT_EQ(debug.Lines(), std::vector<std::string>(3, trace));
}

}  // namespace
