// SCalendar: the calendar as forms place it, 178 x 200 on white in a pale
// grey-green frame.
#pragma once

#include "hurnet/customcalendar.h"

class SCalendar : public SCustomCalendar {
 public:
  explicit SCalendar(vcl::TComponent* owner);
  ~SCalendar() override;
};

namespace Calendar {
// Offers SCalendar on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Calendar
