/*
 * PaintWindow, the windowed repaint hook, only forwards to Paint, which draws nothing unless
 * overridden.
 */
#include "vcl/controls/CustomControl.h"

namespace vcl {

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow() { Paint(); }

}  // namespace vcl
