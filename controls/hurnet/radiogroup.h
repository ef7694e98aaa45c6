// SRadioGroup: the radio group, black size 8 caption, one column.
#pragma once

#include "hurnet/customradiogroup.h"

class SRadioGroup : public SCustomRadioGroup {
 public:
  explicit SRadioGroup(vcl::TComponent* owner);
  ~SRadioGroup() override;
};

namespace Radiogroup {
// Offers SRadioGroup on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Radiogroup
