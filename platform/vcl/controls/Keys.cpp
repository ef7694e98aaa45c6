/*
 * Translates between the layer's shift state and the key-data bits of a key message's LParam. It
 * also turns Qt key values into Windows virtual-key codes and WM_CHAR characters. The two shift
 * functions are inverses over Shift, Ctrl and Alt only. CodeVirtuel and CaractereTape both take
 * the raw Qt::Key value, so a single key event is passed to each.
 */
#include "vcl/controls/Keys.h"

#include <Qt>

namespace vcl {

namespace {
// Bits of a key message's LParam that are free on Linux (Windows keeps its
// scan code there); the layer puts the shift state in them.
constexpr LPARAM kShift = 1 << 16;
constexpr LPARAM kCtrl = 1 << 17;
constexpr LPARAM kAlt = 1 << 29;  // Windows' context code: Alt held
}  // namespace

// Only Shift, Ctrl and Alt produce bits; the mouse-button flags and ssDouble are dropped, so a
// round trip loses them.
LPARAM ShiftStateToKeyData(TShiftState shift) {
  LPARAM d = 0;
  if (shift.Contains(ssShift)) d |= kShift;
  if (shift.Contains(ssCtrl)) d |= kCtrl;
  if (shift.Contains(ssAlt)) d |= kAlt;
  return d;
}

// Only the three bits defined above are read; every other LParam bit is ignored.
TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s;
  if ((keyData & kShift) != 0) s << ssShift;
  if ((keyData & kCtrl) != 0) s << ssCtrl;
  if ((keyData & kAlt) != 0) s << ssAlt;
  return s;
}

namespace detail {

WORD CodeVirtuel(int cleQt, bool pave) {
  using namespace zylwin;
  // Qt's letter and digit key values equal their uppercase ASCII codes, which are also their
  // virtual keys, so they pass through: Key_A (65) gives 65.
  if (cleQt >= Qt::Key_A && cleQt <= Qt::Key_Z) return static_cast<WORD>(cleQt);
  if (cleQt >= Qt::Key_0 && cleQt <= Qt::Key_9) {
    // Keypad digits move to the VK_NUMPAD block: Key_7 with pave gives 0x60 + 7 = 0x67.
    return static_cast<WORD>(pave ? VK_NUMPAD0 + (cleQt - Qt::Key_0) : cleQt);
  }
  // F1..F12 are contiguous on both sides: Key_F3 gives VK_F1 + 2 = 0x72. Higher function keys fall
  // to the switch and give 0.
  if (cleQt >= Qt::Key_F1 && cleQt <= Qt::Key_F12) return static_cast<WORD>(VK_F1 + (cleQt - Qt::Key_F1));
  switch (cleQt) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Off the keypad, the asterisk maps to the code of the digit '8' key rather than to an OEM
    // code.
    case Qt::Key_Asterisk: return pave ? VK_MULTIPLY : static_cast<WORD>('8');
    case Qt::Key_Plus: return pave ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return pave ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return pave ? VK_DECIMAL : VK_OEM_PERIOD;
    // A keypad comma is reported as the keypad decimal key.
    case Qt::Key_Comma: return pave ? VK_DECIMAL : VK_OEM_COMMA;
    case Qt::Key_Slash: return pave ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    // Unlisted keys give 0. The bridge then sends no WM_KEYDOWN or WM_KEYUP for them, though
    // WM_CHAR may still go out.
    default: return 0;
  }
}

wchar_t CaractereTape(int cleQt, const std::wstring& texte, bool ctrl, bool alt) {
  // Alt is checked before the named keys, so Alt+Enter or Alt+Tab also types nothing.
  if (alt) return 0;
  switch (cleQt) {
    // These keys get fixed codes whatever text Qt attached to the event.
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    // Delete has a virtual key but types no character, even when the event text carries one.
    case Qt::Key_Delete: return 0;
    default: break;
  }
  if (ctrl) {
    // Ctrl+letter gives the control code by its place in the alphabet: Ctrl+C is 'C' - 'A' + 1 =
    // 3. Any other Ctrl combination types nothing.
    if (cleQt >= Qt::Key_A && cleQt <= Qt::Key_Z) return static_cast<wchar_t>(cleQt - Qt::Key_A + 1);
    return 0;
  }
  // Empty text, and text longer than one wchar_t (composed or surrogate input), types nothing.
  if (texte.size() != 1) return 0;
  const wchar_t c = texte[0];
  // Control characters come only from the keys above.
  if (c < 32 || c == 127) return 0;
  return c;
}

}  // namespace detail

}  // namespace vcl
