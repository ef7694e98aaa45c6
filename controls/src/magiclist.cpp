/*
 * Sets the magic list's default border and scroll-bar colours, line height, background, tab stop
 * and multi-selection at construction, and registers SMagicList with the palette.
 */
#include "hurnet/magiclist.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SMagicList::SMagicList(TComponent* owner) : SCustomMagicList(owner) {
  SetBorderColor(12164479);
  SetSBArrowColor(0);
  SetSBTopColor(16774378);
  SetSBBottomColor(16766378);
  SetSBClickColor(65535);
  SetSBSurvolColor(33023);
  SetSBBorderColor(12164479);
  SetSBPathColor(16314865);
  SetLineHeightDropDowned(60);
  SetHeaderHeight(0);
  SetTabStop(true);
  SetBgColor(16777215);
  // Keeps the current position and sets only the default size, 250 by 100.
  SetBounds(Left(), Top(), 250, 100);
  SetMultiSelect(true);
}

SMagicList::~SMagicList() = default;

namespace Magiclist {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SMagicList>(L"SMagicList")}); }
}  // namespace Magiclist
