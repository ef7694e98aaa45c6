// SClickableLabel: the focusable link label, 75 x 19, black size 8 text,
// margin 2, in the Tab order.
#pragma once

#include "hurnet/customclickablelabel.h"

class SClickableLabel : public SCustomClickableLabel {
 public:
  explicit SClickableLabel(vcl::TComponent* owner);
  ~SClickableLabel() override;

  // Does nothing: the label sizes itself with AutoSize.
  void AutoBound() override;
};

namespace Clickablelabel {
// Offers SClickableLabel on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Clickablelabel
