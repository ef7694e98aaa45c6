#include "hurnet/buttonglyph.h"

using namespace vcl;

SButtonGlyph::SButtonGlyph(TComponent* owner) : SCustomButtonGlyph(owner) { SetBounds(Left(), Top(), 20, 20); }

SButtonGlyph::~SButtonGlyph() = default;
