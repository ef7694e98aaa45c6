// TCustomControl: a windowed control that paints itself: Paint draws on
// Canvas, the control's back buffer, whenever the control is repainted;
// drawing on Canvas outside Paint shows at once.
#pragma once

#include "vcl/controls/WinControl.h"

namespace vcl {

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;

  TCanvas* Canvas() { return ControlCanvas(); }

 protected:
  virtual void Paint();
  void PaintWindow() override;
};

}  // namespace vcl

namespace Vcl {
namespace Controls {
using TCustomControl = vcl::TCustomControl;
}  // namespace Controls
}  // namespace Vcl
