// SCustomPanel: the windowed container of every form: a horizontal fade
// from LeftColor to RightColor, an optional centred caption, an optional
// border (with cut corners when RoundCorner, else a plain rectangle), and
// optionally the two top corners of the window itself rounded off by 12 x
// 12 ellipses (TopRoundCorner; turning it off leaves the region).
//
// Mouse: the panel raises OnMouseDown and OnMouseUp, and OnMouseMove only
// between a press on it and the release (so the forms drag their
// borderless windows by their title panel). It neither takes the focus nor
// shows a pressed or hovered look.
//
// Enabling: SetEnabled passes the value on to every direct child, so
// enabling a panel enables its children, also those disabled before.
//
// MakeRegion throws vcl::EInvalidOperation carrying the error code when the
// window refuses its region.
#pragma once

#include "hurnet/smartcontrol.h"

class SCustomPanel : public SSmartControl {
 public:
  explicit SCustomPanel(vcl::TComponent* owner);
  ~SCustomPanel() override;

  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor LeftColor() const { return leftColor_; }
  vcl::TColor RightColor() const { return rightColor_; }
  bool RoundCorner() const { return roundCorner_; }
  bool TopRoundCorner() const { return topRoundCorner_; }
  bool Border() const { return border_; }

  // When the value differs: store, repaint.
  void SetBorderColor(vcl::TColor color);
  void SetLeftColor(vcl::TColor color);
  void SetRightColor(vcl::TColor color);
  void SetRoundCorner(bool value);
  void SetBorder(bool value);
  // When the value differs: store; when true, MakeRegion(); repaint.
  void SetTopRoundCorner(bool value);

  void SetEnabled(bool value) override;
  // Sizes the panel, then MakeRegion().
  void SetBounds(int left, int top, int width, int height) override;
  // Rounds the window's top corners, only with TopRoundCorner.
  void MakeRegion();

 protected:
  void Paint() override;
  void PaintBackground();
  void PaintCaption();
  void PaintBorder();

  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  void MouseEnter(vcl::TMessage& message) override;
  void MouseLeave(vcl::TMessage& message) override;

 private:
  vcl::TColor borderColor_ = 12164479;
  vcl::TColor leftColor_ = 16777215;
  vcl::TColor rightColor_ = 15780518;
  bool sourisTenue_ = false;
  bool roundCorner_ = true;
  bool topRoundCorner_ = false;
  bool border_ = false;
};
