/*
 * Sets the popup list box's default selection, border, background and focus colours, its line
 * height and its scroll-bar colours and speed; unlike most controls here it is not registered with
 * the palette.
 */
#include "hurnet/popuplistbox.h"

using namespace vcl;

SPopupListBox::SPopupListBox(TComponent* owner) : SCustomPopupListBox(owner) {
  SetBottomSelColor(15658734);
  SetTopSelColor(16777215);
  SetBorderSelColor(12632256);
  SetBorderColor(12164479);
  SetBgColor(16777215);
  SetFocusColor(16777215);
  SetLineHeight(15);
  SetSBArrowColor(0);
  SetSBTopColor(16774378);
  SetSBBottomColor(16766378);
  SetSBClickColor(65535);
  SetSBSurvolColor(33023);
  SetSBBorderColor(0);
  SetSBPathColor(16314865);
  SetSBSpeed(100);
}

SPopupListBox::~SPopupListBox() = default;
