/*
 * Turns the calendar into a hidden popup tool window that is not a tab stop and is not activated
 * by clicks. Clicks on its day selector are reported through OnDayClick.
 */
#include "hurnet/custompopupcalendar.h"

#include "hurnet/dayselector.h"

using namespace vcl;

SCustomPopupCalendar::SCustomPopupCalendar(TComponent* owner) : SCustomCalendar(owner) {
  SetTabStop(false);
  SetControlStyle(ControlStyle() << csNoDesignVisible << csReplicatable);
  SetVisible(false);
  SetBgColor(16777215);
  // The day selector's clicks are routed here; the destructor clears this handler again.
  getDaySelector()->OnClick = TNotifyEvent(this, &SCustomPopupCalendar::DaySelectorClicked);
}

SCustomPopupCalendar::~SCustomPopupCalendar() { getDaySelector()->OnClick = nullptr; }

void SCustomPopupCalendar::DaySelectorClicked(TObject*) { OnDayClick(this); }

void SCustomPopupCalendar::CreateParams(TCreateParams& params) {
  SCustomCalendar::CreateParams(params);
  params.Style = zylwin::WS_POPUP;
  params.ExStyle = zylwin::WS_EX_TOOLWINDOW;
  params.WindowClass.style = zylwin::CS_SAVEBITS;
}

void SCustomPopupCalendar::WndProc(TMessage& message) {
  if (message.Msg == zylwin::WM_MOUSEACTIVATE) {
    // Clicks are handled without activating the popup, so the active window stays the same.
    message.Result = zylwin::MA_NOACTIVATE;
    return;
  }
  SCustomCalendar::WndProc(message);
}

void SCustomPopupCalendar::SetParent(TWinControl* parent) {
  SCustomCalendar::SetParent(parent);
  FontChanged();
}
