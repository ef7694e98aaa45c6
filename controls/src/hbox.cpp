/*
 * Gives the horizontal box a 150 by 100 default size and registers it.
 */
#include "hurnet/hbox.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SHBox::SHBox(TComponent* owner) : SCustomHBox(owner) { SetBounds(Left(), Top(), 150, 100); }

SHBox::~SHBox() = default;

namespace Hbox {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SHBox>(L"SHBox")}); }
}  // namespace Hbox
