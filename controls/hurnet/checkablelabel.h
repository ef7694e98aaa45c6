// SCheckableLabel: the selectable list row, not sized automatically.
#pragma once

#include "hurnet/customcheckablelabel.h"

class SCheckableLabel : public SCustomCheckableLabel {
 public:
  explicit SCheckableLabel(vcl::TComponent* owner);
  ~SCheckableLabel() override;
};

namespace Checkablelabel {
// Offers SCheckableLabel on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Checkablelabel
