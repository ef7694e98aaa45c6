// SScrollBar: the scroll bar with pale blue thumb, grey-white path and an
// orange hover border.
#pragma once

#include "hurnet/customscrollbar.h"

class SScrollBar : public SCustomScrollBar {
 public:
  explicit SScrollBar(vcl::TComponent* owner);
  ~SScrollBar() override;
};

namespace Scrollbar {
// Offers SScrollBar on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Scrollbar
