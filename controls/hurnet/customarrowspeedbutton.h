// SCustomArrowSpeedButton: a windowless square button showing an arrow in
// one of four directions (the arrows of the scroll bar, the drop-down
// button of the combo box).
//
// The click comes on the press, not on the release: any mouse button
// raises OnClick (the control's own event), after OnLeftButtonDown for the
// left one. With Speed > 0 the click then repeats every Speed milliseconds
// (with the timer as sender) until any button is released. Only the left
// button gives the pressed look (the fade turned over, the border in
// ClickColor). OnCaptureChanged is kept for the forms that set it; it is
// never raised.
#pragma once

#include <memory>

#include "hurnet/smartlightcontrol.h"

namespace vcl {
class TTimer;
}  // namespace vcl

// The direction an arrow points to.
enum SWay { wTop, wBottom, wLeft, wRight };

class SCustomArrowSpeedButton : public SSmartLightControl {
 public:
  // 17 x 17, hand cursor.
  explicit SCustomArrowSpeedButton(vcl::TComponent* owner);
  ~SCustomArrowSpeedButton() override;

  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor TopColor() const { return topColor_; }
  vcl::TColor ArrowColor() const { return arrowColor_; }
  vcl::TColor BottomColor() const { return bottomColor_; }
  vcl::TColor SurvolColor() const { return survolColor_; }
  vcl::TColor ClickColor() const { return clickColor_; }
  SWay Way() const { return way_; }
  int Speed() const { return speed_; }

  // When the value differs: store, repaint.
  void SetBorderColor(vcl::TColor color);
  void SetTopColor(vcl::TColor color);
  void SetArrowColor(vcl::TColor color);
  void SetBottomColor(vcl::TColor color);
  void SetSurvolColor(vcl::TColor color);
  void SetClickColor(vcl::TColor color);
  void SetWay(SWay way);
  // Milliseconds between repeated clicks, 0 for none. A negative value is
  // ignored; 0 stops a running repetition.
  void SetSpeed(int speed);

  vcl::TNotifyEvent OnClick;
  vcl::TNotifyEvent OnLeftButtonDown;
  vcl::TNotifyEvent OnLeftButtonUp;
  vcl::TNotifyEvent OnCaptureChanged;

 protected:
  void Paint() override;
  void PaintBackground();
  void PaintBorder();
  void PaintArrow();
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

 private:
  vcl::TColor borderColor_ = 12164479;
  vcl::TColor topColor_ = 16774378;
  vcl::TColor arrowColor_ = 0;
  vcl::TColor bottomColor_ = 16766378;
  vcl::TColor survolColor_ = 33023;
  vcl::TColor clickColor_ = 65535;
  SWay way_ = wTop;
  std::unique_ptr<vcl::TTimer> repetition_;
  int speed_ = 0;
};
