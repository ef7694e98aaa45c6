#include "hurnet/checkbox.h"

using namespace vcl;

SCheckBox::SCheckBox(TComponent* owner) : SCustomCheckBox(owner) {
  SetCrossBorderColor(12164479);
  SetCrossColor(32768);
  SetBounds(Left(), Top(), 100, 21);
}

SCheckBox::~SCheckBox() = default;
