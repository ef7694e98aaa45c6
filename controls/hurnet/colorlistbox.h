// SColorListBox: the colour list as forms place it, 121 x 97.
#pragma once

#include "hurnet/customcolorlistbox.h"

class SColorListBox : public SCustomColorListBox {
 public:
  explicit SColorListBox(vcl::TComponent* owner);
  ~SColorListBox() override;
};

namespace Colorlistbox {
// Offers SColorListBox on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Colorlistbox
