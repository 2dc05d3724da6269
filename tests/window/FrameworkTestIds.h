// Identifiers of the framework window tests' own dialogs, shared by their
// resource script and the tests.
#ifndef FRAMEWORK_TEST_IDS_H
#define FRAMEWORK_TEST_IDS_H

// Dialog templates.
#define IDD_FW_MAIN 9001
#define IDD_FW_INNER 9002
#define IDD_FW_NOFONT 9003  // no font: the dialog manager sends no WM_SETFONT
#define IDD_FW_CHOICES 9004

// Boxes of the main template, in exchange order.
#define IDC_FW_TEXT 9101
#define IDC_FW_NUMBER 9102
#define IDC_FW_TEXT2 9103
#define IDC_FW_NUMBER2 9104

// Controls of the choices template.
#define IDC_FW_RADIO_A 9201  // starts the radio group
#define IDC_FW_RADIO_B 9202
#define IDC_FW_CHECK 9203  // a check box inside the group: not one of the choices
#define IDC_FW_RADIO_C 9204
#define IDC_FW_OTHER_RADIO 9205  // starts the next group
#define IDC_FW_NAME 9206
#define IDC_FW_STEP 9207
#define IDC_FW_COUNT 9208

#endif
