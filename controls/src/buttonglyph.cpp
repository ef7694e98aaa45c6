/*
 * Gives SCustomButtonGlyph a concrete class with a 20 x 20 default size and registers it for the
 * design palette.
 */
#include "hurnet/buttonglyph.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SButtonGlyph::SButtonGlyph(TComponent* owner) : SCustomButtonGlyph(owner) { SetBounds(Left(), Top(), 20, 20); }

SButtonGlyph::~SButtonGlyph() = default;

namespace Buttonglyph {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SButtonGlyph>(L"SButtonGlyph")}); }
}  // namespace Buttonglyph
