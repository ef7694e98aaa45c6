#include "hurnet/scrollbar.h"

using namespace vcl;

SScrollBar::SScrollBar(TComponent* owner) : SCustomScrollBar(owner) {
  SetTopColor(16774378);
  SetBottomColor(16766378);
  SetPathColor(16314865);
  SetBorderColor(12164479);
  SetSurvolColor(33023);
}

SScrollBar::~SScrollBar() = default;
