/*
 * The popup calendar's constructor and destructor add nothing to its base.
 */
#include "hurnet/popupcalendar.h"

using namespace vcl;

SPopupCalendar::SPopupCalendar(TComponent* owner) : SCustomPopupCalendar(owner) {}

SPopupCalendar::~SPopupCalendar() = default;
