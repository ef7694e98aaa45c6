/*
 * Sets the rhombus radio's cross and cross-border colours at construction and registers
 * SRhombusRadio with the palette under the shared page name.
 */
#include "hurnet/rhombusradio.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SRhombusRadio::SRhombusRadio(TComponent* owner) : SCustomRhombusRadio(owner) {
  SetCrossBorderColor(12164479);
  SetCrossColor(32768);
}

SRhombusRadio::~SRhombusRadio() = default;

namespace Rhombusradio {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SRhombusRadio>(L"SRhombusRadio")}); }
}  // namespace Rhombusradio
