/*
 * Gives SCustomCalendar its stock size of 178 x 200, its border and its background, and registers
 * SCalendar for the design palette.
 */
#include "hurnet/calendar.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SCalendar::SCalendar(TComponent* owner) : SCustomCalendar(owner) {
  SetBounds(Left(), Top(), 178, 200);
  SetBorderColor(12571089);
  SetBgColor(16777215);
}

SCalendar::~SCalendar() = default;

namespace Calendar {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SCalendar>(L"SCalendar")}); }
}  // namespace Calendar
