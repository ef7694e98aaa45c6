/*
 * Gives the month selector its default size, tab stop and white background at construction, and
 * registers SMonthSelector with the palette.
 */
#include "hurnet/monthselector.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SMonthSelector::SMonthSelector(TComponent* owner) : SCustomMonthSelector(owner) {
  SetBounds(Left(), Top(), 150, 17);
  SetTabStop(true);
  SetBgColor(16777215);
}

SMonthSelector::~SMonthSelector() = default;

namespace Monthselector {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SMonthSelector>(L"SMonthSelector")}); }
}  // namespace Monthselector
