#include "CFileScroller.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

// The bar stays the edit control's own, in its frame, and a subclass of the box
// puts the file's place on it after every message the control has handled:
// the control sets its bar to its lines whenever its text, size or view
// changes, and a bar of our own beside the box would change the template's
// layout and the box's place, which other parts and the tests keep. The
// control never sees the bar's thumb messages, which would scroll its lines by
// a 16-bit position; they go to the window instead, as everything else that
// reads the file, since a file error must not unwind through the system's
// frames of the box's procedure.

namespace {

constexpr UINT_PTR kScrollFileId = 2;

// The bar's 32-bit range stands for the file's 64-bit offsets: a unit is
// 2^shift bytes, as few as keep the file within 2^30 units (a byte each for
// files up to 1 GiB, 64 bytes for 64 GiB).
class FileUnits {
 public:
  explicit FileUnits(uint64_t size) {
    while ((size >> m_shift) > (uint64_t{1} << 30)) ++m_shift;
  }
  int Units(uint64_t bytes) const { return static_cast<int>(bytes >> m_shift); }
  uint64_t Bytes(int units) const { return static_cast<uint64_t>(std::max(units, 0)) << m_shift; }

 private:
  int m_shift = 0;
};

LRESULT Send(HWND box, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendMessageW(box, message, wParam, lParam);
}

// The box's view: its line count, its first visible line and how many whole
// lines it shows, as the control itself counts them (its text's height in the
// box's font).
struct View {
  View(HWND box, int lineHeight)
      : lines(std::max<LRESULT>(Send(box, EM_GETLINECOUNT), 1)),
        first(Send(box, EM_GETFIRSTVISIBLELINE)) {
    RECT format{};
    Send(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    if (lineHeight > 0) rows = std::max<LRESULT>((format.bottom - format.top) / lineHeight, 1);
  }
  bool AtTop() const { return first == 0; }
  bool AtBottom() const { return first + rows >= lines; }
  bool Shows(LRESULT line) const { return line >= first && line < first + rows; }

  LRESULT lines;
  LRESULT first;
  LRESULT rows = 1;
};

bool Held(int key) { return ::GetKeyState(key) < 0; }

}  // namespace

int CFileScroller::LineHeight(HWND box) {
  HFONT font = reinterpret_cast<HFONT>(Send(box, WM_GETFONT));
  if (font == m_font && m_lineHeight > 0) return m_lineHeight;
  m_font = font;
  m_lineHeight = 0;
  if (HDC dc = ::GetDC(box)) {
    HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    if (::GetTextMetricsW(dc, &metrics)) m_lineHeight = metrics.tmHeight;
    if (old != nullptr) ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
  }
  return m_lineHeight;
}

void CFileScroller::Attach() {
  m_display.AddSubclass(&BoxProc, kScrollFileId, reinterpret_cast<DWORD_PTR>(this));
  PlaceThumb(m_display.Handle());
}

LRESULT CALLBACK CFileScroller::BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self) {
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(box, &BoxProc, id);
    return ::DefSubclassProc(box, message, wParam, lParam);
  }
  return reinterpret_cast<CFileScroller*>(self)->OnBoxMessage(box, message, wParam, lParam);
}

LRESULT CFileScroller::OnBoxMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PastTheEdge(box, message, wParam)) return 0;
  const LRESULT result = ::DefSubclassProc(box, message, wParam, lParam);
  if (m_placing) return result;
  // Cheap, and only a change costs more: the control sets its bar whenever
  // its view moves, to values of its own, which may be the ones placed for
  // another block (an empty box's, say).
  SCROLLINFO now{sizeof now, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(box, SB_VERT, &now);
  if (now.nMin != m_placed.nMin || now.nMax != m_placed.nMax || now.nPage != m_placed.nPage ||
      now.nPos != m_placed.nPos || m_reader.ShownBlockSerial() != m_placedSerial ||
      FileSize() != m_placedSize) {
    PlaceThumb(box);
  }
  return result;
}

bool CFileScroller::PastTheEdge(HWND box, UINT message, WPARAM wParam) {
  if (m_placing) return false;
  switch (message) {
    case WM_VSCROLL: {
      const int code = LOWORD(wParam);
      switch (code) {
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
        case SB_TOP:
        case SB_BOTTOM:
          Tell(box, code);
          return true;
        case SB_ENDSCROLL:
          return true;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
        case SB_LINEUP:
        case SB_PAGEUP: {
          const bool down = code == SB_LINEDOWN || code == SB_PAGEDOWN;
          const View view(box, LineHeight(box));
          if (down ? !view.AtBottom() : !view.AtTop()) return false;
          Tell(box, code);
          return true;
        }
        default:
          return false;
      }
    }
    case WM_MOUSEWHEEL: {
      // With Ctrl or Shift the wheel is not for scrolling lines.
      if (GET_KEYSTATE_WPARAM(wParam) & (MK_CONTROL | MK_SHIFT)) return false;
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      const View view(box, LineHeight(box));
      if (delta == 0 || (delta < 0 ? !view.AtBottom() : !view.AtTop())) return false;
      Tell(box, delta < 0 ? SB_LINEDOWN : SB_LINEUP);
      return true;
    }
    case WM_KEYDOWN: {
      if (Held(VK_MENU)) return false;
      if (Held(VK_CONTROL)) {
        // The file's beginning or end; the control then takes the key as
        // ever, so that the caret goes to the start or the end of the block.
        if (!Held(VK_SHIFT) && (wParam == VK_HOME || wParam == VK_END)) {
          Tell(box, wParam == VK_HOME ? SB_TOP : SB_BOTTOM);
        }
        return false;
      }
      if (Held(VK_SHIFT)) return false;
      const bool down = wParam == VK_DOWN || wParam == VK_NEXT;
      if (!down && wParam != VK_UP && wParam != VK_PRIOR) return false;
      // Keys move the caret: past the edge is the caret on the last (or
      // first) line, in view, going on.
      DWORD begin = 0, end = 0;
      Send(box, EM_GETSEL, reinterpret_cast<WPARAM>(&begin), reinterpret_cast<LPARAM>(&end));
      const LRESULT line = Send(box, EM_LINEFROMCHAR, down ? end : begin);
      const View view(box, LineHeight(box));
      if (line != (down ? view.lines - 1 : 0) || !view.Shows(line)) return false;
      Tell(box, down ? (wParam == VK_DOWN ? SB_LINEDOWN : SB_PAGEDOWN)
                     : (wParam == VK_UP ? SB_LINEUP : SB_PAGEUP));
      return true;
    }
    default:
      return false;
  }
}

void CFileScroller::Tell(HWND box, int code) const {
  ::SendMessageW(::GetParent(box), WM_VSCROLL, static_cast<WPARAM>(code),
                 reinterpret_cast<LPARAM>(box));
}

void CFileScroller::PlaceThumb(HWND box) {
  if (box == nullptr) return;
  m_placing = true;
  const uint64_t size = FileSize();
  m_placedSize = size;
  m_placedSerial = m_reader.ShownBlockSerial();
  const FileUnits units(size);
  const View view(box, LineHeight(box));
  const uint64_t length = m_reader.ShownBytes().size();
  const auto lines = static_cast<uint64_t>(view.lines);
  const auto first = static_cast<uint64_t>(view.first);
  const uint64_t shownLines = std::min<uint64_t>(static_cast<uint64_t>(view.rows), lines - first);
  const uint64_t start = m_reader.ShownBlockStart();
  const uint64_t top = start + length * first / lines;
  // From the bottom's place, so that the box scrolled to the end of the
  // file's last block puts the thumb at the bar's end.
  const uint64_t bottom = start + length * (first + shownLines) / lines;

  SCROLLINFO info{sizeof info, SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
  info.nMax = size == 0 ? 0 : units.Units(size - 1);
  info.nPage = static_cast<UINT>(std::max(units.Units(bottom) - units.Units(top), 1));
  info.nPos = units.Units(top);
  ::SetScrollInfo(box, SB_VERT, &info, TRUE);
  // As the bar keeps them (the page and the place within the range).
  m_placed = SCROLLINFO{sizeof m_placed, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(box, SB_VERT, &m_placed);
  m_placing = false;
}

LRESULT CFileScroller::OnScroll(WPARAM wParam, LPARAM lParam) {
  HWND box = m_display.Handle();
  if (box == nullptr || reinterpret_cast<HWND>(lParam) != box) return 0;
  switch (LOWORD(wParam)) {
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The drag's own 32-bit place: wParam's is cut to 16 bits.
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      ::GetScrollInfo(box, SB_VERT, &info);
      ShowBlockFrom(FileUnits(m_reader.FileSize()).Bytes(info.nTrackPos));
      // Painted now: while the thumb moves, the mouse's messages come before
      // any paint.
      ::UpdateWindow(box);
      break;
    }
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      m_reader.Next();
      break;
    case SB_LINEUP:
    case SB_PAGEUP:
      ShowPrevious();
      break;
    case SB_TOP:
      m_reader.Beginning();
      break;
    case SB_BOTTOM:
      m_reader.End();
      break;
    default:
      break;
  }
  return 0;
}

void CFileScroller::ShowBlockFrom(uint64_t offset) {
  if (!m_reader.IsOpen()) return;
  const uint64_t size = m_reader.FileSize();
  const uint64_t jump = m_reader.JumpAmount();
  m_reader.ShowBlockAt(std::min(offset, size > jump ? size - jump : 0));
}

void CFileScroller::ShowPrevious() {
  const uint64_t start = m_reader.ShownBlockStart();
  if (!m_reader.IsOpen() || start == 0) return;
  const uint64_t jump = m_reader.JumpAmount();
  m_reader.ShowBlockAt(start > jump ? start - jump : 0);
  m_display.ShowLastLine();
}
