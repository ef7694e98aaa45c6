/*
 * Gives the year selector its default size, 150 by 17, keeping its position, and a white
 * background, and registers SYearSelector with the palette.
 */
#include "hurnet/yearselector.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SYearSelector::SYearSelector(TComponent* owner) : SCustomYearSelector(owner) {
  SetBounds(Left(), Top(), 150, 17);
  SetBgColor(16777215);
}

SYearSelector::~SYearSelector() = default;

namespace Yearselector {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SYearSelector>(L"SYearSelector")}); }
}  // namespace Yearselector
