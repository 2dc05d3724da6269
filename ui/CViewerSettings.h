// CViewerSettings: what the viewer window keeps between runs of the program:
// its place and size, and how it shows files (Hex, Wrap, Follow Tail,
// Fixed-Width Font). The jump amount is not kept: it starts at 2047.
#pragma once

#include <windows.h>

struct ViewChoices {
  bool hex = false;
  bool wrap = false;
  bool follow = false;
  bool fixedFont = false;
};

class CViewerSettings {
 public:
  // Read once, as the window comes up.
  const ViewChoices& Load();
  const ViewChoices& Kept() const { return m_kept; }
  // Each written when it differs from the kept one.
  void KeepHex(bool on) { Keep("Hex", &m_kept.hex, on); }
  void KeepWrap(bool on) { Keep("Wrap", &m_kept.wrap, on); }
  void KeepFollow(bool on) { Keep("FollowTail", &m_kept.follow, on); }
  void KeepFixedFont(bool on) { Keep("FixedWidthFont", &m_kept.fixedFont, on); }

  // Before the window is first shown: the place and size it closed with,
  // normal or maximised, when that place is on a monitor there is now. False
  // when there is none such: the window is to be placed as a new one.
  static bool RestorePlacement(HWND window);
  // As the window closes. A minimised window is kept as it would be restored.
  static void KeepPlacement(HWND window);

 private:
  void Keep(const char* entry, bool* kept, bool on);

  ViewChoices m_kept;
};
