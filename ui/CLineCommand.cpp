#include "CLineCommand.h"

#include <algorithm>
#include <memory>

#include "CFileException.h"
#include "CGoToLineDlg.h"
#include "FillIn.h"
#include "LocaleNumber.h"
#include "MessageBox.h"
#include "ResourceString.h"
#include "resource.h"

namespace {

// A few times a second: enough for a line that fills in, and cheap.
constexpr UINT kRefreshMilliseconds = 250;
// Up to this far from the block shown before, a block's line is counted on
// from that one's through the reader's own handle: a read of the bytes between
// them (one jump for Next and Back) rather than of up to 1 MiB.
constexpr uint64_t kNearBytes = 64 * 1024;
// How often the wait for a line looks at the count, and at a Cancel.
constexpr unsigned kWaitMilliseconds = 20;

bool g_counting = true;

// Whole percent of the file counted; 100 only once all is.
CString PercentText(const LineCounter::Snapshot& now) {
  uint64_t percent = 100;
  if (!now.Done()) {
    percent = now.size == 0 ? 0
                            : static_cast<uint64_t>(static_cast<double>(now.counted) * 100.0 /
                                                    static_cast<double>(now.size));
    if (percent > 99) percent = 99;
  }
  return std::to_string(percent);
}

}  // namespace

CLineCommand::CLineCommand(CWnd& window, CBlockReader& reader, CLongJob& job)
    : m_window(window), m_reader(reader), m_job(job) {}

CLineCommand::~CLineCommand() { StopCount(); }

bool CLineCommand::CountedLines(uint64_t size, uint64_t* lines) const {
  if (!m_counting || m_counter == nullptr || m_units != LineUnits::bytes) return false;
  const LineCounter::Snapshot now = m_counter->GetSnapshot();
  if (!now.Done() || now.size != size) return false;
  *lines = now.lines;
  return true;
}

void CLineCommand::SetCounting(bool counting) { g_counting = counting; }

void CLineCommand::FieldsPushed() {
  if (!m_reader.IsOpen()) {
    if (m_counting) StopCount();
  } else if (!m_counting || m_countedOpen != m_reader.OpenCount()) {
    // A file opened by any way (a replacement under the same name included)
    // is counted from its first push on.
    StartCount();
  }
  ShowLine();
}

void CLineCommand::FileClosed() {
  StopCount();
  ShowLine();
}

void CLineCommand::FileChanged(bool restarted) {
  if (!m_counting) return;
  if (restarted) {
    m_counter->Restart(m_reader.SourceIdentity(), m_reader.CurrentSize());
    m_lineOffset = UINT64_MAX;
  } else {
    m_counter->Grow(m_reader.CurrentSize());
  }
  ShowLine();
}

void CLineCommand::StartCount() {
  StopCount();
  if (!g_counting) return;
  const FileMark mark = m_reader.Mark();
  m_units = mark == FileMark::utf16le   ? LineUnits::utf16le
            : mark == FileMark::utf16be ? LineUnits::utf16be
                                        : LineUnits::bytes;
  m_counter = std::make_unique<LineCounter>();
  m_counter->Start(m_reader.SourcePath().c_str(), m_reader.SourceIdentity(), m_reader.FileSize(),
                   m_units);
  m_counting = true;
  m_countedOpen = m_reader.OpenCount();
}

void CLineCommand::StopCount() {
  // Gone with the counter: its own handles too, so that the file is free.
  m_counter.reset();
  m_counting = false;
  m_lineOffset = UINT64_MAX;
  SetTimerRunning(false);
}

void CLineCommand::ShowLine() {
  CString text;
  bool running = false;
  // A block is on display once its encoding is named.
  if (m_counting && m_reader.IsOpen() && !m_reader.m_encoding.empty()) {
    const LineCounter::Snapshot now = m_counter->GetSnapshot();
    const uint64_t start = m_reader.ShownBlockStart();
    // Only once the count has passed the block, as the count itself would tell it.
    uint64_t line = 0;
    if (start != m_lineOffset && (now.Done() || now.counted > start) &&
        (LineNear(start, now, &line) || m_counter->LineOf(start, &line))) {
      m_line = line;
      m_lineOffset = start;
    }
    const bool known = m_lineOffset == start;
    if (now.state == LineCounter::State::notCounted || now.state == LineCounter::State::none) {
      // A file that cannot be counted shows no line rather than a wrong one.
    } else if (now.Done()) {
      // Unknown only when the read it took failed: better no line than a wrong one.
      if (known) text = FillIn(Format(IDS_LINE_OF), {Grouped(m_line), TotalText(now.lines)});
    } else if (known) {
      text = FillIn(Format(IDS_LINE_COUNTING), {Grouped(m_line), PercentText(now)});
    } else {
      text = FillIn(Format(IDS_LINE_NOT_COUNTED), {PercentText(now)});
    }
    running = now.state == LineCounter::State::counting;
  }
  SetTimerRunning(running);
  // Looked up once per window: each look-up is a round trip to Wine's server.
  const bool newWindow = m_boxOwner != m_window.m_hWnd;
  if (newWindow) {
    m_boxOwner = m_window.m_hWnd;
    m_box = m_window.GetDlgItem(IDC_LINE);
  }
  if (text == m_shown && !newWindow) return;
  m_shown = text;
  CWnd::SetTextOf(m_box, text.c_str());
}

static_assert(IDS_LINE_COUNTING == IDS_LINE_OF + 1 && IDS_LINE_NOT_COUNTED == IDS_LINE_OF + 2,
              "the box's three texts follow one another");

const CString& CLineCommand::Format(UINT id) {
  CString& format = m_formats[id - IDS_LINE_OF];
  if (format.empty()) format = LoadResourceString(id);
  return format;
}

const CString& CLineCommand::TotalText(uint64_t lines) {
  if (lines != m_total || m_totalText.empty()) {
    m_total = lines;
    m_totalText = Grouped(lines);
  }
  return m_totalText;
}

bool CLineCommand::LineNear(uint64_t start, const LineCounter::Snapshot& now, uint64_t* line) {
  // From the block shown before, or from the end of a file counted whole,
  // where 1 + the line feeds before it is the line number the formula gives.
  const auto distance = [start](uint64_t at) { return at > start ? at - start : start - at; };
  const bool fromShown = m_lineOffset != UINT64_MAX;
  const bool fromEnd = now.Done() && now.counted == now.size;
  if (fromShown && (!fromEnd || distance(m_lineOffset) <= distance(now.size))) {
    return LineFrom(m_lineOffset, m_line, start, line);
  }
  return fromEnd && LineFrom(now.size, now.lineFeeds + 1, start, line);
}

bool CLineCommand::LineFrom(uint64_t at, uint64_t lineAt, uint64_t start, uint64_t* line) {
  const uint64_t low = std::min(start, at);
  const uint64_t high = std::max(start, at);
  const uint64_t width = LineFeedWidth(m_units);
  // A UTF-16 line feed may straddle an odd offset: the count's own way then.
  if (high - low > kNearBytes || low % width != 0) return false;
  // The line feeds wholly before high's unit, as the count takes them.
  const auto length = static_cast<uint32_t>((high - low) / width * width);
  m_between.resize(length);
  try {
    CBlockReader::SourceProbe probe(m_reader);
    if (probe.ReadAt(low, m_between.data(), length) != length) return false;
  } catch (const CFileException&) {
    return false;  // the count's read may still get there
  }
  const uint64_t feeds = CountLineFeeds(m_between.data(), length, m_units);
  if (start < at && feeds >= lineAt) return false;  // the file changed meanwhile
  *line = start > at ? lineAt + feeds : lineAt - feeds;
  return true;
}

void CALLBACK CLineCommand::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  reinterpret_cast<CLineCommand*>(id)->ShowLine();
}

void CLineCommand::SetTimerRunning(bool running) {
  // A timer goes with its window: one made again needs a new one.
  if (running == (m_timerWindow != nullptr && m_timerWindow == m_window.m_hWnd)) return;
  // The object itself is the timer's id: its callback needs nothing else.
  const auto id = reinterpret_cast<UINT_PTR>(this);
  if (m_timerWindow != nullptr) ::KillTimer(m_timerWindow, id);
  m_timerWindow = nullptr;
  if (running && ::SetTimer(m_window.m_hWnd, id, kRefreshMilliseconds, &OnTimer) != 0) {
    m_timerWindow = m_window.m_hWnd;
  }
}

void CLineCommand::GoToLine() {
  if (!m_reader.IsOpen() || !m_counting) return;
  for (;;) {
    const LineCounter::Snapshot now = m_counter->GetSnapshot();
    if (now.state != LineCounter::State::counting && !now.Done()) return;
    CGoToLineDlg dialog(&m_window);
    dialog.m_lines = now.lines;
    dialog.m_counted = now.Done();
    dialog.m_text = m_typed;
    if (dialog.DoModal() != IDOK) return;
    m_typed = dialog.m_text;
    uint64_t start = 0;
    if (!m_counter->StartOfLine(dialog.m_line, &start)) {
      // Past the part counted so far: Cancel leaves the view as it was.
      if (!AwaitLine(dialog.m_line)) return;
      if (!m_counter->StartOfLine(dialog.m_line, &start)) {
        // The count ended before that line: asked again, with the whole count.
        AfxMessageBox(CGoToLineDlg::OutOfRangeText(m_counter->GetSnapshot().lines).c_str());
        continue;
      }
    }
    m_reader.ShowBlockAt(start);
    return;
  }
}

bool CLineCommand::AwaitLine(uint64_t line) {
  m_job.Prepare(CLongJob::Kind::lines, {});
  const LineCounter& counter = *m_counter;
  // Only the snapshot here: the start itself is read on the window's thread.
  return m_job.Run([&counter, line](JobProgress& progress) {
    progress.Begin(counter.GetSnapshot().size);
    for (LineCounter::Snapshot now = counter.GetSnapshot();;
         now = counter.WaitWhileCounting(kWaitMilliseconds)) {
      // The line's first byte is counted once the lines known reach it.
      if (now.state != LineCounter::State::counting || now.lines >= line) return;
      if (!progress.Advance(now.counted)) return;
    }
  });
}
