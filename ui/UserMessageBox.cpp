#include "UserMessageBox.h"

#include "MessageBox.h"
#include "resource.h"

void ShowUserMessage(UserMessage message) {
  UINT id = 0;
  switch (message) {
    case UserMessage::jumpRange:
      id = IDS_JUMP_RANGE;
      break;
    case UserMessage::needOneByte:
      id = IDS_NEED_ONE_BYTE;
      break;
    case UserMessage::needTwoBytes:
      id = IDS_NEED_TWO_BYTES;
      break;
    case UserMessage::needTwoFiles:
      id = IDS_NEED_TWO_FILES;
      break;
    case UserMessage::tooFewBytes:
      id = IDS_TOO_FEW_BYTES;
      break;
    case UserMessage::outputOpen:
      id = IDS_OUTPUT_OPEN;
      break;
    case UserMessage::partNamedLikeList:
      id = IDS_PART_NAMED_LIKE_LIST;
      break;
  }
  AfxMessageBox(id);
}
