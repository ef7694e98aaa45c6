// SCustomPopupListBox: the drop-down list of the combo box, a list box in
// a popup tool window that never takes the activation nor the focus (the
// focus stays where it was while the user clicks in it). Created hidden
// and without tab stop; its height stays within MinHeight..MaxHeight.
//
// Owned by a combo box, it closes that combo box's list when it loses the
// mouse capture (a click outside it) or is clicked on its frame, and a
// click on an item puts the item's text in the combo box, closes the list
// and gives the combo box the focus.
#pragma once

#include "hurnet/customlistbox.h"

class SCustomPopupListBox : public SCustomListBox {
 public:
  explicit SCustomPopupListBox(vcl::TComponent* owner);
  ~SCustomPopupListBox() override;

  int MaxHeight() const { return maxHeight_; }
  int MinHeight() const { return minHeight_; }
  // Ignored below 1 or unchanged; a taller control shrinks to it.
  virtual void SetMaxHeight(int value);
  // When changed; a shorter control grows to it.
  virtual void SetMinHeight(int value);

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(vcl::TWinControl* parent) override;
  void WndProc(vcl::TMessage& message) override;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

 private:
  int maxHeight_ = 200;
  int minHeight_ = 100;
};
