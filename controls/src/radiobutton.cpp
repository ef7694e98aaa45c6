#include "hurnet/radiobutton.h"

using namespace vcl;

SRadioButton::SRadioButton(TComponent* owner) : SCustomRadioButton(owner) {
  SetCrossBorderColor(12164479);
  SetCrossColor(32768);
  SetTabStop(false);
}

SRadioButton::~SRadioButton() = default;
