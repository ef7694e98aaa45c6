// SCustomGroupBox: a captioned frame with rounded corners that can offer a
// link with which the user rolls it up (hides its content) and down again.
//
// The caption is written at (Round, 0); the frame, Round x Round corners,
// runs round the box below the caption (its top is the caption's height
// + 3 down when there is a caption and a parent) and below the roll-up
// link while it is shown. Aligned children are laid out inside the frame,
// clear of its lines. The box shows no hover.
// A change of font is handed down as in SSmartControl, then put on the
// canvas font, which the caption keeps.
//
// Roll-up: with Enroulable, a link "Enrouler" (an SLightClickableLabel
// named "Enrouleur", in the layer's default face, which the box owns and
// frees) sits in the top right corner. Clicking it hides the other
// children (in index order), shows "Dérouler" and raises OnResize; clicking
// again shows them (from the last to the first), shows "Enrouler" and
// raises OnResize. The box does not change its own height:
// with the layer's AutoSize it shrinks to the link and grows back.
#pragma once

#include "hurnet/smartcontrol.h"

class SLightClickableLabel;

class SCustomGroupBox : public SSmartControl {
 public:
  explicit SCustomGroupBox(vcl::TComponent* owner);
  ~SCustomGroupBox() override;

  int Round() const { return round_; }
  vcl::TColor BorderColor() const { return borderColor_; }
  bool Enroulable() const { return enroulable_; }
  // Whether the content is rolled up.
  bool Enroulee() const { return enroule_; }
  // The frame, in the box's coordinates (Right and Bottom inclusive).
  vcl::TRect BorderRect() const { return bordure_; }
  // The roll-up link, while Enroulable is set.
  SLightClickableLabel* Enrouleur() const { return lien_; }

  // Store, repaint.
  virtual void SetRound(int round);
  virtual void SetBorderColor(vcl::TColor color);
  // Computes the frame, then repaints.
  virtual void UpdateBorderRect();
  // When the value differs: store, then create or free the link.
  void SetEnroulable(bool value);

  void SetBounds(int left, int top, int width, int height) override;

  // Places the link in the top right corner.
  void MoveEnrouleur();
  void GereEnrouleur();
  void ClicEnrouleur(vcl::TObject* sender);
  void Enroule();
  void Deroule();
  void HideControls();
  void ShowControls();

 protected:
  // Inside the frame.
  void AdjustClientRect(vcl::TRect& rect) override;
  void Paint() override;
  void MouseLeave(vcl::TMessage& message) override;
  void MouseEnter(vcl::TMessage& message) override;
  void TextChanged(vcl::TMessage& message) override;
  void FontChanged() override;

 private:
  bool enroule_ = false;
  int round_ = 10;
  vcl::TColor borderColor_ = 0;
  vcl::TRect bordure_;
  bool enroulable_ = false;
  SLightClickableLabel* lien_ = nullptr;
};
