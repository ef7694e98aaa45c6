#include "hurnet/calendar.h"

using namespace vcl;

SCalendar::SCalendar(TComponent* owner) : SCustomCalendar(owner) {
  SetBounds(Left(), Top(), 178, 200);
  SetBorderColor(12571089);
  SetBgColor(16777215);
}

SCalendar::~SCalendar() = default;
