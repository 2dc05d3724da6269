#include "CSplitDlg.h"

#include "CDataExchange.h"
#include "resource.h"

CSplitDlg::CSplitDlg(CWnd* parent) : CDialog(IDD_SPLIT, parent) {}

const MessageMap* CSplitDlg::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::CommandRange<&CSplitDlg::OnModeChosen>(IDC_EQUALSIZE, IDC_SPECIFICCOUNT, BN_CLICKED),
  };
  static const MessageMap map(CDialog::ThisMessageMap(), entries);
  return &map;
}

void CSplitDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_FILECOUNT, m_fileCountEdit);
  DDX_Control(pDX, IDC_MAXSIZE, m_maxSizeEdit);
  DDX_Radio(pDX, IDC_EQUALSIZE, m_options.mode);
  DDX_Text(pDX, IDC_MAXSIZE, m_options.maxFileSize);
  // Every 32-bit value passes. The check stays as the size's step in its
  // place among the others, where a real limit would go.
  DDV_MinMaxUInt(pDX, m_options.maxFileSize, 0, 4294967295u);
  DDX_Text(pDX, IDC_MASK, m_options.mask);
  DDV_MaxChars(pDX, m_options.mask, SplitOptions::maxMaskLength);
  DDX_Text(pDX, IDC_INCREMENTER, m_options.incrementer);
  DDV_MinMaxInt(pDX, m_options.incrementer, SplitOptions::minIncrementer,
                SplitOptions::maxIncrementer);
  DDX_Text(pDX, IDC_FILECOUNT, m_options.fileCount);
  DDX_Text(pDX, IDC_EXTENSION, m_options.extension);
  DDX_Check(pDX, IDC_CHECKSUMS, m_options.writeChecksums);
  DDX_Check(pDX, IDC_LINE_ENDS, m_options.atLineEnds);
}

BOOL CSplitDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  OnModeChosen();
  return TRUE;
}

void CSplitDlg::OnModeChosen() {
  // A box that fails has shown its message; the mode, read before every
  // check, is taken regardless, and the push below puts back what the
  // record holds from the failing box on.
  UpdateData(TRUE);
  if (m_options.mode == EqualSize || m_options.mode == FileCount) {
    const bool bySize = m_options.mode == EqualSize;
    m_fileCountEdit.EnableWindow(bySize ? FALSE : TRUE);
    m_maxSizeEdit.EnableWindow(bySize ? TRUE : FALSE);
    m_options.maxFileSize = 0;
    m_options.fileCount = 0;
  }
  UpdateData(FALSE);
}

void CSplitDlg::OnOK() {
  // The first pull only shows a failing box's message; the standard OK pulls
  // again and stays open on the same failure.
  UpdateData(TRUE);
  CDialog::OnOK();
}

void CSplitDlg::OnCancel() {
  // Pulled although Cancel uses none of the values, so that a box that does
  // not read is still reported, once, before the dialog closes.
  UpdateData(TRUE);
  CDialog::OnCancel();
}
