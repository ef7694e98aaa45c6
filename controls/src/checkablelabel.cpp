/*
 * Gives SCustomCheckableLabel a concrete class that starts without autosizing, and registers it
 * for the design palette.
 */
#include "hurnet/checkablelabel.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

// The qualified call reaches TControl's own SetAutoSize and skips any override in between.
SCheckableLabel::SCheckableLabel(TComponent* owner) : SCustomCheckableLabel(owner) { TControl::SetAutoSize(false); }

SCheckableLabel::~SCheckableLabel() = default;

namespace Checkablelabel {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SCheckableLabel>(L"SCheckableLabel")}); }
}  // namespace Checkablelabel
