// CCmdTarget: an object that receives messages through a static message map.
// MessageMap, MessageMapEntry, Message: the map's parts.
// Map: the typed entry makers (Map::Command, Map::CommandRange, Map::Paint, ...).
// Reflected: the id under which a control's map sees a message its parent got about it.
#pragma once

#include <windows.h>
// shellapi.h (HDROP) needs the types of windows.h: the line keeps it below.
#include <shellapi.h>

#include <cstddef>
#include <type_traits>

#include "CDC.h"

class CCmdTarget;

// A parent hands some messages about a control to the control's own map first
// (see CWnd::OnChildNotify); there they arrive under these ids.
constexpr UINT kReflectBase = 0xBC00;
constexpr UINT Reflected(UINT message) { return kReflectBase + message; }
// Every WM_CTLCOLORxxx arrives under this one id (the 16-bit WM_CTLCOLOR's number),
// with wParam the device context and lParam the kind (CTLCOLOR_EDIT, CTLCOLOR_STATIC, ...).
constexpr UINT kReflectedCtlColor = Reflected(0x0019);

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
// There are no empty maps: a class without entries of its own declares none,
// so that no message walks past one.
struct MessageMap {
  template <std::size_t N>
  constexpr MessageMap(const MessageMap* baseMap, const MessageMapEntry (&list)[N])
      : base(baseMap), entries(list), count(N) {}

  const MessageMap* base;
  const MessageMapEntry* entries;
  std::size_t count;
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // The map of the most derived class with handlers. Each such class
  // overrides it and chains its map to its base class's ThisMessageMap().
  virtual const MessageMap* GetMessageMap() const { return ThisMessageMap(); }
  // The end of every chain: the framework's base classes have no entries.
  static constexpr const MessageMap* ThisMessageMap() { return nullptr; }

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

// Called for WM_COMMAND with any id from firstId to lastId, both included,
// and this notification code: void OnX(). Buttons and menu items arrive with
// code 0, and so do accelerators: the window procedure takes their code 1 as 0.
template <auto Handler>
constexpr MessageMapEntry CommandRange(UINT firstId, UINT lastId, UINT code = 0) {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), void (T::*)()>,
                "a command handler is void OnX()");
  return {WM_COMMAND, code, firstId, lastId, [](CCmdTarget& target, Message&) {
            (static_cast<T&>(target).*Handler)();
            return true;
          }};
}

// The same for one id: void OnX().
template <auto Handler>
constexpr MessageMapEntry Command(UINT id, UINT code = 0) {
  return CommandRange<Handler>(id, id, code);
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

// WM_SETCURSOR: BOOL OnSetCursor(HWND window, UINT hitTest, UINT mouseMessage);
// its result is the message's.
template <auto Handler>
constexpr MessageMapEntry SetCursor() {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), BOOL (T::*)(HWND, UINT, UINT)>,
                "BOOL OnSetCursor(HWND, UINT, UINT)");
  return {WM_SETCURSOR, 0, 0, 0, [](CCmdTarget& target, Message& m) {
            m.result = (static_cast<T&>(target).*Handler)(reinterpret_cast<HWND>(m.wParam),
                                                          LOWORD(m.lParam), HIWORD(m.lParam));
            return true;
          }};
}

// WM_MOUSEMOVE: void OnMouseMove(UINT keys, POINT point), point in client coordinates.
template <auto Handler>
constexpr MessageMapEntry MouseMove() {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), void (T::*)(UINT, POINT)>,
                "void OnMouseMove(UINT, POINT)");
  return {WM_MOUSEMOVE, 0, 0, 0, [](CCmdTarget& target, Message& m) {
            // Signed: a captured mouse can be left of or above the window.
            const POINT point{static_cast<short>(LOWORD(m.lParam)),
                              static_cast<short>(HIWORD(m.lParam))};
            (static_cast<T&>(target).*Handler)(static_cast<UINT>(m.wParam), point);
            m.result = 0;
            return true;
          }};
}

// WM_DROPFILES: void OnDropFiles(HDROP drop); the handler ends the drop (DragFinish).
template <auto Handler>
constexpr MessageMapEntry DropFiles() {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), void (T::*)(HDROP)>, "void OnDropFiles(HDROP)");
  return {WM_DROPFILES, 0, 0, 0, [](CCmdTarget& target, Message& m) {
            (static_cast<T&>(target).*Handler)(reinterpret_cast<HDROP>(m.wParam));
            m.result = 0;
            return true;
          }};
}

// A control's own notification (BN_CLICKED, STN_CLICKED, ...), reflected to it
// by its parent: void OnX(). Taking it keeps it from the parent's map.
template <auto Handler>
constexpr MessageMapEntry ReflectedCommand(UINT code) {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), void (T::*)()>,
                "a reflected notification handler is void OnX()");
  return {Reflected(WM_COMMAND), code, 0, 0xFFFF, [](CCmdTarget& target, Message&) {
            (static_cast<T&>(target).*Handler)();
            return true;
          }};
}

// The colour message the parent got for this control, reflected to it:
// HBRUSH CtlColor(CDC* dc, UINT kind). The brush becomes the parent's answer;
// a null brush means not handled, and the parent's map gets the message.
template <auto Handler>
constexpr MessageMapEntry ReflectedCtlColor() {
  using T = HandlerClass<Handler>;
  static_assert(std::is_same_v<decltype(Handler), HBRUSH (T::*)(CDC*, UINT)>,
                "HBRUSH CtlColor(CDC*, UINT)");
  return {kReflectedCtlColor, 0, 0, 0, [](CCmdTarget& target, Message& m) {
            CDC dc(reinterpret_cast<HDC>(m.wParam));
            HBRUSH brush = (static_cast<T&>(target).*Handler)(&dc, static_cast<UINT>(m.lParam));
            if (brush == nullptr) return false;
            m.result = reinterpret_cast<LRESULT>(brush);
            return true;
          }};
}

}  // namespace Map
