#include "hurnet/arrowspeedbutton.h"

using namespace vcl;

SArrowSpeedButton::SArrowSpeedButton(TComponent* owner) : SCustomArrowSpeedButton(owner) {}

SArrowSpeedButton::~SArrowSpeedButton() = default;
