// SHBox: the row container, 150 x 100.
#pragma once

#include "hurnet/customhbox.h"

class SHBox : public SCustomHBox {
 public:
  explicit SHBox(vcl::TComponent* owner);
  ~SHBox() override;
};

namespace Hbox {
// Offers SHBox on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Hbox
