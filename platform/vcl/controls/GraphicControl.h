// TGraphicControl: a control without a window. Its parent paints it into
// its own surface (after the parent's own painting, in z-order, clipped to
// the control's bounds) and hit-tests it for the mouse; it never takes the
// focus, and while a button is held the parent keeps the mouse for it.
//
// Canvas draws on the parent's buffer in the control's coordinates,
// clipped to the control; it has no surface while the control has no
// parent.
#pragma once

#include <memory>

#include "vcl/controls/Control.h"

namespace vcl {

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;

  TCanvas* Canvas();

 protected:
  virtual void Paint();
  TCanvas* PaintCanvas() override { return Canvas(); }

 private:
  friend struct detail::ControleInterne;
  void appliqueBornes(bool deplace, bool redimensionne) override;
  void prepareCanevas();

  std::unique_ptr<TCanvas> canevas_;
};

}  // namespace vcl

namespace Vcl {
namespace Controls {
using TGraphicControl = vcl::TGraphicControl;
}  // namespace Controls
}  // namespace Vcl
