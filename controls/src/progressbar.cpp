#include "hurnet/progressbar.h"

using namespace vcl;

SProgressBar::SProgressBar(TComponent* owner) : SCustomProgressBar(owner) { SetBounds(Left(), Top(), 150, 17); }

SProgressBar::~SProgressBar() = default;
