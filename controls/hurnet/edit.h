// SEdit: the edit as forms place it, 121 x 21, blue-grey border on white,
// pale yellow when focused, navy selection, 65535 characters at most.
#pragma once

#include "hurnet/customedit.h"

class SEdit : public SCustomEdit {
 public:
  explicit SEdit(vcl::TComponent* owner);
  ~SEdit() override;
};

namespace Edit {
// Offers SEdit on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Edit
