// SGroupBox: the captioned frame, 150 x 250, blue-grey.
#pragma once

#include "hurnet/customgroupbox.h"

class SGroupBox : public SCustomGroupBox {
 public:
  explicit SGroupBox(vcl::TComponent* owner);
  ~SGroupBox() override;
};

namespace Groupbox {
// Offers SGroupBox on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Groupbox
