/*
 * Gives the panel its default size, border, colours and an explicit Tahoma 10 font that does not
 * follow the parent, and registers SPanel with the palette.
 */
#include "hurnet/panel.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SPanel::SPanel(TComponent* owner) : SCustomPanel(owner) {
  SetBounds(Left(), Top(), 150, 100);
  SetBorder(false);
  SetBorderColor(12164479);
  SetColor(16777215);
  SetFontColor(0);
  SetFontName(L"Tahoma");
  SetFontSize(10);
  SetParentFont(false);
  SetEnabled(true);
}

SPanel::~SPanel() = default;

namespace Panel {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SPanel>(L"SPanel")}); }
}  // namespace Panel
