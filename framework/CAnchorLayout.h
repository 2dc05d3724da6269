// CAnchorLayout: keeps a resizable dialog's controls in place as its window
// changes size. Each control named follows the right and bottom edges as its
// anchors say; the others stay where the template put them.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

class CAnchorLayout {
 public:
  enum Anchor : unsigned {
    moveRight = 1,  // keeps its distance to the right edge
    moveDown = 2,   // keeps its distance to the bottom edge
    growRight = 4,  // its right side keeps its distance to the right edge
    growDown = 8,   // its bottom keeps its distance to the bottom edge
  };
  struct Rule {
    int id;
    unsigned anchors;
  };

  // Once the dialog's controls exist, at the size it opens with: that size
  // becomes the smallest the window can be made. Controls are found by id
  // each time, so one made again in its place keeps its rule.
  void Attach(HWND dialog, std::initializer_list<Rule> rules);

  // For WM_SIZE: moves and sizes the controls for the client area now.
  void Arrange() const;
  // For WM_GETMINMAXINFO: not smaller than the window opened.
  void LimitSize(MINMAXINFO* info) const;

 private:
  struct Placed {
    Rule rule;
    RECT place;  // in client coordinates, at the size it opened with
  };

  HWND m_dialog = nullptr;
  SIZE m_client{};    // the client area it opened with
  SIZE m_smallest{};  // the window's size then, frame included
  std::vector<Placed> m_placed;
};
