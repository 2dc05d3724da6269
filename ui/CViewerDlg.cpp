#include "CViewerDlg.h"

#include <string>

#include "CAboutBox.h"
#include "CDataExchange.h"
#include "CFile.h"
#include "CFileDialog.h"
#include "CFileJoiner.h"
#include "CMenu.h"
#include "CPaintDC.h"
#include "CSplitDlg.h"
#include "CWinApp.h"
#include "FillIn.h"
#include "LocaleNumber.h"
#include "MessageBox.h"
#include "PathParts.h"
#include "ResourceString.h"
#include "WideText.h"
#include "resource.h"

namespace {

const char kFilter[] =
    "Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat|Batch Files (*.bat)|*.bat|"
    "All Files (*.*)|*.*||";

// Any part of a set, or its checksum list.
const char kJoinFilter[] = "All Files (*.*)|*.*|Checksum Lists (*.sha256)|*.sha256||";
const char kJoinedFilter[] = "All Files (*.*)|*.*||";

// Hide the read-only box, the folder must exist, prompt on overwrite (which
// the platform applies to save dialogs only). A missing file in an existing
// folder comes back like any other name.
constexpr DWORD kBrowseFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;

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
      Map::Command<&CViewerDlg::OnHex>(IDC_HEX, BN_CLICKED),
      Map::Command<&CViewerDlg::OnWrap>(IDC_WRAP, BN_CLICKED),
      Map::DropFiles<&CViewerDlg::OnDropFiles>(),
      Map::Raw<&CViewerDlg::OnOpenAtStart>(WM_OPEN_AT_START),
      Map::Raw<&CViewerDlg::OnSize>(WM_SIZE),
      Map::Raw<&CViewerDlg::OnGetMinMaxInfo>(WM_GETMINMAXINFO),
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
  CDialog::OnInitDialog();
  AddAboutEntry();
  AddFindEntry();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  LoadAccelerators(IDR_VIEWER_KEYS);
  m_display.Attach(m_hWnd, IDC_DISPLAY);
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
                              {IDC_HEX, A::moveRight},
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
  return TRUE;
}

void CViewerDlg::OnOK() { m_reader.Next(); }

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
    CAboutBox about;
    about.DoModal();
  } else if ((id & 0xFFF0) == IDM_FIND) {
    OnFind();
  } else {
    Default();
  }
}

void CViewerDlg::AddAboutEntry() {
  CMenu menu = CMenu::GetSystemMenu(m_hWnd);
  CString entry;
  if (menu.m_hMenu == nullptr || !LoadResourceString(IDS_ABOUTBOX, entry)) return;
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, IDM_ABOUTBOX, entry.c_str());
}

bool CViewerDlg::OpenFile(const CString& fullPath, CFileException* error) {
  // The push below writes every box: take in first what was typed into the
  // jump boxes, so that it is not put back to the old text.
  UpdateData(TRUE);
  m_reader.Close();
  m_reader.m_path = fullPath;
  UpdateData(FALSE);
  // As the open-file dialog leaves it, so that split parts land beside the source.
  CFile::EnterFolderOf(fullPath.c_str());
  ClearStatus();
  const bool opened = m_reader.Open(m_reader.m_path, error);
  ShowFileInCaption();
  return opened;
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
  CFileDialog dialog(TRUE, ".txt", "", kBrowseFlags, kFilter, this);
  // The file stays closed while the dialog is up, so that it can be picked
  // or changed elsewhere meanwhile.
  m_reader.Close();
  // A file that cannot be opened fails quietly, its path shown.
  if (dialog.DoModal() == IDOK) {
    OpenFile(dialog.GetPathName());
  } else {
    // After Cancel this reopens the file shown before, from its first block.
    ClearStatus();
    m_reader.Open(m_reader.m_path);
    ShowFileInCaption();
  }
}

void CViewerDlg::OnDropFiles(HDROP drop) {
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  const UINT got = length > 0 ? ::DragQueryFileW(drop, 0, &path[0], length + 1) : 0;
  ::DragFinish(drop);
  // A disabled window takes no input: a dialog over it may be using the file.
  if (got == 0 || !::IsWindowEnabled(m_hWnd)) return;
  // A folder, or a file that cannot be opened, fails quietly.
  OpenFile(Utf8(path.data(), got));
}

LRESULT CViewerDlg::OnOpenAtStart(WPARAM, LPARAM) {
  CFileException error;
  if (!OpenFile(CFile::FullPathFor(m_startPath.c_str()), &error)) ReportFileException(error);
  return 0;
}

void CViewerDlg::OnSplit() {
  CSplitDlg dialog(this, m_reader.FileSize());
  if (!m_reader.IsOpen()) {
    AfxMessageBox(IDS_NO_FILE_TO_SPLIT);
    return;
  }
  if (dialog.DoModal() != IDOK) return;
  // A split that fails or is cancelled leaves the line empty, not telling of an earlier one.
  ClearStatus();
  // The pieces of the split and the first block after it reach the controls
  // in one push, at the end.
  PushHold hold(*this);
  CFileSplitter splitter(*this);
  // The fields are taken in from the controls before the copy starts.
  class PullFirst final : public JobRunner {
   public:
    explicit PullFirst(CViewerDlg& window) : m_window(window) {}
    bool Run(const std::function<void(JobProgress&)>& work) override {
      m_window.PullFields();
      return m_window.m_job.Run(work);
    }

   private:
    CViewerDlg& m_window;
  } runner(*this);
  m_job.Prepare(CLongJob::Kind::split, NameOf(m_reader.m_path), IDC_POSITION);
  const SplitResult result = splitter.Run(m_reader, dialog.m_options, runner);
  // Nothing was written: the view stays as it was.
  if (result == SplitResult::declined) return;
  // Closing the window stops a split without a word.
  if (result == SplitResult::cancelled && !m_job.StoppedForClose()) ShowSplitCancelled(splitter);
  if (result == SplitResult::success) ShowSplitWritten(splitter, dialog.m_options);
  // Not reached when a file error ended the split: the window then keeps
  // the last piece read.
  if (m_reader.IsOpen()) {
    m_reader.Rewind();
    m_reader.Next();
  }
}

void CViewerDlg::OnJoin() {
  // Neither dialog moves the current folder, where a split writes its parts.
  const std::wstring title = Wide(LoadResourceString(IDS_JOIN_TITLE));
  CFileDialog choose(TRUE, nullptr, "",
                     OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR,
                     kJoinFilter, this);
  choose.m_ofn.lpstrTitle = title.c_str();
  if (choose.DoModal() != IDOK) return;
  const JoinSet set = FindJoinSet(choose.GetPathName());

  const std::wstring saveTitle = Wide(LoadResourceString(IDS_JOIN_SAVE_TITLE));
  const std::wstring folder = Wide(set.folder);
  CFileDialog save(FALSE, nullptr, set.defaultName.c_str(),
                   OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR,
                   kJoinedFilter, this);
  save.m_ofn.lpstrTitle = saveTitle.c_str();
  if (!folder.empty()) save.m_ofn.lpstrInitialDir = folder.c_str();
  if (save.DoModal() != IDOK) return;
  const CString output = save.GetPathName();

  m_job.Prepare(CLongJob::Kind::join, NameOf(output));
  CFileJoiner joiner;
  // A file error ends the command here, with the framework's box.
  const JoinOutcome outcome = joiner.Join(set, output, m_job);
  switch (outcome.kind) {
    case JoinOutcome::Kind::joined:
      AfxMessageBox(
          FillIn(LoadResourceString(IDS_JOINED), {std::to_string(outcome.parts), output}).c_str(),
          MB_OK | MB_ICONINFORMATION);
      break;
    case JoinOutcome::Kind::cancelled:
      break;
    case JoinOutcome::Kind::missingPart:
      m_job.ShowError();
      AfxMessageBox(FillIn(LoadResourceString(IDS_JOIN_MISSING), {outcome.name}).c_str());
      break;
    case JoinOutcome::Kind::damagedPart:
      m_job.ShowError();
      AfxMessageBox(FillIn(LoadResourceString(IDS_JOIN_DAMAGED), {outcome.name}).c_str());
      break;
    case JoinOutcome::Kind::outputIsPart:
      AfxMessageBox(IDS_JOIN_INTO_PART);
      break;
  }
}

bool CViewerDlg::ConfirmReplace(const CString& name, uint64_t others, const CString& folder) {
  FlushHeldPush();
  const CString text = others == 0 ? FillIn(LoadResourceString(IDS_REPLACE_ONE), {name, folder})
                                   : FillIn(LoadResourceString(IDS_REPLACE_MANY),
                                            {name, std::to_string(others), folder});
  return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

bool CViewerDlg::ConfirmManyFiles(uint64_t count, const CString& folder) {
  FlushHeldPush();
  const CString text = FillIn(LoadResourceString(IDS_MANY_FILES), {Grouped(count), folder});
  return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

void CViewerDlg::ShowNamedMessage(UserMessage message, const CString& name) {
  FlushHeldPush();
  const UINT id = message == UserMessage::partNamedLikeList ? IDS_PART_NAMED_LIKE_LIST : 0;
  AfxMessageBox(FillIn(LoadResourceString(id), {name}).c_str());
}

void CViewerDlg::PullFields() {
  if (m_holdPushes) {
    // The first pull takes what was typed but not yet set (the jump boxes),
    // which the push at the end would otherwise overwrite; it comes where an
    // unheld run would make it, so a run that reads nothing pulls nothing.
    if (m_pulledInHold) return;
    m_pulledInHold = true;
  }
  UpdateData(TRUE);
}

void CViewerDlg::PushFields() {
  // Also called on the job's thread, while the pushes are held.
  if (m_holdPushes) {
    m_pushHeld = true;
  } else {
    UpdateData(FALSE);
  }
}

void CViewerDlg::FlushHeldPush() {
  if (!m_pushHeld) return;
  m_pushHeld = false;
  UpdateData(FALSE);
}

void CViewerDlg::ShowMessage(UserMessage message) {
  // A message box repaints the window behind it.
  FlushHeldPush();
  UINT id = 0;
  switch (message) {
    case UserMessage::jumpRange:
      id = IDS_JUMP_RANGE;
      break;
    case UserMessage::needOneByte:
      id = IDS_NEED_ONE_BYTE;
      break;
    case UserMessage::needTwoBytes:
      id = IDS_NEED_TWO_BYTES;
      break;
    case UserMessage::needTwoFiles:
      id = IDS_NEED_TWO_FILES;
      break;
    case UserMessage::tooFewBytes:
      id = IDS_TOO_FEW_BYTES;
      break;
    case UserMessage::outputOpen:
      // The split it ends failed: so says the taskbar button while it is read.
      m_job.ShowError();
      id = IDS_OUTPUT_OPEN;
      break;
    case UserMessage::partNamedLikeList:
      id = IDS_PART_NAMED_LIKE_LIST;
      break;
  }
  AfxMessageBox(id);
}

void CViewerDlg::ShowSplitCancelled(const CFileSplitter& splitter) {
  FlushHeldPush();
  CString message;
  const UINT id =
      splitter.CancelledPartNumber() > 1 ? IDS_SPLIT_CANCELLED : IDS_SPLIT_CANCELLED_FIRST;
  if (LoadResourceString(id, message)) {
    AfxMessageBox(FillIn(message, {splitter.CancelledPart()}).c_str());
  }
}

void CViewerDlg::ShowSplitWritten(const CFileSplitter& splitter, const SplitOptions& options) {
  const uint64_t count = splitter.PartsWritten();
  if (count == 0) return;
  const CString first = CFile::FullPathFor(options.OutputName(1).c_str());
  const CString folder = FolderOf(first);
  const CString text =
      count == 1 ? FillIn(LoadResourceString(IDS_ONE_PART_WRITTEN), {folder, NameOf(first)})
                 : FillIn(LoadResourceString(IDS_PARTS_WRITTEN),
                          {std::to_string(count), folder, NameOf(first),
                           NameOf(options.OutputName(count))});
  SetTextOf(GetDlgItem(IDC_STATUS), text.c_str());
}

void CViewerDlg::ClearStatus() { SetTextOf(GetDlgItem(IDC_STATUS), ""); }

CViewerDlg::PushHold::PushHold(CViewerDlg& window) : m_window(window) {
  m_window.m_holdPushes = true;
  m_window.m_pulledInHold = false;
}

CViewerDlg::PushHold::~PushHold() {
  m_window.m_holdPushes = false;
  m_window.FlushHeldPush();
}

void CViewerDlg::BeginBusy() { AfxGetApp()->BeginWaitCursor(); }

// Also reached on the way out of a file error, before its box is shown.
void CViewerDlg::EndBusy() { AfxGetApp()->EndWaitCursor(); }

void CViewerDlg::AddFindEntry() {
  CMenu menu = CMenu::GetSystemMenu(m_hWnd);
  CString entry;
  if (menu.m_hMenu == nullptr || !LoadResourceString(IDS_FIND, entry)) return;
  // The menu keeps ending with a separator and the About entry.
  const int count = menu.GetMenuItemCount();
  if (count > 0 && ::GetMenuItemID(menu.m_hMenu, count - 1) == IDM_ABOUTBOX) {
    menu.InsertMenu(count - 1, MF_BYPOSITION | MF_SEPARATOR);
    menu.InsertMenu(count - 1, MF_BYPOSITION | MF_STRING, IDM_FIND, entry.c_str());
  } else {
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, IDM_FIND, entry.c_str());
  }
}

void CViewerDlg::OnHex() {
  const bool hex = ::IsDlgButtonChecked(m_hWnd, IDC_HEX) == BST_CHECKED;
  m_display.ShowAsHex(hex);
  m_reader.ShowAs(hex ? BlockForm::hex : BlockForm::text);
}

void CViewerDlg::OnWrap() {
  m_display.SetWrap(::IsDlgButtonChecked(m_hWnd, IDC_WRAP) == BST_CHECKED);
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
