// CCmdTarget: an object that receives messages through a static message map.
// MessageMap, MessageMapEntry, Message: the map's parts.
// Map: the typed entry makers (Map::Command, Map::Paint, ...).
#pragma once

#include <windows.h>

#include <cstddef>
#include <type_traits>

class CCmdTarget;

// One message on its way through a map. A handler that takes it sets result.
struct Message {
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
};

// Calls the handler of one entry; false means "not handled, go on".
using MessageThunk = bool (*)(CCmdTarget& target, Message& message);

struct MessageMapEntry {
  UINT message;  // WM_xxx; WM_COMMAND for command entries
  UINT code;     // notification code of a command entry
  UINT firstId;  // command entries: the range of control or command ids
  UINT lastId;
  MessageThunk invoke;
};

// A class's own entries and the map of its base class, searched after them.
struct MessageMap {
  template <std::size_t N>
  constexpr MessageMap(const MessageMap* baseMap, const MessageMapEntry (&list)[N])
      : base(baseMap), entries(list), count(N) {}
  constexpr explicit MessageMap(const MessageMap* baseMap)
      : base(baseMap), entries(nullptr), count(0) {}

  const MessageMap* base;
  const MessageMapEntry* entries;
  std::size_t count;
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // The map of the most derived class. Each class with handlers overrides it
  // and chains its map to its base class's ThisMessageMap().
  virtual const MessageMap* GetMessageMap() const { return ThisMessageMap(); }
  static const MessageMap* ThisMessageMap();

  // Runs the first matching command entry of the map chain.
  bool OnCmdMsg(UINT id, UINT code);

 protected:
  // Runs the first entry of the chain that matches and takes the message.
  bool DispatchThroughMap(Message& message);
};

namespace Map {

template <class M>
struct MemberOf;
template <class T, class R, class... A>
struct MemberOf<R (T::*)(A...)> {
  using Class = T;
};

template <auto Handler>
using HandlerClass = typename MemberOf<decltype(Handler)>::Class;

// Called for WM_COMMAND with this id and notification code: void OnX().
// Buttons and menu items arrive with code 0, and so do accelerators: the
// window procedure takes their code 1 as 0.
template <auto Handler>
constexpr MessageMapEntry Command(UINT id, UINT code = 0) {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), void (T::*)()>,
                "a command handler is void OnX()");
  return {WM_COMMAND, code, id, id, [](CCmdTarget& target, Message&) {
            (static_cast<T&>(target).*Handler)();
            return true;
          }};
}

// Called for any message by number: LRESULT OnX(WPARAM, LPARAM).
template <auto Handler>
constexpr MessageMapEntry Raw(UINT message) {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), LRESULT (T::*)(WPARAM, LPARAM)>,
                "a raw message handler is LRESULT OnX(WPARAM, LPARAM)");
  return {message, 0, 0, 0, [](CCmdTarget& target, Message& m) {
            m.result = (static_cast<T&>(target).*Handler)(m.wParam, m.lParam);
            return true;
          }};
}

// WM_PAINT: void OnPaint().
template <auto Handler>
constexpr MessageMapEntry Paint() {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), void (T::*)()>, "void OnPaint()");
  return {WM_PAINT, 0, 0, 0, [](CCmdTarget& target, Message& m) {
            (static_cast<T&>(target).*Handler)();
            m.result = 0;
            return true;
          }};
}

// WM_QUERYDRAGICON: HCURSOR OnQueryDragIcon().
template <auto Handler>
constexpr MessageMapEntry QueryDragIcon() {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), HCURSOR (T::*)()>, "HCURSOR OnQueryDragIcon()");
  return {WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget& target, Message& m) {
            m.result = reinterpret_cast<LRESULT>((static_cast<T&>(target).*Handler)());
            return true;
          }};
}

// WM_SYSCOMMAND: void OnSysCommand(UINT id, LPARAM lParam).
template <auto Handler>
constexpr MessageMapEntry SysCommand() {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), void (T::*)(UINT, LPARAM)>,
                "void OnSysCommand(UINT, LPARAM)");
  return {WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget& target, Message& m) {
            (static_cast<T&>(target).*Handler)(static_cast<UINT>(m.wParam), m.lParam);
            m.result = 0;
            return true;
          }};
}

}  // namespace Map
