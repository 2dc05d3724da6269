// DDX_Control: ties a control of the dialog to its window object.
#pragma once

class CDataExchange;
class CWnd;

// On the first exchange the object subclasses control id (its PreSubclassWindow
// runs then); later exchanges leave it as it is.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
