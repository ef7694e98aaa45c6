/*
 * Adds autosizing and space-bar pressing to SSmartControl, for buttons. The press is only drawn
 * through the VK_SPACE_Down and VK_SPACE_Up hooks.
 */
#include "hurnet/buttoncontrol.h"

using namespace vcl;

SButtonControl::SButtonControl(TComponent* owner) : SSmartControl(owner) { SetCursor(crHandPoint); }

SButtonControl::~SButtonControl() = default;

void SButtonControl::SetAutosize(bool value) {
  // Turning autosize off leaves the current size as it is.
  if (value == autosize_) return;
  autosize_ = value;
  if (value) AutoBound();
}

void SButtonControl::KeyDown(WORD& key, TShiftState shift) {
  SSmartControl::KeyDown(key, shift);
  // Only the space bar presses the button; other keys get just the base handling.
  if (key != zylwin::VK_SPACE) return;
  // Set before the hook runs, so the hook already paints the pressed look.
  enfonce_ = true;
  VK_SPACE_Down();
}

void SButtonControl::KeyUp(WORD& key, TShiftState shift) {
  SSmartControl::KeyUp(key, shift);
  if (key != zylwin::VK_SPACE) return;
  enfonce_ = false;
  VK_SPACE_Up();
  // Releasing the space bar counts as a click.
  OnClick(this);
}

void SButtonControl::TextChanged(TMessage& message) {
  SSmartControl::TextChanged(message);
  // A new caption refits the width when autosize is on.
  if (autosize_) AutoBound();
}
