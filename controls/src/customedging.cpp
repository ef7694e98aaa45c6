/*
 * Paints a horizontal fade, one vertical line per pixel column, from its own colour on the left to
 * the parent form's colour, or white when the parent is not a form, on the right.
 */
#include "hurnet/customedging.h"

#include "hurnet/utils.h"
#include "vcl/forms/Form.h"
#include "vcl/graphics/Canvas.h"

using namespace vcl;

SCustomEdging::SCustomEdging(TComponent* owner) : TGraphicControl(owner) {}

SCustomEdging::~SCustomEdging() = default;

void SCustomEdging::SetColor(TColor color) {
  color_ = color;
  Invalidate();
}

void SCustomEdging::Paint() {
  const auto* fiche = dynamic_cast<const TCustomForm*>(Parent());
  const TColor fin = ColorToRGB(fiche != nullptr ? fiche->Color() : clWhite);
  const TColor debut = ColorToRGB(color_);
  const int largeur = Width();
  if (largeur <= 0) return;
  TCanvas* c = Canvas();
  for (int x = 0; x < largeur; ++x) {
    c->Pen()->SetColor(sctrl::Fade(debut, fin, x, largeur));
    c->MoveTo(x, 0);
    c->LineTo(x, Height());
  }
}
