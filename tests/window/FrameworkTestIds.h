// Identifiers of the framework window tests' own dialogs, shared by their
// resource script and the tests.
#ifndef FRAMEWORK_TEST_IDS_H
#define FRAMEWORK_TEST_IDS_H

// Dialog templates.
#define IDD_FW_MAIN 9001
#define IDD_FW_INNER 9002
#define IDD_FW_NOFONT 9003  // no font: the dialog manager sends no WM_SETFONT

// Boxes of the main template, in exchange order.
#define IDC_FW_TEXT 9101
#define IDC_FW_NUMBER 9102
#define IDC_FW_TEXT2 9103
#define IDC_FW_NUMBER2 9104

#endif
