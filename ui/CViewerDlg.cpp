#include "CViewerDlg.h"

#include <string>

#include "CAboutBox.h"
#include "CDataExchange.h"
#include "CFile.h"
#include "CFileException.h"
#include "CMenu.h"
#include "CPaintDC.h"
#include "CWinApp.h"
#include "FillIn.h"
#include "MessageBox.h"
#include "PathParts.h"
#include "ResourceString.h"
#include "UserMessageBox.h"
#include "WideText.h"
#include "resource.h"

namespace {

// Posted at start when the command line names a file: it opens once the
// window is up, so that a box about it has the window to stand on.
constexpr UINT WM_OPEN_AT_START = WM_APP + 1;

}  // namespace

CViewerDlg::CViewerDlg(CWnd* parent)
    : CDialog(IDD_VIEWER, parent), m_reader(*this), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}

const MessageMap* CViewerDlg::ThisMessageMap() {
  static const MessageMapEntry entries[] = {
      Map::Paint<&CViewerDlg::OnPaint>(),
      Map::QueryDragIcon<&CViewerDlg::OnQueryDragIcon>(),
      Map::SysCommand<&CViewerDlg::OnSysCommand>(),
      Map::Command<&CViewerDlg::OnBack>(IDC_BACK),
      Map::Command<&CViewerDlg::OnEnd>(IDC_END),
      Map::Command<&CViewerDlg::OnBeginning>(IDC_BEGINNING),
      Map::Command<&CViewerDlg::OnBrowse>(IDC_BROWSE),
      Map::Command<&CViewerDlg::OnSet>(IDC_SET),
      Map::Command<&CViewerDlg::OnGo>(IDC_GO),
      Map::Command<&CViewerDlg::OnSplit>(IDC_SPLIT),
      Map::Command<&CViewerDlg::OnJoin>(IDC_JOIN),
      Map::Command<&CViewerDlg::OnFind>(ID_FIND),
      Map::Command<&CViewerDlg::OnFindNext>(ID_FIND_NEXT),
      Map::Command<&CViewerDlg::OnFindPrevious>(ID_FIND_PREVIOUS),
      Map::Command<&CViewerDlg::OnShowResult>(IDC_RESULTS_LIST),
      Map::Command<&CViewerDlg::OnSaveLines>(IDC_SAVE_LINES),
      Map::Command<&CViewerDlg::OnHex>(IDC_HEX, BN_CLICKED),
      Map::Command<&CViewerDlg::OnWrap>(IDC_WRAP, BN_CLICKED),
      Map::Command<&CViewerDlg::OnViewHex>(ID_VIEW_HEX),
      Map::Command<&CViewerDlg::OnViewWrap>(ID_VIEW_WRAP),
      Map::Command<&CViewerDlg::OnFollow>(IDC_FOLLOW, BN_CLICKED),
      Map::Command<&CViewerDlg::OnViewFollow>(ID_VIEW_FOLLOW),
      Map::Command<&CViewerDlg::OnReload>(ID_VIEW_RELOAD),
      Map::Raw<&CViewerDlg::OnTimer>(WM_TIMER),
      Map::Command<&CViewerDlg::OnGoToLine>(ID_VIEW_GOTO_LINE),
      Map::Command<&CViewerDlg::OnFixedFont>(ID_VIEW_FIXED_FONT),
      Map::Command<&CViewerDlg::OnAbout>(ID_HELP_ABOUT),
      Map::DropFiles<&CViewerDlg::OnDropFiles>(),
      Map::Raw<&CViewerDlg::OnOpenAtStart>(WM_OPEN_AT_START),
      Map::Raw<&CViewerDlg::OnVScroll>(WM_VSCROLL),
      Map::Raw<&CViewerDlg::OnSize>(WM_SIZE),
      Map::Raw<&CViewerDlg::OnGetMinMaxInfo>(WM_GETMINMAXINFO),
      Map::Raw<&CViewerDlg::OnDestroy>(WM_DESTROY),
  };
  static const MessageMap map(CDialog::ThisMessageMap(), entries);
  return &map;
}

void CViewerDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_PATH, m_reader.m_path);
  DDX_Text(pDX, IDC_DISPLAY, m_reader.m_displayText);
  DDX_Text(pDX, IDC_JUMP, m_reader.m_jumpText);
  DDX_Text(pDX, IDC_JUMPTO, m_reader.m_jumpToText);
  DDX_Text(pDX, IDC_POSITION, m_reader.m_position);
  DDX_Text(pDX, IDC_FILESIZE, m_reader.m_fileSize);
  DDX_Text(pDX, IDC_ENCODING, m_reader.m_encoding);
}

BOOL CViewerDlg::OnInitDialog() {
  // Not CDialog's: it would centre the window, which its kept place may move again.
  UpdateData(FALSE);
  AddSystemMenuEntries();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  LoadAccelerators(IDR_VIEWER_KEYS);
  m_display.Attach(m_hWnd, IDC_DISPLAY);
  m_scroller.Attach();
  m_caption = GetWindowText();
  // The display box takes what the window grows by; the fields on the right
  // keep to the right edge, the buttons and the line under them to the bottom.
  using A = CAnchorLayout;
  m_layout.Attach(m_hWnd, {
                              {IDC_DISPLAY, A::growRight | A::growDown},
                              {IDC_FILESIZE_LABEL, A::moveRight},
                              {IDC_FILESIZE, A::moveRight},
                              {IDC_POSITION_LABEL, A::moveRight},
                              {IDC_POSITION, A::moveRight},
                              {IDC_LINE_LABEL, A::moveRight},
                              {IDC_LINE, A::moveRight},
                              {IDC_HEX, A::moveRight},
                              {IDC_FOLLOW, A::moveRight},
                              {IDC_WRAP, A::moveRight},
                              {IDC_ENCODING, A::moveRight},
                              {IDC_BEGINNING, A::moveDown},
                              {IDC_BACK, A::moveDown},
                              {IDOK, A::moveDown},
                              {IDC_END, A::moveDown},
                              {IDC_JOIN, A::moveDown},
                              {IDC_SPLIT, A::moveDown},
                              {IDCANCEL, A::moveDown | A::moveRight},
                              {IDC_STATUS, A::moveDown | A::growRight},
                          });
  ::DragAcceptFiles(m_hWnd, TRUE);
  if (!m_startPath.empty()) ::PostMessageW(m_hWnd, WM_OPEN_AT_START, 0, 0);
  // The line count follows the file as the checks find it grown or cut.
  m_live.OnLengthChange([this](bool restarted) { m_lines.FileChanged(restarted); });
  m_live.Start();
  m_find.OnFindAll([this](const FindQuery& query) { m_findAll.Run(query); });
  RestoreSettings();
  return TRUE;
}

INT_PTR CViewerDlg::DoModal() {
  // The view choices are read before the window is made, for the display box's wrap.
  if (m_settings.Load().wrap) AdjustTemplateStyle(IDC_DISPLAY, 0, ES_AUTOHSCROLL | WS_HSCROLL);
  return CDialog::DoModal();
}

void CViewerDlg::RestoreSettings() {
  m_find.LoadSettings();
  m_chooser.Load();
  m_recent.Attach(m_hWnd);
  // As DoModal read them, through the boxes' own commands, which write only
  // what differs from the kept.
  const ViewChoices kept = m_settings.Kept();
  if (kept.hex) OnViewHex();
  if (kept.wrap) OnViewWrap();
  if (kept.fixedFont) OnFixedFont();
  if (kept.follow) OnViewFollow();
  if (!CViewerSettings::RestorePlacement(m_hWnd)) CenterWindow();
}

bool CViewerDlg::OnUnhandledCommand(UINT id, UINT code) {
  if (!CRecentFiles::IsItem(id)) return CDialog::OnUnhandledCommand(id, code);
  const CString path = m_recent.PathOf(id);
  if (!path.empty()) OpenFile(path);
  return true;
}

LRESULT CViewerDlg::OnDestroy(WPARAM, LPARAM) {
  CViewerSettings::KeepPlacement(m_hWnd);
  return Default();
}

void CViewerDlg::OnOK() {
  // A click on a button gives it the focus first: only Enter finds it in a box.
  HWND focus = ::GetFocus();
  if (focus != nullptr && focus == GetDlgItem(IDC_JUMPTO)) {
    OnGo();
  } else if (focus != nullptr && focus == GetDlgItem(IDC_JUMP)) {
    OnSet();
  } else {
    m_reader.Next();
  }
}

void CViewerDlg::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  CPaintDC dc(m_hWnd);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
  const RECT client = GetClientRect();
  const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  ::DrawIcon(dc.m_hDC, x, y, m_hIcon);
}

HCURSOR CViewerDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CViewerDlg::OnSysCommand(UINT id, LPARAM) {
  // The low four bits of a system command are the system's own.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    OnAbout();
  } else if ((id & 0xFFF0) == IDM_FIND) {
    OnFind();
  } else {
    Default();
  }
}

void CViewerDlg::OnAbout() {
  CAboutBox about;
  about.DoModal();
}

void CViewerDlg::AddSystemMenuEntries() {
  CMenu menu = CMenu::GetSystemMenu(m_hWnd);
  CString find, about;
  if (menu.m_hMenu == nullptr) return;
  if (LoadResourceString(IDS_FIND, find)) {
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, IDM_FIND, find.c_str());
  }
  if (LoadResourceString(IDS_ABOUTBOX, about)) {
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
  }
}

void CViewerDlg::OpenFile(const CString& fullPath) {
  // The push below writes every box: take in first what was typed into the
  // jump boxes, so that it is not put back to the old text.
  UpdateData(TRUE);
  CloseFile();
  m_reader.m_path = fullPath;
  UpdateData(FALSE);
  // As the open-file dialog leaves it, so that split parts land beside the source.
  CFile::EnterFolderOf(fullPath.c_str());
  ClearStatus();
  CFileException error;
  if (m_reader.Open(m_reader.m_path, &error)) {
    m_recent.Opened(fullPath);
    m_chooser.Opened(fullPath);
  } else {
    ReportFileException(error);
    // The path tried stays, so that the user sees what failed.
    m_reader.ShowNothing();
    m_recent.Failed(fullPath);
  }
  m_live.Opened();
  ShowFileInCaption();
}

void CViewerDlg::CloseFile() {
  m_reader.Close();
  m_lines.FileClosed();
  m_findAll.FileClosed();
}

void CViewerDlg::ShowFileInCaption() {
  const CString caption = m_reader.IsOpen() ? FillIn(LoadResourceString(IDS_CAPTION_WITH_FILE),
                                                     {NameOf(m_reader.SourcePath()), m_caption})
                                            : m_caption;
  if (caption != GetWindowText()) SetWindowText(caption.c_str());
}

void CViewerDlg::OnBrowse() {
  // Taken in before the dialog, whose Cancel reopens the file from the fields.
  UpdateData(TRUE);
  // The file stays closed while the dialog is up, so that it can be picked
  // or changed elsewhere meanwhile.
  const bool wasOpen = m_reader.IsOpen();
  CloseFile();
  CString chosen;
  if (m_chooser.Choose(*this, &chosen)) {
    OpenFile(chosen);
  } else if (wasOpen) {
    // After Cancel this reopens the file shown before, from its first block.
    OpenFile(m_reader.m_path);
  }
}

void CViewerDlg::OnDropFiles(HDROP drop) {
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  const UINT got = length > 0 ? ::DragQueryFileW(drop, 0, &path[0], length + 1) : 0;
  ::DragFinish(drop);
  // A disabled window takes no input: a dialog over it may be using the file.
  if (got == 0 || !::IsWindowEnabled(m_hWnd)) return;
  OpenFile(Utf8(path.data(), got));
}

LRESULT CViewerDlg::OnOpenAtStart(WPARAM, LPARAM) {
  OpenFile(CFile::FullPathFor(m_startPath.c_str()));
  // Follow Tail as the user left it holds for the file the program starts
  // with; any other file opened unchecks it, as always.
  if (m_settings.Kept().follow && m_reader.IsOpen()) OnViewFollow();
  return 0;
}

void CViewerDlg::PullFields() {
  if (m_split.LetsPull()) UpdateData(TRUE);
}

void CViewerDlg::PushFields() {
  if (!m_split.LetsPush()) return;
  UpdateData(FALSE);
  m_lines.FieldsPushed();
}

void CViewerDlg::ShowMessage(UserMessage message) {
  // A message box repaints the window behind it.
  m_split.FlushHeldPush();
  ShowUserMessage(message);
}

void CViewerDlg::ClearStatus() { SetTextOf(GetDlgItem(IDC_STATUS), ""); }

void CViewerDlg::OnHex() {
  const bool hex = ::IsDlgButtonChecked(m_hWnd, IDC_HEX) == BST_CHECKED;
  m_display.ShowAsHex(hex);
  m_reader.ShowAs(hex ? BlockForm::hex : BlockForm::text);
  CheckMenuAsBox(IDC_HEX, ID_VIEW_HEX);
  m_settings.KeepHex(hex);
}

void CViewerDlg::OnWrap() {
  const bool wrap = ::IsDlgButtonChecked(m_hWnd, IDC_WRAP) == BST_CHECKED;
  m_display.SetWrap(wrap);
  CheckMenuAsBox(IDC_WRAP, ID_VIEW_WRAP);
  m_settings.KeepWrap(wrap);
}

void CViewerDlg::OnFixedFont() {
  m_fixedFont = !m_fixedFont;
  m_display.SetFixedWidth(m_fixedFont);
  m_settings.KeepFixedFont(m_fixedFont);
  ::CheckMenuItem(::GetMenu(m_hWnd), ID_VIEW_FIXED_FONT,
                  MF_BYCOMMAND | (m_fixedFont ? MF_CHECKED : MF_UNCHECKED));
}

void CViewerDlg::OnViewHex() { Toggle(IDC_HEX, &CViewerDlg::OnHex); }

void CViewerDlg::OnViewWrap() { Toggle(IDC_WRAP, &CViewerDlg::OnWrap); }

void CViewerDlg::OnViewFollow() { Toggle(IDC_FOLLOW, &CViewerDlg::OnFollow); }

void CViewerDlg::Toggle(int box, void (CViewerDlg::*handler)()) {
  const bool checked = ::IsDlgButtonChecked(m_hWnd, box) == BST_CHECKED;
  ::CheckDlgButton(m_hWnd, box, checked ? BST_UNCHECKED : BST_CHECKED);
  (this->*handler)();
}

void CViewerDlg::CheckMenuAsBox(int box, UINT item) {
  const bool checked = ::IsDlgButtonChecked(m_hWnd, box) == BST_CHECKED;
  ::CheckMenuItem(::GetMenu(m_hWnd), item, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

LRESULT CViewerDlg::OnVScroll(WPARAM wParam, LPARAM lParam) {
  const int code = LOWORD(wParam);
  if (code == SB_LINEDOWN || code == SB_PAGEDOWN || code == SB_BOTTOM) {
    return m_scroller.OnScroll(wParam, lParam);
  }
  LRESULT result = 0;
  m_live.Leaving([&] { result = m_scroller.OnScroll(wParam, lParam); });
  return result;
}

LRESULT CViewerDlg::OnTimer(WPARAM id, LPARAM) {
  if (id != CLiveFileCommand::timerId) return Default();
  m_live.Check();
  return 0;
}

LRESULT CViewerDlg::OnSize(WPARAM, LPARAM) {
  m_layout.Arrange();
  return 0;
}

LRESULT CViewerDlg::OnGetMinMaxInfo(WPARAM, LPARAM info) {
  m_layout.LimitSize(reinterpret_cast<MINMAXINFO*>(info));
  return 0;
}

LRESULT CViewerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_job.Dispatch(message, wParam, lParam,
                        [&] { return CDialog::WindowProc(message, wParam, lParam); });
}
