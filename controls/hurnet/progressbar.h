// SProgressBar: the progress bar, 150 x 17.
#pragma once

#include "hurnet/customprogressbar.h"

class SProgressBar : public SCustomProgressBar {
 public:
  explicit SProgressBar(vcl::TComponent* owner);
  ~SProgressBar() override;
};
