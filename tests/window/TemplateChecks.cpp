/*
 * Holds a live dialog against a table of its template. The child windows are walked in step with
 * the table, comparing id, class, text, styles and place; then the path of the Tab key is followed
 * and compared with the enabled tab stops in the table. A second check covers the client size and
 * the font. Both turn dialog units into pixels with MapDialogRect on the dialog itself, so the
 * expected sizes follow the font it really uses.
 */
#include "TemplateChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "WindowHarness.h"

namespace {

// The cast turns an id of -1 into 0xFFFF, so a label's id equals kStaticId.
WORD IdOf(HWND control) { return static_cast<WORD>(::GetDlgCtrlID(control)); }

}  // namespace

void ExpectControlsAsInTemplate(HWND dialog, const std::vector<TemplateControl>& controls) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  // Stops on a wrong count, since the loop below indexes both lists with one counter.
  ASSERT_EQ(children.size(), controls.size());
  for (size_t i = 0; i < children.size(); ++i) {
    const TemplateControl& want = controls[i];
    HWND got = children[i];
    SCOPED_TRACE(std::string("control ") + std::to_string(i) + " \"" + want.text + "\"");
    EXPECT_EQ(IdOf(got), want.id);
    EXPECT_EQ(ClassOf(got), want.className);
    EXPECT_EQ(TextOf(got), want.text);
    // The edit control trades WS_BORDER for the sunken client edge.
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(got, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(got, GWL_EXSTYLE));
    // The two masked bits must stay out of the table: a style given there with either could not
    // match.
    EXPECT_EQ(style & ~(WS_BORDER | WS_DISABLED), WS_CHILD | WS_VISIBLE | want.style)
        << std::hex << style;
    if (want.className == std::string("Edit")) {
      EXPECT_TRUE((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE));
    }
    // The dialog manager converts the size apart from the place, as this does.
    RECT expected = want.place;
    ::MapDialogRect(dialog, &expected);
    RECT actual{};
    ::GetWindowRect(got, &actual);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    // In place, right and bottom hold width and height, so they compare with differences, not
    // edges.
    EXPECT_EQ(actual.right - actual.left, expected.right);
    EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
  }

  // Tab passes over disabled controls.
  std::vector<WORD> tabOrder;
  HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  HWND at = first;
  // Tab wraps round to the first stop; the size limit ends a walk that never gets back to it.
  do {
    tabOrder.push_back(IdOf(at));
    at = ::GetNextDlgTabItem(dialog, at, FALSE);
  } while (at != first && at != nullptr && tabOrder.size() <= controls.size());
  std::vector<WORD> expectedOrder;
  for (const TemplateControl& control : controls) {
    if ((control.style & WS_TABSTOP) && ::IsWindowEnabled(::GetDlgItem(dialog, control.id))) {
      expectedOrder.push_back(control.id);
    }
  }
  EXPECT_EQ(tabOrder, expectedOrder);
}

void ExpectDialogSizeAndFont(HWND dialog, int width, int height, const char* face, int points) {
  RECT size{0, 0, width, height};
  ::MapDialogRect(dialog, &size);
  RECT client{};
  ::GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);

  LOGFONTA font{};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font,
               &font);
  EXPECT_STREQ(font.lfFaceName, face);
  HDC screen = ::GetDC(nullptr);
  // lfHeight is negative for a character height, hence abs. Eight points at 96 dots per inch give
  // 8 * 96 / 72, rounded to 11.
  EXPECT_EQ(std::abs(font.lfHeight), ::MulDiv(points, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
  ::ReleaseDC(nullptr, screen);
}
