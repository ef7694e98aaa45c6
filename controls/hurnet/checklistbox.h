// SCheckListBox: the check list as forms place it, 100 x 150 (snapped to
// 132: six rows of 21), focusable, with a blue-grey border and a pale
// yellow background while focused.
#pragma once

#include "hurnet/customchecklistbox.h"

class SCheckListBox : public SCustomCheckListBox {
 public:
  explicit SCheckListBox(vcl::TComponent* owner);
  ~SCheckListBox() override;
};

namespace Checklistbox {
// Offers SCheckListBox on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Checklistbox
