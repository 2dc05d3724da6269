// The program's message boxes, and the report of a file error that ended a command.
#pragma once

#include <windows.h>

class CFileException;

// A modal box owned by the program's active window, captioned with the
// application's name; the exclamation icon when type asks for no icon.
int AfxMessageBox(const char* text, UINT type = MB_OK);
// The same with a text of the program's string table; nothing is shown, and 0
// returned, when the table has no such text.
int AfxMessageBox(UINT textId, UINT type = MB_OK);

// The stop-icon box with the cause's text naming the file.
void ReportFileException(const CFileException& error);

// The window a box of the program is owned by: the active window, else the
// main window's last active popup.
HWND MessageBoxOwner();
