// The caret: one per thread, as on Windows. It belongs to a window, is
// created hidden, shows once ShowCaret has undone every HideCaret, blinks
// every 530 ms and is drawn (inverted) over the window's painting. The
// Windows functions that drive it are in vcl/wingui/user.h.
#pragma once

#include "vcl/controls/Messages.h"
#include "vcl/system/System.h"

class QPainter;

namespace vcl {

class TWinControl;

// What tests read of the caret.
struct CaretInfo {
  HWND Window = nullptr;  // null when there is no caret
  TRect Bounds;           // in the window's client coordinates
  bool Shown = false;     // ShowCaret balanced every HideCaret
};
CaretInfo CaretState();

namespace detail {

bool CreeCaret(TWinControl* fenetre, int largeur, int hauteur);
bool DetruitCaret();
bool AfficheCaret(TWinControl* fenetre);
bool CacheCaret(TWinControl* fenetre);
bool PlaceCaret(int x, int y);
TPoint PositionCaret();
// Draws the caret over a window's painting when it is the caret's and the
// caret is in its visible phase.
void DessineCaret(const TWinControl* fenetre, QPainter& peintre);
// The window is being freed: its caret goes with it.
void OublieCaret(const TWinControl* fenetre);

}  // namespace detail

}  // namespace vcl
