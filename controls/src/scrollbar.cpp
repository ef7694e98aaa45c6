/*
 * Gives the scroll bar its fade, track, border and hover colours at construction, and registers
 * SScrollBar with the palette under the shared page.
 */
#include "hurnet/scrollbar.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SScrollBar::SScrollBar(TComponent* owner) : SCustomScrollBar(owner) {
  SetTopColor(16774378);
  SetBottomColor(16766378);
  SetPathColor(16314865);
  SetBorderColor(12164479);
  SetSurvolColor(33023);
}

SScrollBar::~SScrollBar() = default;

namespace Scrollbar {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SScrollBar>(L"SScrollBar")}); }
}  // namespace Scrollbar
