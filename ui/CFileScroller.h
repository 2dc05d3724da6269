// CFileScroller: the display box's vertical scroll bar stands for the whole
// file, and scrolling goes on past the block shown. The thumb sits at the
// shown text's place in the file (the block's start plus the first visible
// line's share of the block); dragging it shows the block at that offset as it
// moves. The wheel, the arrow keys, Page Up and Page Down scroll the box as
// usual, and past its last line show the next block from its top, past its
// first line the previous block at its bottom; Ctrl+Home and Ctrl+End go to
// the file's beginning and end. Every view (Hex, Wrap, any encoding) alike.
#pragma once

#include <windows.h>

#include <cstdint>

#include "CBlockReader.h"
#include "CDisplayBox.h"

class CFileScroller {
 public:
  CFileScroller(CBlockReader& reader, CDisplayBox& display)
      : m_reader(reader), m_display(display) {}
  CFileScroller(const CFileScroller&) = delete;
  CFileScroller& operator=(const CFileScroller&) = delete;

  // Once the display box is attached.
  void Attach();

  // For the window's WM_VSCROLL. The box sends its parent what a scroll means
  // for the file, as a scroll bar control would (lParam the box): the thumb's
  // SB_THUMBTRACK and SB_THUMBPOSITION (its 32-bit place read from the bar),
  // SB_LINEDOWN or SB_PAGEDOWN past the box's end, SB_LINEUP or SB_PAGEUP past
  // its start, SB_TOP and SB_BOTTOM for Ctrl+Home and Ctrl+End. The file is
  // read here, in the window's own procedure, where a file error is reported
  // as for any command. Returns 0, as the message's handler does.
  LRESULT OnScroll(WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR self);
  LRESULT OnBoxMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
  // Asks the window to act on the file; false when the box handles it itself.
  bool PastTheEdge(HWND box, UINT message, WPARAM wParam);
  void Tell(HWND box, int code) const;

  // The height of a line of the box's font, kept until the font changes.
  int LineHeight(HWND box);
  // The thumb at the shown text's place, unless it is there already.
  void PlaceThumb(HWND box);
  // The block that starts at offset, or the last whole block for an offset
  // past its start.
  void ShowBlockFrom(uint64_t offset);
  // The jump amount's bytes before the block shown (from the file's start when
  // there are fewer), at their bottom.
  void ShowPrevious();

  // The file's size the bar stands for: none without a file.
  uint64_t FileSize() const { return m_reader.IsOpen() ? m_reader.FileSize() : 0; }

  CBlockReader& m_reader;
  CDisplayBox& m_display;
  // What the bar was given last, and for which block of which size of file.
  SCROLLINFO m_placed{};
  uint64_t m_placedSerial = 0;
  uint64_t m_placedSize = 0;
  bool m_placing = false;
  HFONT m_font = nullptr;
  int m_lineHeight = 0;
};
