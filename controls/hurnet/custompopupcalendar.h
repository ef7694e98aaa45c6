// SCustomPopupCalendar: the calendar in a borderless tool window that
// floats above the form and never takes the activation (a click in it
// leaves the form active and the focus where it was). Created hidden,
// white, without tab stop. A press in the day grid raises OnDayClick
// (Sender = the popup calendar) after the date has changed.
#pragma once

#include "hurnet/customcalendar.h"

class SCustomPopupCalendar : public SCustomCalendar {
 public:
  explicit SCustomPopupCalendar(vcl::TComponent* owner);
  ~SCustomPopupCalendar() override;

  // Raises OnDayClick.
  void DaySelectorClicked(vcl::TObject* sender);

  void WndProc(vcl::TMessage& message) override;
  void SetParent(vcl::TWinControl* parent) override;

  vcl::TNotifyEvent OnDayClick;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
};
