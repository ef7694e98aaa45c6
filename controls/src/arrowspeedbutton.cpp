/*
 * Gives SCustomArrowSpeedButton a concrete class with no added behaviour and registers it, so that
 * forms can place the arrow button from the design palette.
 */
#include "hurnet/arrowspeedbutton.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SArrowSpeedButton::SArrowSpeedButton(TComponent* owner) : SCustomArrowSpeedButton(owner) {}

SArrowSpeedButton::~SArrowSpeedButton() = default;

namespace Arrowspeedbutton {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SArrowSpeedButton>(L"SArrowSpeedButton")}); }
}  // namespace Arrowspeedbutton
