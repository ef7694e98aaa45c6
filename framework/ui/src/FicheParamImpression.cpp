#include "zyl/ihm/FicheParamImpression.h"

#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/groupbox.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/etats/etat.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zylwin/except.h"

#include "Construction.h"

namespace {

SLabel* etiquetteParam(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                       std::wstring const& texte, int gauche, int haut) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetCaption(texte);
  // Clear of the value on its right, which starts at 126.
  l->SetBounds(gauche, haut, 112, 16);
  l->SetParent(parent);
  return l;
}

SSpinEdit* valeurParam(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, double valeur,
                       int gauche, int haut) {
  auto* s = new SSpinEdit(owner);
  s->SetName(nom);
  s->SetStep(1);
  s->SetMin(0);
  s->SetMax(9999);
  s->SetBounds(gauche, haut, 80, 21);
  s->SetParent(parent);
  s->SetValue(valeur);
  return s;
}

// The value of a spin edit; 0 for a text that is no number.
double valeurDe(SSpinEdit const* s) {
  try {
    return s->GetValue();
  } catch (vcl::Exception const&) {
    return 0;
  }
}

}  // namespace

TFPI::TFPI(boost::shared_ptr<zyl::etats::etat> etat) : TFicheZYL(nullptr, L"FPI"), etat_(std::move(etat)) {
  SetClientWidth(333);
  SetClientHeight(185);
  SetCaption(L"Paramètres d'impression");

  LblImprimante = etiquetteParam(this, CorpsDeFiche, L"LblImprimante", L"Imprimante :", 8, 10);
  Imprimantes = new SComboBox(this);
  Imprimantes->SetName(L"Imprimantes");
  Imprimantes->SetReadOnly(true);
  Imprimantes->SetBounds(130, 8, 160, 21);
  Imprimantes->SetParent(CorpsDeFiche);
  LblNbCopies = etiquetteParam(this, CorpsDeFiche, L"LblNbCopies", L"Nombre de copies :", 8, 38);
  TxtNbCopies = valeurParam(this, CorpsDeFiche, L"TxtNbCopies", 1, 130, 36);

  SGroupBox1 = new SGroupBox(this);
  SGroupBox1->SetName(L"SGroupBox1");
  SGroupBox1->SetCaption(L"Format papier");
  SGroupBox1->SetBounds(4, 64, 290, 70);
  SGroupBox1->SetParent(CorpsDeFiche);
  LblLargeur = etiquetteParam(this, SGroupBox1, L"LblLargeur", L"Largeur (en mm) :", 8, 20);
  TxtLargeur = valeurParam(this, SGroupBox1, L"TxtLargeur", 210, 126, 18);
  LblHauteur = etiquetteParam(this, SGroupBox1, L"LblHauteur", L"Hauteur (en mm) :", 8, 44);
  TxtHauteur = valeurParam(this, SGroupBox1, L"TxtHauteur", 297, 126, 42);

  Annuler = zyl::ihm::construction::bouton(this, PiedDeFiche, L"Annuler", L"Annuler", vcl::alRight);
  Imprimer = zyl::ihm::construction::bouton(this, PiedDeFiche, L"Imprimer", L"Imprimer", vcl::alRight);
  Imprimer->OnClick = vcl::TNotifyEvent(this, &TFPI::ImprimerClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFPI::AnnulerClick);

  Imprimantes->GetItems()->Assign(vcl::Printer()->Printers());
  TxtNbCopies->SetValue(etat_->getNbCopies());
  TxtLargeur->SetValue(etat_->getLargeurEnMM());
  TxtHauteur->SetValue(etat_->getHauteurEnMM());
  TxtNbCopies->OnChange = vcl::TNotifyEvent(this, &TFPI::TxtNbCopiesChange);
  TxtNbCopiesChange(TxtNbCopies);
}

TFPI::~TFPI() = default;

void TFPI::TxtNbCopiesChange(vcl::TObject*) {
  if (valeurDe(TxtNbCopies) < 1) TxtNbCopies->SetText(L"1");
}

void TFPI::ImprimerClick(vcl::TObject*) {
  int const index = Imprimantes->GetItemIndex();
  vcl::TStrings* const imprimantes = vcl::Printer()->Printers();
  if (index < 0 || index >= imprimantes->Count()) {
    zyl::ihm::Dialogues::Message(this, L"Erreur", L"Vous devez choisir une imprimante.", vcl::TNotifyEvent());
    return;
  }
  etat_->setImprimante(imprimantes->Strings(index));
  etat_->setNbCopies(static_cast<int>(valeurDe(TxtNbCopies)));
  etat_->setLargeurEnMM(valeurDe(TxtLargeur));
  etat_->setHauteurEnMM(valeurDe(TxtHauteur));
  try {
    etat_->Sauve(etat_->getFichier());
  } catch (zyl::except::ZYLException const& e) {
    zyl::ihm::Dialogues::Message(this, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
    return;
  }
  validate();
}

void TFPI::AnnulerClick(vcl::TObject*) { cancel(); }

namespace zyl::ihm {

void ParamImpression(boost::shared_ptr<etats::etat> etat, vcl::TWinControl* parent) {
  auto* fiche = new TFPI(std::move(etat));
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

}  // namespace zyl::ihm
