// SPanel: the container of every form: 150 x 100, white, the white to sky
// blue fade, "Tahoma" 10.
#pragma once

#include "hurnet/custompanel.h"

class SPanel : public SCustomPanel {
 public:
  explicit SPanel(vcl::TComponent* owner);
  ~SPanel() override;
};

namespace Panel {
// Offers SPanel on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Panel
