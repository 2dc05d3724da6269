// TemplateControl: one control of a dialog template as the window should show it.
// ExpectControlsAsInTemplate: checks a live dialog's children against the template.
// ExpectDialogSizeAndFont: checks its client size and font.
#pragma once

#include <windows.h>

#include <vector>

constexpr WORD kStaticId = 0xFFFF;  // -1 in the template, kept as a WORD

struct TemplateControl {
  WORD id;
  const char* className;
  const char* text;  // caption, or what an edit box shows once the dialog is up
  RECT place;        // dialog units: x, y, width, height
  DWORD style;       // beyond WS_CHILD | WS_VISIBLE, the border aside
};

// The dialog's children in window order (the template's, which is also the
// tab order) have the ids, classes, texts, styles, places and sizes given;
// Tab walks the enabled tab stops in that order.
void ExpectControlsAsInTemplate(HWND dialog, const std::vector<TemplateControl>& controls);

// The client area is width x height dialog units, in the font of that face
// and size in points.
void ExpectDialogSizeAndFont(HWND dialog, int width, int height, const char* face, int points);
