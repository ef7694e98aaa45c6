/*
 * Gives the progress bar its default size, 150 by 17, keeping its position, and registers
 * SProgressBar with the palette.
 */
#include "hurnet/progressbar.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SProgressBar::SProgressBar(TComponent* owner) : SCustomProgressBar(owner) { SetBounds(Left(), Top(), 150, 17); }

SProgressBar::~SProgressBar() = default;

namespace Progressbar {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SProgressBar>(L"SProgressBar")}); }
}  // namespace Progressbar
