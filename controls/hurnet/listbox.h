// SListBox: the list box as forms place it, 121 x 97, rows of 15 pixels,
// pale blue selection, single selection.
#pragma once

#include "hurnet/customlistbox.h"

class SListBox : public SCustomListBox {
 public:
  explicit SListBox(vcl::TComponent* owner);
  ~SListBox() override;
};

namespace Listbox {
// Offers SListBox on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Listbox
