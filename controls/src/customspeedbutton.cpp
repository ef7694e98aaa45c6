/*
 * Builds the speed button on the graphic control base and adds no setup of its own.
 */
#include "hurnet/customspeedbutton.h"

SCustomSpeedButton::SCustomSpeedButton(vcl::TComponent* owner) : vcl::TGraphicControl(owner) {}

SCustomSpeedButton::~SCustomSpeedButton() = default;
