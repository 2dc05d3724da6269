/*
 * Walks the chain of message maps from the most derived class to its bases until a matching
 * entry's thunk returns true.
 */
#include "CCmdTarget.h"

bool CCmdTarget::DispatchThroughMap(Message& message) {
  const bool command = message.id == WM_COMMAND || message.id == Reflected(WM_COMMAND);
  const UINT id = LOWORD(message.wParam);
  const UINT code = HIWORD(message.wParam);
  for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
    for (std::size_t i = 0; i < map->count; ++i) {
      const MessageMapEntry& entry = map->entries[i];
      if (entry.message != message.id) continue;
      if (command && (entry.code != code || id < entry.firstId || id > entry.lastId)) continue;
      // A thunk that returns false, as for a null brush, lets later entries and base maps try.
      if (entry.invoke(*this, message)) return true;
    }
  }
  return false;
}

bool CCmdTarget::OnCmdMsg(UINT id, UINT code) {
  Message message{WM_COMMAND, MAKEWPARAM(id, code), 0, 0};
  return DispatchThroughMap(message);
}
