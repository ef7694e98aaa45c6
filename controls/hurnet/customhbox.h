// SCustomHBox: an invisible container that lines its visible children up
// side by side in equal widths and takes the height of the tallest.
//
// Whenever the box lays its children out (after any move, resize, showing
// or hiding of a child, or of the box): with n visible children and the
// box's Width w, each is w / n wide, the first one also taking the
// remainder; their own Align is ignored and their margins are kept when
// AlignWithMargins is set. Hidden children take no room. The box paints
// nothing. A box aligned by its parent (alClient, alLeft…) keeps the height
// the parent gives it.
#pragma once

#include "hurnet/smartcontrol.h"

class SCustomHBox : public SSmartControl {
 public:
  explicit SCustomHBox(vcl::TComponent* owner);
  ~SCustomHBox() override;

  // Lines the visible children up.
  void AligneEnfants();

 protected:
  void AlignControls(vcl::TControl* control, vcl::TRect& rect) override;
  void RequestAlign() override;
  void Paint() override;
  bool suitLesEnfants() const override { return true; }

 private:
  // Set while the box lays its children out: taking its height makes an
  // aligned box's parent lay it out again, which must not start another pass.
  bool enAlignement_ = false;
};
