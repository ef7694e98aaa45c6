#include "hurnet/popuplistbox.h"

using namespace vcl;

SPopupListBox::SPopupListBox(TComponent* owner) : SCustomPopupListBox(owner) {
  SetBorderColor(12164479);
  SetTopSelColor(16773862);
  SetBottomSelColor(16768959);
  SetBorderSelColor(12164479);
  SetBgColor(16777215);
  SetFontSelColor(0);
  SetFocusColor(14024703);
  SetFontColor(0);
  SetFontSize(8);
  SetSBSpeed(100);
  SetSBTopColor(16774378);
  SetSBBottomColor(16766378);
  SetSBArrowColor(0);
  SetSBBorderColor(12164479);
  SetSBSurvolColor(33023);
  SetSBClickColor(65535);
  SetSBPathColor(16314865);
}

SPopupListBox::~SPopupListBox() = default;
