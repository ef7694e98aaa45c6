/*
 * Sets the day selector's default size, cell dimensions, tab stop, and every grid, header, today
 * and selection color, then registers the class on the palette page.
 */
#include "hurnet/dayselector.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SDaySelector::SDaySelector(TComponent* owner) : SCustomDaySelector(owner) {
  // Keeps the current position and sets a 180 by 180 size before the cell sizes are applied.
  SetBounds(Left(), Top(), 180, 180);
  SetCellWidth(24);
  SetCellHeight(20);
  SetTabStop(true);
  SetInactiveCellColor(12632256);
  SetFontColor(0);
  SetGridColor(12164479);
  SetHeaderFontColor(8388608);
  SetHeaderBottomColor(16768959);
  SetHeaderTopColor(16775924);
  SetTodayColor(255);
  SetSelBottomColor(8388608);
  SetSelTopColor(12517376);
  SetBgColor(16777215);
}

SDaySelector::~SDaySelector() = default;

namespace Dayselector {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SDaySelector>(L"SDaySelector")}); }
}  // namespace Dayselector
