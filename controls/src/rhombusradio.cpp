#include "hurnet/rhombusradio.h"

using namespace vcl;

SRhombusRadio::SRhombusRadio(TComponent* owner) : SCustomRhombusRadio(owner) {
  SetCrossBorderColor(12164479);
  SetCrossColor(32768);
}

SRhombusRadio::~SRhombusRadio() = default;
