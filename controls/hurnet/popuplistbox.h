// SPopupListBox: the drop-down list as the combo box opens it: white,
// the selected row in a white-to-grey fade with a silver frame.
#pragma once

#include "hurnet/custompopuplistbox.h"

class SPopupListBox : public SCustomPopupListBox {
 public:
  explicit SPopupListBox(vcl::TComponent* owner);
  ~SPopupListBox() override;
};
