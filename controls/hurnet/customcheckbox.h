// SCustomCheckBox: a caption after a small square that shows a filled inner
// square when checked.
//
// Any mouse button toggles the box on its press (OnChange after each
// change); the left button also takes the focus and gives the pressed look,
// and the layer raises OnClick on its release. The space bar toggles it on
// its release, before OnClick. Checking draws the mark at once; unchecking
// repaints.
//
// Looks, with y0 = (Height - CrossSize) / 2: the square's border over
// (3, y0)-(CrossSize + 3, y0 + CrossSize), the mark's border over
// (5, y0 + 2)-(CrossSize + 1, y0 + CrossSize - 2) and its fill from
// (6, y0 + 3) to (CrossSize + 1, y0 + CrossSize - 2) excluded; greys when
// disabled. The caption starts at CrossSize + 8. A border round the whole
// control shows the pressed, hovered or focused state (ClickColor,
// SurvolColor, FocusColor). With Autosize the width becomes CrossSize +
// text width + 13.
#pragma once

#include "hurnet/buttoncontrol.h"

class SCustomCheckBox : public SButtonControl {
 public:
  explicit SCustomCheckBox(vcl::TComponent* owner);
  ~SCustomCheckBox() override;

  int CrossSize() const { return crossSize_; }
  vcl::TColor CrossColor() const { return crossColor_; }
  vcl::TColor CrossBorderColor() const { return crossBorderColor_; }
  bool Checked() const { return checked_; }

  // Store, repaint.
  void SetCrossSize(int size);
  void SetCrossColor(vcl::TColor color);
  void SetCrossBorderColor(vcl::TColor color);
  // Nothing when unchanged; otherwise store, draw the mark at once (or
  // repaint when unchecked), then OnChange.
  virtual void SetChecked(bool value);

  vcl::TNotifyEvent OnChange;

 protected:
  virtual void PaintCross();
  void PaintBorder();
  void PaintText();

  void Paint() override;
  void VK_SPACE_Up() override;
  void VK_SPACE_Down() override;
  void AutoBound() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void KeyUp(vcl::WORD& key, vcl::TShiftState shift) override;

  // The top of the square.
  int y0() const { return (Height() - crossSize_) / 2; }

  // Written straight by the diamond radio button.
  int crossSize_ = 11;

 private:
  vcl::TColor crossColor_ = 0;
  vcl::TColor crossBorderColor_ = 0;
  bool checked_ = false;
};
