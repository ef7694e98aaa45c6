/*
 * Builds in code the small controls that the framework's forms repeat: a footer button, a plain
 * white panel, and a maximise glyph button whose picture is drawn at run time. Each function
 * creates the control for the given owner, sets its look and alignment, then gives it its parent.
 */
#include "Construction.h"

#include <memory>

#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/panel.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"

namespace zyl::ihm::construction {

SButton* bouton(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                std::wstring const& libelle, vcl::TAlign align, bool arretTab) {
  auto* b = new SButton(owner);
  b->SetName(nom);
  b->SetCaption(libelle);
  b->SetParentFont(false);
  b->SetFontName(L"Tahoma");
  b->SetFontStyles({vcl::fsBold});
  b->SetCursor(vcl::crHandPoint);
  b->SetWidth(75);
  b->SetAlign(align);
  b->SetTabStop(arretTab);
  b->SetParent(parent);
  return b;
}

SPanel* panneauBlanc(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, vcl::TAlign align,
                     int hauteur) {
  auto* p = new SPanel(owner);
  p->SetName(nom);
  p->SetCaption(L"");
  p->SetLeftColor(vcl::clWhite);
  p->SetRightColor(vcl::clWhite);
  p->SetColor(vcl::clWhite);
  p->SetAlign(align);
  // A height of 0 or less keeps the panel's own height, as for a body panel aligned to fill.
  if (hauteur > 0) p->SetHeight(hauteur);
  p->SetParent(parent);
  return p;
}

SButtonGlyph* boutonMaximiser(vcl::TComponent* owner, SPanel* titre, SButtonGlyph* fermeture) {
  // A white window frame on the transparent colour.
  constexpr vcl::TColor fuchsia = 16711935;
  auto glyphe = std::make_unique<vcl::TBitmap>();
  glyphe->SetSize(12, 10);
  vcl::TCanvas* c = glyphe->Canvas();
  c->Brush()->SetColor(fuchsia);
  c->FillRect(vcl::TRect(0, 0, 12, 10));
  c->Pen()->SetColor(vcl::clWhite);
  c->Brush()->SetStyle(vcl::bsClear);
  // Outlines a frame from (1,1) to (11,9), and a second line at y 2 thickens its top edge into a
  // title bar.
  c->Rectangle(1, 1, 11, 9);
  c->MoveTo(1, 2);
  c->LineTo(11, 2);

  auto* b = new SButtonGlyph(owner);
  b->SetName(L"Maximiser");
  b->SetAlign(vcl::alRight);
  b->SetCursor(vcl::crHandPoint);
  b->SetTransparentColor(fuchsia);
  b->SetAutoSize(true);
  b->SetGlyph(glyphe.get());
  b->SetParent(titre);
  // This runs after parenting and auto-sizing, so Width() is the glyph's width and the button sits
  // flush left of the close glyph: with the close glyph at left 300 and this button 12 wide, left
  // becomes 288.
  b->SetLeft(fermeture->Left() - b->Width());
  return b;
}

}  // namespace zyl::ihm::construction
