/*
 * Maps each message to its string table entry and shows that text in a box, with a file name
 * filled in when one is given.
 */
#include "UserMessageBox.h"

#include "FillIn.h"
#include "MessageBox.h"
#include "ResourceString.h"
#include "resource.h"

UINT UserMessageTextId(UserMessage message) {
  switch (message) {
    case UserMessage::jumpRange:
      return IDS_JUMP_RANGE;
    case UserMessage::needOneByte:
      return IDS_NEED_ONE_BYTE;
    case UserMessage::needTwoBytes:
      return IDS_NEED_TWO_BYTES;
    case UserMessage::needTwoFiles:
      return IDS_NEED_TWO_FILES;
    case UserMessage::tooFewBytes:
      return IDS_TOO_FEW_BYTES;
    case UserMessage::outputOpen:
      return IDS_OUTPUT_OPEN;
    case UserMessage::partNamedLikeList:
      return IDS_PART_NAMED_LIKE_LIST;
    case UserMessage::needOneLine:
      return IDS_NEED_ONE_LINE;
    case UserMessage::headerTooLong:
      return IDS_HEADER_TOO_LONG;
    case UserMessage::headerFillsPart:
      return IDS_HEADER_FILLS_PART;
  }
  // Reached by a value that matches no case; without a default, compilers can warn of an
  // enumerator left out.
  return 0;
}

void ShowUserMessage(UserMessage message, const CString& name) {
  const UINT id = UserMessageTextId(message);
  // Without a name the box takes the id itself; FillIn needs the text loaded first.
  if (name.empty()) {
    AfxMessageBox(id);
  } else {
    AfxMessageBox(FillIn(LoadResourceString(id), {name}).c_str());
  }
}
