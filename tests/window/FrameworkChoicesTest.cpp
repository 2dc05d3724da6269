// Data exchange of choices and checked values: a radio group, a control tied to
// its object, 32-bit numbers signed and unsigned, and the length and range
// checks that follow a value read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CDataExchange.h"
#include "CDialog.h"
#include "CEdit.h"
#include "FrameworkChecks.h"
#include "FrameworkTestIds.h"
#include "WindowHarness.h"

namespace {

class ChoicesDlg : public CDialog {
 public:
  ChoicesDlg() : CDialog(IDD_FW_CHOICES) {}

  int m_choice = 1;
  CString m_name = "name";
  int32_t m_step = 3;
  uint32_t m_count = 4;
  CEdit m_countEdit;

  // The ranges checked; by default every value passes.
  int32_t m_stepMin = INT32_MIN, m_stepMax = INT32_MAX;
  uint32_t m_countMin = 0, m_countMax = UINT32_MAX;
  int m_nameLimit = 30;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_FW_COUNT, m_countEdit);
    DDX_Radio(pDX, IDC_FW_RADIO_A, m_choice);
    DDX_Text(pDX, IDC_FW_NAME, m_name);
    DDV_MaxChars(pDX, m_name, m_nameLimit);
    DDX_Text(pDX, IDC_FW_STEP, m_step);
    DDV_MinMaxInt(pDX, m_step, m_stepMin, m_stepMax);
    DDX_Text(pDX, IDC_FW_COUNT, m_count);
    DDV_MinMaxUInt(pDX, m_count, m_countMin, m_countMax);
  }
};

class ChoicesTest : public ::testing::Test {
 protected:
  HWND Item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }
  std::string Text(int id) const { return TextOf(Item(id)); }
  void Type(int id, const std::string& text) const { ::SetWindowTextA(Item(id), text.c_str()); }
  bool Checked(int id) const { return ::SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void Check(int id, bool on) const {
    ::SendMessageA(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // Runs the steps inside the dialog, then closes it.
  void RunWith(ModalScript::Step step) {
    script.Then(std::move(step)).Then([&] {
      ::PostMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(dialog);
  }

  ChoicesDlg dialog;
  BoxCatcher boxes;
  ModalScript script;
};

TEST_F(ChoicesTest, TheRadioGroupRunsToTheNextGroupAndCountsOnlyRadioButtons) {
  RunWith([&] {
    // Pushed at start-up: index 1 is B.
    EXPECT_TRUE(Checked(IDC_FW_RADIO_B));
    EXPECT_FALSE(Checked(IDC_FW_RADIO_A));

    // The check box in the group is no choice: C is index 2.
    struct Push {
      int value;
      bool a, b, c;
    };
    const Push pushes[] = {{0, true, false, false},
                           {2, false, false, true},
                           {-1, false, false, false},
                           {3, false, false, false}};
    Check(IDC_FW_CHECK, true);
    Check(IDC_FW_OTHER_RADIO, true);
    for (const Push& push : pushes) {
      dialog.m_choice = push.value;
      EXPECT_TRUE(dialog.UpdateData(FALSE));
      EXPECT_EQ(Checked(IDC_FW_RADIO_A), push.a) << push.value;
      EXPECT_EQ(Checked(IDC_FW_RADIO_B), push.b) << push.value;
      EXPECT_EQ(Checked(IDC_FW_RADIO_C), push.c) << push.value;
      // Controls outside the choices are left alone.
      EXPECT_TRUE(Checked(IDC_FW_CHECK)) << push.value;
      EXPECT_TRUE(Checked(IDC_FW_OTHER_RADIO)) << push.value;
    }

    // Pulled: the index of the checked one, -1 when none is.
    struct Pull {
      bool a, b, c;
      int value;
    };
    const Pull pulls[] = {
        {true, false, false, 0}, {false, false, true, 2}, {false, false, false, -1}};
    for (const Pull& pull : pulls) {
      dialog.m_choice = 7;
      Check(IDC_FW_RADIO_A, pull.a);
      Check(IDC_FW_RADIO_B, pull.b);
      Check(IDC_FW_RADIO_C, pull.c);
      EXPECT_TRUE(dialog.UpdateData(TRUE));
      EXPECT_EQ(dialog.m_choice, pull.value);
    }
  });
}

TEST_F(ChoicesTest, ThirtyTwoBitBoxesKeepTheLowBitsOfTheReading) {
  struct Pull {
    const char* text;
    uint32_t count;  // read by the unsigned box
    int32_t step;    // read by the signed box
  };
  const Pull pulls[] = {
      {"0", 0, 0},
      {"4294967295", UINT32_MAX, -1},
      {"-1", UINT32_MAX, -1},
      {"4294967296", 0, 0},
      {"4294967297", 1, 1},
      {"2147483648", 2147483648u, INT32_MIN},
      {"-2147483649", 2147483647u, INT32_MAX},
      {" \t+12abc", 12, 12},
  };
  RunWith([&] {
    EXPECT_EQ(Text(IDC_FW_STEP), "3");
    EXPECT_EQ(Text(IDC_FW_COUNT), "4");
    for (const Pull& pull : pulls) {
      Type(IDC_FW_STEP, pull.text);
      Type(IDC_FW_COUNT, pull.text);
      EXPECT_TRUE(dialog.UpdateData(TRUE)) << pull.text;
      EXPECT_EQ(dialog.m_count, pull.count) << pull.text;
      EXPECT_EQ(dialog.m_step, pull.step) << pull.text;
    }
    // Pushed in plain decimal, the signed box with its sign.
    dialog.m_step = -5;
    dialog.m_count = UINT32_MAX;
    EXPECT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(Text(IDC_FW_STEP), "-5");
    EXPECT_EQ(Text(IDC_FW_COUNT), "4294967295");
    EXPECT_TRUE(boxes.Boxes().empty());
  });
}

TEST_F(ChoicesTest, AFailedStepShowsItsMessageAndStopsThePull) {
  struct Bad {
    std::string name;
    const char* step;
    const char* count;
    const char* message;
    int box;
    bool stored;  // the value read was stored before its check failed
  };
  const Bad bads[] = {
      {"ok", "x", "9", "Please enter an integer.", IDC_FW_STEP, false},
      {"ok", "2", "", "Please enter a positive integer.", IDC_FW_COUNT, false},
      {"ok", "0", "9", "Please enter an integer between 1 and 9999.", IDC_FW_STEP, true},
      {"ok", "10000", "9", "Please enter an integer between 1 and 9999.", IDC_FW_STEP, true},
      {"ok", "2", "21", "Please enter an integer between 10 and 20.", IDC_FW_COUNT, true},
      {std::string(31, 'm'), "2", "9", "Please enter no more than 30 characters.", IDC_FW_NAME,
       true},
  };
  RunWith([&] {
    dialog.m_stepMin = 1;
    dialog.m_stepMax = 9999;
    dialog.m_countMin = 10;
    dialog.m_countMax = 20;
    for (const Bad& bad : bads) {
      const std::string& name = bad.name;
      dialog.m_name = "old";
      dialog.m_step = 3;
      dialog.m_count = 15;
      dialog.m_choice = 1;
      boxes.Clear();
      Check(IDC_FW_RADIO_B, false);
      Check(IDC_FW_RADIO_C, true);
      // The box limits typing only; a program can still put a longer text in.
      Type(IDC_FW_NAME, name);
      Type(IDC_FW_STEP, bad.step);
      Type(IDC_FW_COUNT, bad.count);
      ::SetFocus(Item(IDOK));

      EXPECT_FALSE(dialog.UpdateData(TRUE)) << bad.message;
      ASSERT_EQ(boxes.Boxes().size(), 1u) << bad.message;
      EXPECT_EQ(boxes.Boxes()[0].text, bad.message);
      EXPECT_EQ(boxes.Boxes()[0].icon, ::LoadIconW(nullptr, IDI_EXCLAMATION));
      EXPECT_EQ(boxes.Boxes()[0].owner, dialog.m_hWnd);
      EXPECT_TRUE(FocusedWithAllSelected(Item(bad.box))) << bad.message;

      // Steps before the failure took their values; the failing field holds
      // the value read only when a check failed; later ones kept theirs.
      EXPECT_EQ(dialog.m_choice, 2);
      const bool nameDone = bad.box != IDC_FW_NAME || bad.stored;
      EXPECT_EQ(dialog.m_name, nameDone ? name : "old") << bad.message;
      const bool stepDone = bad.box == IDC_FW_COUNT || (bad.box == IDC_FW_STEP && bad.stored);
      EXPECT_EQ(dialog.m_step, stepDone ? std::stoi(bad.step) : 3) << bad.message;
      const bool countDone = bad.box == IDC_FW_COUNT && bad.stored;
      EXPECT_EQ(dialog.m_count, countDone ? std::stoul(bad.count) : 15u) << bad.message;
    }
  });
}

TEST_F(ChoicesTest, TheLengthLimitHoldsAfterEveryPushAndEveryPullThatPasses) {
  const auto limit = [&] { return ::SendMessageA(Item(IDC_FW_NAME), EM_GETLIMITTEXT, 0, 0); };
  RunWith([&] {
    EXPECT_EQ(limit(), 30);
    dialog.m_nameLimit = 5;
    EXPECT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(limit(), 5);
    dialog.m_nameLimit = 8;
    Type(IDC_FW_NAME, "12345678");
    EXPECT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_name, "12345678");
    EXPECT_EQ(limit(), 8);

    // Typing stops at the limit.
    Type(IDC_FW_NAME, "");
    ::SetFocus(Item(IDC_FW_NAME));
    for (char c : std::string("abcdefghij")) ::SendMessageA(Item(IDC_FW_NAME), WM_CHAR, c, 0);
    EXPECT_EQ(Text(IDC_FW_NAME), "abcdefgh");
  });
}

TEST_F(ChoicesTest, AControlIsTiedToItsObjectOnTheFirstExchangeOnly) {
  RunWith([&] {
    EXPECT_EQ(dialog.m_countEdit.m_hWnd, Item(IDC_FW_COUNT));
    EXPECT_EQ(CWnd::FromHandlePermanent(Item(IDC_FW_COUNT)), &dialog.m_countEdit);
    const LONG_PTR procedure = ::GetWindowLongPtrA(Item(IDC_FW_COUNT), GWLP_WNDPROC);
    EXPECT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(::GetWindowLongPtrA(Item(IDC_FW_COUNT), GWLP_WNDPROC), procedure);
    EXPECT_EQ(dialog.m_countEdit.m_hWnd, Item(IDC_FW_COUNT));

    dialog.m_countEdit.EnableWindow(FALSE);
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_FW_COUNT)));
    dialog.m_countEdit.LimitText(3);
    EXPECT_EQ(::SendMessageA(Item(IDC_FW_COUNT), EM_GETLIMITTEXT, 0, 0), 3);
  });
  // Let go with its window, so the object can be tied again.
  EXPECT_EQ(dialog.m_countEdit.m_hWnd, nullptr);
}

}  // namespace
