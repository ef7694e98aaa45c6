/*
 * Gives the date picker its default size, colors, popup width and tab stop, and registers it on
 * the given palette page.
 */
#include "hurnet/datepicker.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SDatePicker::SDatePicker(TComponent* owner) : SCustomDatePicker(owner) {
  // Keeps the current Left and Top; only the size changes.
  SetBounds(Left(), Top(), 178, 21);
  SetBorderColor(12164479);
  SetBgColor(16777215);
  SetMinPopupWidth(250);
  SetTabStop(true);
  SetFocusColor(14024703);
}

SDatePicker::~SDatePicker() = default;

namespace Datepicker {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SDatePicker>(L"SDatePicker")}); }
}  // namespace Datepicker
