// CDialog: a dialog window from a dialog template, run modally.
#pragma once

#include <windows.h>

#include <vector>

#include "CWnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Shows the dialog and runs its modal loop until EndDialog; the owner is
  // disabled meanwhile. Returns EndDialog's result, or -1 when the dialog
  // could not be created.
  virtual INT_PTR DoModal();
  void EndDialog(INT_PTR result);
  // Creates the dialog modeless, owned by the parent (or the main window),
  // and leaves it hidden; false when it could not be created. The modal loop
  // that runs meanwhile, whichever dialog's it is, gives it its keys
  // (IsDialogMessage); DestroyWindow or the destructor ends it.
  bool Create(CWnd* parent = nullptr);

  UINT TemplateId() const { return m_templateId; }

 protected:
  static const MessageMap* ThisMessageMap();
  const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

  // Called when the controls exist: pushes the fields and centres the dialog.
  // TRUE lets the focus go to the first tab stop.
  virtual BOOL OnInitDialog();
  // Called for IDOK: pulls, and closes with IDOK only if the pull succeeded.
  virtual void OnOK();
  // Called for IDCANCEL (Esc, the close box): closes with IDCANCEL.
  virtual void OnCancel();

  // Walks the window chain from the target up to the dialog, then the
  // dialog's shortcuts (see LoadAccelerators), then the dialog keys: F1 to
  // help, Tab, Enter and Esc to the dialog manager.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Takes the shortcut table id of the program's resources: its keys, in any
  // of the dialog's controls, send the dialog their commands. False when the
  // table is missing.
  bool LoadAccelerators(UINT id);
  // Commands the dialog's map does not take go on to the application.
  bool OnUnhandledCommand(UINT id, UINT code) override;
  // The window is made with the template's control controlId given the
  // styles add and without remove, for styles a control cannot change once
  // it exists (an edit's horizontal scrolling). Asked before DoModal or Create.
  void AdjustTemplateStyle(int controlId, DWORD add, DWORD remove);

  CWnd* m_pParentWnd;

 private:
  LRESULT HandleInitDialog(WPARAM, LPARAM);
  void HandleOK() { OnOK(); }
  void HandleCancel() { OnCancel(); }

  HWND ModalOwner() const;
  // The template from the program's resources, with its adjustments, or null.
  const DLGTEMPLATE* LoadTemplate();
  // Creates the window from the template, tied to this object.
  HWND CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND owner);
  void RunModalLoop();
  bool PreTranslateInLoop(MSG& msg);

  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_templateId;
  struct StyleAdjustment {
    int controlId;
    DWORD add;
    DWORD remove;
  };
  std::vector<StyleAdjustment> m_adjustments;
  std::vector<DWORD> m_adjustedTemplate;  // DWORDs: a template must be aligned so
  HACCEL m_accelerators = nullptr;        // a resource's: the system frees it with the program
  bool m_inModalLoop = false;
  bool m_modeless = false;  // made by Create
  INT_PTR m_modalResult = -1;
};
