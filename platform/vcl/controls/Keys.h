// Keys and mouse buttons: the Windows virtual-key codes that key handlers
// receive, and the shift state that comes with keys and mouse events.
#pragma once

#include <string>

#include "vcl/controls/Messages.h"
#include "vcl/system/System.h"
#include "zylwin/types.h"

namespace zylwin {

inline constexpr WORD VK_LBUTTON = 0x01;
inline constexpr WORD VK_RBUTTON = 0x02;
inline constexpr WORD VK_CANCEL = 0x03;
inline constexpr WORD VK_MBUTTON = 0x04;
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_CLEAR = 0x0C;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_SHIFT = 0x10;
inline constexpr WORD VK_CONTROL = 0x11;
inline constexpr WORD VK_MENU = 0x12;
inline constexpr WORD VK_PAUSE = 0x13;
inline constexpr WORD VK_CAPITAL = 0x14;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_SPACE = 0x20;
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_SNAPSHOT = 0x2C;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own codes.
inline constexpr WORD VK_LWIN = 0x5B;
inline constexpr WORD VK_RWIN = 0x5C;
inline constexpr WORD VK_APPS = 0x5D;
inline constexpr WORD VK_NUMPAD0 = 0x60;
inline constexpr WORD VK_MULTIPLY = 0x6A;
inline constexpr WORD VK_ADD = 0x6B;
inline constexpr WORD VK_SUBTRACT = 0x6D;
inline constexpr WORD VK_DECIMAL = 0x6E;
inline constexpr WORD VK_DIVIDE = 0x6F;
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F12 = 0x7B;
inline constexpr WORD VK_NUMLOCK = 0x90;
inline constexpr WORD VK_SCROLL = 0x91;
inline constexpr WORD VK_OEM_1 = 0xBA;       // ';'
inline constexpr WORD VK_OEM_PLUS = 0xBB;    // '=' and '+'
inline constexpr WORD VK_OEM_COMMA = 0xBC;
inline constexpr WORD VK_OEM_MINUS = 0xBD;
inline constexpr WORD VK_OEM_PERIOD = 0xBE;
inline constexpr WORD VK_OEM_2 = 0xBF;       // '/'
inline constexpr WORD VK_OEM_3 = 0xC0;       // '`'
inline constexpr WORD VK_OEM_4 = 0xDB;       // '['
inline constexpr WORD VK_OEM_5 = 0xDC;       // '\'
inline constexpr WORD VK_OEM_6 = 0xDD;       // ']'
inline constexpr WORD VK_OEM_7 = 0xDE;       // quote

}  // namespace zylwin

namespace vcl {

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = Set<TShiftStateFlag>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The key-data bits of a key message's LParam that carry the shift state
// (the layer's own encoding, read back by KeyDataToShiftState).
LPARAM ShiftStateToKeyData(TShiftState shift);
TShiftState KeyDataToShiftState(LPARAM keyData);

namespace detail {

// The virtual-key code of a Qt key (Qt::Key value); `keypad` for keys of
// the numeric keypad. 0 for keys without a Windows code.
WORD CodeVirtuel(int cleQt, bool pave);

// The character a key event types, as Windows' WM_CHAR gives it: the
// event's text for printable keys, 8 for Backspace, 9 for Tab, 13 for
// Enter, 27 for Escape, 1..26 for Ctrl+A..Ctrl+Z; 0 when the key types
// nothing (arrows, Delete, Alt combinations...).
wchar_t CaractereTape(int cleQt, const std::wstring& texte, bool ctrl, bool alt);

}  // namespace detail

}  // namespace vcl

namespace System {
namespace Classes {
using TShiftState = vcl::TShiftState;
}  // namespace Classes
}  // namespace System
