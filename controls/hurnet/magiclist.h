// SMagicList: the owner-drawn list as forms place it, 250 x 100 on white,
// multi-selection, dropped-down rows of 60 pixels, no header.
#pragma once

#include "hurnet/custommagiclist.h"

class SMagicList : public SCustomMagicList {
 public:
  explicit SMagicList(vcl::TComponent* owner);
  ~SMagicList() override;
};

namespace Magiclist {
// Offers SMagicList on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Magiclist
