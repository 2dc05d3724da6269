// CLinkLabel: a static control of a dialog that acts as a web link: link
// colours, a hover colour while the mouse is over it, the hand cursor, a
// tooltip with the address, and the address opened when it is clicked. Given
// the tab-stop style it is reached by Tab, shows a focus rectangle while it
// has the focus, and Enter or Space opens it as a click does.
#pragma once

#include <windows.h>

#include "CFont.h"
#include "CStatic.h"
#include "CString.h"
#include "CToolTipCtrl.h"

class CLinkLabel : public CStatic {
 public:
  CLinkLabel();
  ~CLinkLabel() override;

  // The address to open. Before set-up it is only kept; afterwards the label
  // also re-sizes itself to its caption (which stays) and updates its tooltip.
  void SetURL(const CString& url);
  void SetUnderline(BOOL underline);
  void SetVisited(BOOL visited);

  const CString& GetURL() const { return m_url; }
  BOOL GetVisited() const { return m_visited; }

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  // Called as the control is attached: the set-up.
  void PreSubclassWindow() override;
  // Passes every message for the label to the tooltip.
  BOOL PreTranslateMessage(MSG* msg) override;

  // Called for the colours the parent asks for: the state's text colour, no background.
  HBRUSH CtlColor(CDC* dc, UINT kind);
  // Called to set the cursor over the label: the hand, when one was found.
  BOOL OnSetCursor(HWND window, UINT hitTest, UINT mouseMessage);
  // Called as the mouse moves over the label, or anywhere while it is captured.
  void OnMouseMove(UINT keys, POINT point);
  // Called when the label loses the mouse capture, to a box that opens over it
  // or to any other window: the hover ends there.
  LRESULT OnCaptureChanged(WPARAM, LPARAM newCapture);
  // Called when the label is clicked: opens the address.
  void OnClicked();
  // Called to paint the label: its background, the static's own drawing of
  // the caption, and the focus rectangle while it has the focus.
  void OnPaint();
  // Called as the label gains or loses the focus: drawn again with or without
  // the focus rectangle.
  LRESULT OnSetFocus(WPARAM, LPARAM);
  LRESULT OnKillFocus(WPARAM, LPARAM);
  // Called as the dialog manager asks which keys the label takes: Enter as
  // well, which would otherwise press the default button.
  LRESULT OnGetDlgCode(WPARAM, LPARAM message);
  // Called for a key pressed while the label has the focus: Enter or Space opens it.
  LRESULT OnKeyDown(WPARAM key, LPARAM flags);

 private:
  // Sizes the control to its caption in the label's font, keeping the edge or
  // centre its alignment names.
  void PositionWindow();
  // Borrows the help viewer's hand cursor, when there is one.
  void SetDefaultCursor();
  // Makes the label's font from a description, with the underline field applied.
  void MakeFont(LOGFONTW description);
  void Redraw();

  COLORREF m_linkColour = RGB(0, 0, 238);
  COLORREF m_visitedColour = RGB(85, 26, 139);
  COLORREF m_hoverColour;
  BOOL m_overControl = FALSE;
  BOOL m_focused = FALSE;
  BOOL m_visited = FALSE;
  BOOL m_underline = TRUE;
  BOOL m_adjustToFit = TRUE;
  CString m_url;
  CFont m_font;
  HCURSOR m_linkCursor = nullptr;
  CToolTipCtrl m_toolTip;
};
