#include "hurnet/roundbutton.h"

using namespace vcl;

SRoundButton::SRoundButton(TComponent* owner) : SCustomRoundButton(owner) {
  SetTopColor(16777215);
  SetBottomColor(12632256);
  SetTabStop(true);
}

SRoundButton::~SRoundButton() = default;
