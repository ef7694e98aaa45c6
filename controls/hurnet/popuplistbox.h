// SPopupListBox: the drop-down list with the list boxes' look.
#pragma once

#include "hurnet/custompopuplistbox.h"

class SPopupListBox : public SCustomPopupListBox {
 public:
  explicit SPopupListBox(vcl::TComponent* owner);
  ~SPopupListBox() override;
};
