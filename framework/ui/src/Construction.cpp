#include "Construction.h"

#include "hurnet/button.h"
#include "hurnet/panel.h"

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
  if (hauteur > 0) p->SetHeight(hauteur);
  p->SetParent(parent);
  return p;
}

}  // namespace zyl::ihm::construction
