#include "hurnet/hbox.h"

using namespace vcl;

SHBox::SHBox(TComponent* owner) : SCustomHBox(owner) { SetBounds(Left(), Top(), 150, 100); }

SHBox::~SHBox() = default;
