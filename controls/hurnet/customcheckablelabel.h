// SCustomCheckableLabel: a windowless label that can show a check square
// and be selected exclusively among its siblings, like the rows of a short
// list.
//
// A click sends the focus to the parent window, inverts Checked when the
// label is Checkable, selects it (which deselects the other checkable
// labels of the same parent) and then raises OnClick. A selected label
// shows a pale blue fade in a border; the pointer over it shows a border
// in SurvolColor. Double clicks are plain clicks.
//
// With the layer's AutoSize the label is the text's width + 19 (+ 3 when
// not Checkable) and its height + 3, measured with the label's font.
#pragma once

#include "hurnet/smartlightcontrol.h"

class SCustomCheckableLabel : public SSmartLightControl {
 public:
  explicit SCustomCheckableLabel(vcl::TComponent* owner);
  ~SCustomCheckableLabel() override;

  bool Checkable() const { return checkable_; }
  bool Selected() const { return selected_; }
  bool Checked() const { return checked_; }
  vcl::TColor SelTopColor() const { return selTopColor_; }
  vcl::TColor SelBottomColor() const { return selBottomColor_; }
  vcl::TColor SelBorderColor() const { return selBorderColor_; }
  vcl::TColor SurvolColor() const { return survolColor_; }
  vcl::TColor CrossColor() const { return crossColor_; }
  int CrossSize() const { return crossSize_; }

  // Only while Checkable, and when the value differs: store, repaint.
  void SetChecked(bool value);
  // When true, the other selected checkable labels of the parent are
  // deselected.
  void SetSelected(bool value);
  // When the value differs: a label that stops being checkable loses its
  // check; with the layer's AutoSize the size follows; repaint.
  void SetCheckable(bool value);
  // When the value differs: store, repaint.
  void SetSelTopColor(vcl::TColor color);
  void SetSelBottomColor(vcl::TColor color);
  void SetSelBorderColor(vcl::TColor color);
  void SetSurvolColor(vcl::TColor color);
  void SetCrossColor(vcl::TColor color);
  void SetCrossSize(int size);

  void Click() override;

 protected:
  void Paint() override;
  void AdjustSize() override;

 private:
  void appliquePolice();

  bool checkable_ = false;
  bool selected_ = false;
  bool checked_ = false;
  vcl::TColor selTopColor_ = 16773862;
  vcl::TColor selBottomColor_ = 16768959;
  vcl::TColor selBorderColor_ = 12164479;
  vcl::TColor survolColor_ = 9094655;
  vcl::TColor crossColor_ = 32768;
  int crossSize_ = 11;
};
