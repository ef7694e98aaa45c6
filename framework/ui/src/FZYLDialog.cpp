#include "zyl/ihm/FZYLDialog.h"

#include "hurnet/buttonglyph.h"
#include "hurnet/panel.h"
#include "vcl/graphics/Canvas.h"
#include "zyl/bd/Bdd.h"

TFZYLDialog::TFZYLDialog(vcl::TComponent* owner) : TFZYLDialog(owner, L"FZYLDialog") {}

TFZYLDialog::TFZYLDialog(vcl::TComponent* owner, std::wstring const& nom) : CadreFiche(owner, nom) {
  SetClientWidth(570);
  SetClientHeight(328);
  Font()->SetHeight(-11);
  // The blue frame is drawn on the form itself: its rows keep clear of it,
  // so that it shows whole around them.
  SetBorderWidth(1);
  creeTitre(18, vcl::clWhite);
  BnClose->SetAutoSize(false);
  BnClose->SetHeight(18);
}

TFZYLDialog::~TFZYLDialog() = default;

void TFZYLDialog::SetCaption(std::wstring const& texte) {
  Titre->SetCaption(zyl::bd::Bdd::Defaut() + L" - " + texte);
  // A form already shown keeps its window's title in step.
  if (Visible()) vcl::TForm::SetCaption(Titre->Caption());
}

void TFZYLDialog::Paint() {
  CadreFiche::Paint();
  vcl::TCanvas* c = Canvas();
  c->Pen()->SetColor(16711680);
  c->Brush()->SetStyle(vcl::bsSolid);
  c->Brush()->SetColor(Color());
  c->Rectangle(0, 0, Width(), Height());
}
