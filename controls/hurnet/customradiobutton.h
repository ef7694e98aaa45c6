// SCustomRadioButton: a check box drawn as a circle with an inner disc;
// checking one unchecks the other radio buttons of the same parent.
//
// Checking a radio button gives it the Tab stop and takes it from the other
// radio buttons of its parent, which are unchecked in index order (each
// raising OnChange), so the checked one is the only one the Tab key
// reaches. Entering a radio button that has the Tab stop checks it;
// entering one without does nothing. A click checks it (before OnClick).
// Press and space bar are the check box's: a right click or the space bar
// on a checked radio button unchecks it, while a left click unchecks it on
// the press and checks it again on the release.
#pragma once

#include "hurnet/customcheckbox.h"

class SCustomRadioButton : public SCustomCheckBox {
 public:
  explicit SCustomRadioButton(vcl::TComponent* owner);
  ~SCustomRadioButton() override;

  void SetChecked(bool value) override;
  void Click() override;

 protected:
  void PaintCross() override;
  void DoEnter() override;
};
