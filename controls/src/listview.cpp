/*
 * Sets the list view's default selection, border, background and focus colours, its item spacing
 * and its scroll-bar colours and speed at construction, then registers SListView so the palette
 * can create it by name.
 */
#include "hurnet/listview.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SListView::SListView(TComponent* owner) : SCustomListView(owner) {
  SetBottomSelColor(16768959);
  SetTopSelColor(16773862);
  SetBorderSelColor(12164479);
  SetBorderColor(12164479);
  SetBgColor(16777215);
  SetFocusColor(14024703);
  SetVertSpace(3);
  SetHorzSpace(7);
  SetSBArrowColor(0);
  SetSBTopColor(16774378);
  SetSBBottomColor(16766378);
  SetSBClickColor(65535);
  SetSBSurvolColor(33023);
  SetSBBorderColor(12164479);
  SetSBPathColor(16314865);
  SetSBSpeed(100);
}

SListView::~SListView() = default;

namespace Listview {
// Puts SListView on the palette page named by this string, under the class name given.
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SListView>(L"SListView")}); }
}  // namespace Listview
