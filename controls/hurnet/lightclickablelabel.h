// SLightClickableLabel: the action link, 105 x 17, black size 8 text, no
// face until a form sets one.
#pragma once

#include "hurnet/customlightclickablelabel.h"

class SLightClickableLabel : public SCustomLightClickableLabel {
 public:
  explicit SLightClickableLabel(vcl::TComponent* owner);
  ~SLightClickableLabel() override;
};

namespace Lightclickablelabel {
// Offers SLightClickableLabel on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Lightclickablelabel
