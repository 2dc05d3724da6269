// CWnd: a window object holding its HWND, found again through the map of
// permanent handles, with one window procedure routing every message through
// the object's message map before the window's default processing.
// CDataExchange is declared here for DoDataExchange; see CDataExchange.h.
#pragma once

#include <windows.h>

#include "CCmdTarget.h"
#include "CString.h"

class CDataExchange;

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  ~CWnd() override;

  // The object attached to hWnd, or null when none is.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Ties the object to an existing window without taking its messages.
  bool Attach(HWND hWnd);
  HWND Detach();
  // Ties the object to the window and routes the window's messages through
  // the object's map; what the map leaves goes to the window's old procedure.
  bool SubclassWindow(HWND hWnd);
  bool SubclassDlgItem(int id, CWnd* parent);
  HWND UnsubclassWindow();

  // Copies the controls into the fields (save) or the fields into the
  // controls. False when a field failed: its message has then been shown.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Thin wrappers.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  HWND GetDlgItem(int id) const;
  CString GetWindowText() const { return TextOf(m_hWnd); }
  // A window's text as UTF-8, and UTF-8 text set as a window's text.
  static CString TextOf(HWND hWnd);
  static void SetTextOf(HWND hWnd, const char* text);
  void SetWindowText(const char* text);
  BOOL IsIconic() const;
  // Enables or disables the window; returns whether it was disabled before.
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  RECT GetClientRect() const;
  // A child window's rectangle in its parent's client coordinates.
  static RECT PlaceInParent(HWND child);
  HICON SetIcon(HICON icon, BOOL bigIcon);
  // Centres the window over its owner, or in the work area when it has none
  // (or the owner is hidden or minimised), kept inside the work area.
  void CenterWindow();

  HWND m_hWnd = nullptr;

 protected:
  // Called with each message for the window before the message map sees it;
  // returning true ends the message there.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Called for each message that reaches the window: the map, then Default().
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called with the last message when the window is gone.
  virtual void PostNcDestroy() {}
  // Called just before the window is subclassed by this object.
  virtual void PreSubclassWindow() {}
  // Called for WM_COMMAND the window's map did not take.
  virtual bool OnUnhandledCommand(UINT id, UINT code);
  virtual void DoDataExchange(CDataExchange*) {}
  // Called with a message the parent got about this control, under its
  // reflected id (see Reflected()): the control's own map sees it before the
  // parent's map. True when taken; result is then the parent's answer.
  virtual bool OnChildNotify(UINT reflectedId, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // The default processing of the message being handled.
  LRESULT Default();

  // The window procedure shared by every window this framework subclasses.
  static LRESULT CALLBACK StandardWindowProc(HWND hWnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) noexcept;

  friend class CDialog;

 private:
  LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);
  // Offers a message about a child control to that control's object.
  bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  WNDPROC m_oldProc = nullptr;
  MSG m_current{};  // the message being handled, for Default()
};
