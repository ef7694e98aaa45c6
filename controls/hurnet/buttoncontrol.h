// SButtonControl: the windowed base of everything that reacts like a
// button (push buttons, check boxes, radio buttons, the windowed clickable
// label): the hand cursor, the space bar and an optional automatic width.
//
// Space bar: pressing it on the focused control sets the pressed state and
// calls VK_SPACE_Down(); releasing it clears the state, calls VK_SPACE_Up()
// and raises OnClick once (the layer's key events, OnKeyDown / OnKeyUp,
// come first). A mouse click is the layer's: OnClick on a left release
// over the control. A change of text repaints and, with Autosize, runs
// AutoBound().
#pragma once

#include "hurnet/smartcontrol.h"

class SButtonControl : public SSmartControl {
 public:
  explicit SButtonControl(vcl::TComponent* owner);
  ~SButtonControl() override;

  // The control's own automatic width (not the layer's AutoSize).
  bool Autosize() const { return autosize_; }
  // When the value differs: store; when true, AutoBound().
  void SetAutosize(bool value);

 protected:
  virtual void VK_SPACE_Up() = 0;
  virtual void VK_SPACE_Down() = 0;
  virtual void AutoBound() = 0;

  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
  void KeyUp(vcl::WORD& key, vcl::TShiftState shift) override;
  void TextChanged(vcl::TMessage& message) override;

 private:
  bool autosize_ = false;
};
