#include "hurnet/customboundlabel.h"

// A bound label as yet adds nothing to SSmartLightControl.
SCustomBoundLabel::SCustomBoundLabel(vcl::TComponent* owner) : SSmartLightControl(owner) {}

SCustomBoundLabel::~SCustomBoundLabel() = default;
