// SProgressBar: the progress bar, 150 x 17.
#pragma once

#include "hurnet/customprogressbar.h"

class SProgressBar : public SCustomProgressBar {
 public:
  explicit SProgressBar(vcl::TComponent* owner);
  ~SProgressBar() override;
};

namespace Progressbar {
// Offers SProgressBar on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Progressbar
