#include "hurnet/spinbutton.h"

using namespace vcl;

SSpinButton::SSpinButton(TComponent* owner) : SCustomSpinButton(owner) {
  SetBounds(Left(), Top(), 21, 21);
  SetTimerInterval(200);
  SetSurvolColor(33023);
  SetBorderColor(12164479);
  SetBottomColor(16775924);
  SetTopColor(16768959);
}

SSpinButton::~SSpinButton() = default;
