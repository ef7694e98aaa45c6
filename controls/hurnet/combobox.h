// SComboBox: the combo box as forms place it, 150 x 21, completing typed
// text and copying the walked items into the field, its list at least 200
// pixels wide.
#pragma once

#include "hurnet/customcombobox.h"

class SComboBox : public SCustomComboBox {
 public:
  explicit SComboBox(vcl::TComponent* owner);
  ~SComboBox() override;
};

namespace Combobox {
// Offers SComboBox on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Combobox
