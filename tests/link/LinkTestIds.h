// Identifiers of the link tests' dialog, shared by its resource script and the tests.
#ifndef LINK_TEST_IDS_H
#define LINK_TEST_IDS_H

#define IDD_LINK_TEST 9501

// Labels, each attached to a CLinkLabel.
#define IDC_LT_CAPTION 9511  // caption only: the caption is the address
#define IDC_LT_EMPTY 9512    // no caption: the address set before set-up shows
#define IDC_LT_LEFT 9513
#define IDC_LT_CENTRE 9514
#define IDC_LT_RIGHT 9515
#define IDC_LT_WIDE 9516    // a caption wider than its control
#define IDC_LT_MIDDLE 9517  // vertically centred
#define IDC_LT_KEYS 9518    // a tab stop after OK

#endif
