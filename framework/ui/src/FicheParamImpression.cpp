/*
 * Shows a report's print settings in a small form: a printer list, a copy count, and a paper width
 * and height in millimetres. The constructor fills the fields from the report and records the
 * values it showed. Imprimer checks that a printer is chosen, copies the fields into the report,
 * then has ecritReglages update the report's definition file. That write always includes the
 * printer, but includes copies, width or height only when they differ from what was shown. The
 * form closes only once the write succeeds, and ParamImpression builds and shows it over a parent.
 */
#include "zyl/ihm/FicheParamImpression.h"

#include <memory>

#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/groupbox.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/etats/cles.h"
#include "zyl/etats/etat.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/params/fabrique.h"
#include "zyl/params/param.h"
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

// Accepts 0 to 9999 in steps of 1; the copy count gets its floor of 1 from TxtNbCopiesChange, not
// from this range.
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

// Writes the printer chosen, and the copies and paper size the clerk
// changed, into the report's definition file over the file as it stands:
// what the form left as it showed it keeps what another window or program
// stored meanwhile, and the rest of the definition stays as the file holds
// it. A report whose file cannot be read (made in memory, the file gone) is
// written whole.
void ecritReglages(zyl::etats::etat const& e, bool copies, bool largeur, bool hauteur) {
  std::wstring const fichier = e.getFichier();
  if (!zyl::FileUtils::EstFichierLisible(fichier)) {
    e.Sauve(fichier);
    return;
  }
  namespace cles = zyl::etats::cles;
  // The parameter format is picked from the file's extension, and the file is loaded first so that
  // Save writes back every section and key not touched below.
  std::unique_ptr<zyl::params::param> const p(zyl::params::Fabrique::Cree(zyl::FileUtils::Extension(fichier)));
  p->Load(fichier);
  p->StartSection(L"Parametres");
  // The printer is always written, whether or not it changed, since the form must have one chosen
  // before it gets here.
  cles::ecrisTexte(*p, L"Imprimante", e.getImprimante());
  if (copies) cles::ecrisEntier(*p, L"NbCopies", e.getNbCopies());
  if (largeur) cles::ecrisMM(*p, L"Largeur", e.getLargeurEnMM());
  if (hauteur) cles::ecrisMM(*p, L"Hauteur", e.getHauteurEnMM());
  p->EndSection();
  p->Save();
}

}  // namespace

// The values given to valeurParam below (1, 210, 297) are replaced a few lines later by the
// report's own copies, width and height.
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

  // The list is read from the current printer list, and no item is selected, so the clerk must
  // pick one even when the report already names a printer.
  Imprimantes->GetItems()->Assign(vcl::Printer()->Printers());
  TxtNbCopies->SetValue(etat_->getNbCopies());
  TxtLargeur->SetValue(etat_->getLargeurEnMM());
  TxtHauteur->SetValue(etat_->getHauteurEnMM());
  // OnChange is hooked only after the initial SetValue calls, so the direct call that follows
  // applies the floor once at opening; a report holding 0 copies opens showing 1.
  TxtNbCopies->OnChange = vcl::TNotifyEvent(this, &TFPI::TxtNbCopiesChange);
  TxtNbCopiesChange(TxtNbCopies);
  // Recorded after that clamp and compared in ImprimerClick: a report with 0 copies left at the 1
  // shown writes no NbCopies key.
  copiesMontrees_ = valeurDe(TxtNbCopies);
  largeurMontree_ = valeurDe(TxtLargeur);
  hauteurMontree_ = valeurDe(TxtHauteur);
}

TFPI::~TFPI() = default;

void TFPI::TxtNbCopiesChange(vcl::TObject*) {
  // A text that is no number reads as 0 and so becomes 1; setting the text fires OnChange again,
  // but the value is then 1 and nothing more happens.
  if (valeurDe(TxtNbCopies) < 1) TxtNbCopies->SetText(L"1");
}

void TFPI::ImprimerClick(vcl::TObject*) {
  // GetItemIndex is -1 when nothing is chosen, and the index is checked against the printer list
  // as it is now, not the combo's items.
  int const index = Imprimantes->GetItemIndex();
  vcl::TStrings* const imprimantes = vcl::Printer()->Printers();
  if (index < 0 || index >= imprimantes->Count()) {
    zyl::ihm::Dialogues::Message(this, L"Erreur", L"Vous devez choisir une imprimante.", vcl::TNotifyEvent());
    return;
  }
  double const copies = valeurDe(TxtNbCopies);
  double const largeur = valeurDe(TxtLargeur);
  double const hauteur = valeurDe(TxtHauteur);
  // The report is updated before the file is written, so on a failed write it keeps the new values
  // while the form stays open.
  etat_->setImprimante(imprimantes->Strings(index));
  etat_->setNbCopies(static_cast<int>(copies));
  etat_->setLargeurEnMM(largeur);
  etat_->setHauteurEnMM(hauteur);
  try {
    // Only changed fields are written: with 148 shown and left as is, width is false, and a
    // Largeur that another program stored meanwhile stays in the file.
    ecritReglages(*etat_, copies != copiesMontrees_, largeur != largeurMontree_, hauteur != hauteurMontree_);
  } catch (zyl::except::ZYLException const& e) {
    zyl::ihm::Dialogues::Message(this, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
    return;
  } catch (vcl::Exception const& e) {
    // A definition no longer well-formed, a text XML cannot hold.
    zyl::ihm::Dialogues::Message(this, L"Erreur",
                                 L"Le fichier " + etat_->getFichier() + L" ne peut être écrit : " + e.Message,
                                 vcl::TNotifyEvent());
    return;
  }
  // Reached only when the write went through; every error path above returns and leaves the form
  // open.
  validate();
}

void TFPI::AnnulerClick(vcl::TObject*) { cancel(); }

namespace zyl::ihm {

// The form is built with no owner and shown local-modal over parent; the tests see the parent
// disabled until it closes.
void ParamImpression(boost::shared_ptr<etats::etat> etat, vcl::TWinControl* parent) {
  auto* fiche = new TFPI(std::move(etat));
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

}  // namespace zyl::ihm
