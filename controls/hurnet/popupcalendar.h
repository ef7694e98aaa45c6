// SPopupCalendar: the date picker's calendar; other controls create it,
// forms never place it.
#pragma once

#include "hurnet/custompopupcalendar.h"

class SPopupCalendar : public SCustomPopupCalendar {
 public:
  explicit SPopupCalendar(vcl::TComponent* owner);
  ~SPopupCalendar() override;
};
