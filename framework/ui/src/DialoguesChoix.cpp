/*
 * Builds in code the choice dialogs: one business object from a read-only combo box, a checked
 * list of strings, and a login and password pair, along with helpers for their footer, buttons,
 * labels and edit fields. Each form's validate hands its result to a callback and then calls the
 * base dialog's validate. The free functions create these forms and show them either modal or
 * locally modal over a parent, while identification reads the two fields back after ShowModal.
 */
#include "zyl/ihm/DialoguesChoix.h"

#include "hurnet/button.h"
#include "hurnet/checklistbox.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"

#include "Construction.h"

namespace {

SButton* boutonChoix(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom) {
  // The caption repeats the name, and these buttons take no tab stop.
  return zyl::ihm::construction::bouton(owner, parent, nom, nom, vcl::alRight, false);
}

SPanel* piedChoix(vcl::TComponent* owner, vcl::TWinControl* parent) {
  // Every choice form names its footer SPanel1 and makes it 28 high.
  return zyl::ihm::construction::panneauBlanc(owner, parent, L"SPanel1", vcl::alBottom, 28);
}

SLabel* etiquetteChoix(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                  std::wstring const& texte, int top) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetCaption(texte);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(8);
  // Labels run from x 12 to 132, leaving 8 pixels before the fields at x 140.
  l->SetBounds(12, top, 120, 16);
  l->SetParent(parent);
  return l;
}

SEdit* edition(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, int top) {
  auto* e = new SEdit(owner);
  e->SetName(nom);
  e->SetParentFont(false);
  e->SetFontName(L"Tahoma");
  e->SetFontSize(8);
  e->SetMaxLength(65535);
  // The field spans x 140 to 340, leaving 20 pixels inside the 360-wide forms.
  e->SetBounds(140, top, 200, 21);
  e->SetParent(parent);
  return e;
}

}  // namespace

// ----------------------------------------------------------- business object

TFDlgObjetMetier::TFDlgObjetMetier(zyl::ObjetsMetier const& objets, zyl::ihm::RappelObjet rappel)
    : TFZYLDialog(nullptr, L"FDlgObjetMetier"), rappel_(std::move(rappel)) {
  SetClientHeight(134);
  SetClientWidth(360);
  SPanel1 = piedChoix(this, this);
  Annuler = boutonChoix(this, SPanel1, L"Annuler");
  Valider = boutonChoix(this, SPanel1, L"Valider");
  Valider->OnClick = vcl::TNotifyEvent(this, &TFDlgObjetMetier::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFDlgObjetMetier::AnnulerClick);
  SLabel1 = etiquetteChoix(this, this, L"SLabel1", L"", 40);
  Liste = new SComboBox(this);
  Liste->SetName(L"Liste");
  // Read-only, so only a listed object can be chosen.
  Liste->SetReadOnly(true);
  Liste->SetBounds(140, 38, 200, 21);
  Liste->SetParent(this);
  SLabel1->SetBuddy(Liste);
  zyl::AjouteListe(Liste->GetItems(), objets);
}

// Empties the items through VideListe, the counterpart of the AjouteListe call in the constructor.
TFDlgObjetMetier::~TFDlgObjetMetier() { zyl::VideListe(Liste->GetItems()); }

void TFDlgObjetMetier::validate() {
  const auto objet = zyl::ObjetDe(Liste->GetItems(), Liste->GetItemIndex());
  // Nothing chosen (the form opens so): the form stays open.
  if (!objet) return;
  // The chosen object reaches rappel_ before the form closes.
  if (rappel_) rappel_(objet);
  TFZYLDialog::validate();
}

// -------------------------------------------------------------------- texts

TFSelChaines::TFSelChaines(std::set<std::wstring> const& tous, std::set<std::wstring> const& coches,
                           zyl::ihm::RappelSelection rappel, zyl::ObjetsMetier const& objets,
                           std::wstring const& texte)
    : TFZYLDialog(nullptr, L"FSelChaines"), rappel_(std::move(rappel)), objets_(objets), texte_(texte) {
  SetClientWidth(381);
  SetClientHeight(546);
  SetCaption(L"Choix des champs à exporter");
  SPanel1 = piedChoix(this, this);
  Valider = boutonChoix(this, SPanel1, L"Valider");
  Annuler = boutonChoix(this, SPanel1, L"Annuler");
  Valider->OnClick = vcl::TNotifyEvent(this, &TFSelChaines::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFSelChaines::AnnulerClick);
  Champs = new SCheckListBox(this);
  Champs->SetName(L"Champs");
  Champs->SetMultiSelect(true);
  Champs->SetItemHeight(21);
  Champs->SetParentFont(false);
  Champs->SetFontName(L"Tahoma");
  Champs->SetFontSize(8);
  Champs->SetAlign(vcl::alClient);
  Champs->SetParent(this);
  zyl::AjouteListe(Champs->GetItems(), tous);
  // Each string to check is looked up by equality; one absent from tous is skipped, and only its
  // first match is checked.
  for (auto const& texteCoche : coches) {
    for (int i = 0; i < Champs->GetItems()->Count(); ++i) {
      if (Champs->GetItems()->Strings(i) == texteCoche) {
        Champs->SetChecked(i, true);
        break;
      }
    }
  }
  // Redrawn so that the checks set above show.
  Champs->Invalidate();
}

TFSelChaines::~TFSelChaines() = default;

void TFSelChaines::validate() {
  if (rappel_) {
    // A set, so the result comes back sorted and without duplicates.
    std::set<std::wstring> cochees;
    for (int i = 0; i < Champs->GetItems()->Count(); ++i) {
      if (Champs->GetChecked(i)) cochees.insert(Champs->GetItems()->Strings(i));
    }
    // objets_ and texte_ are passed back as they were given to the constructor.
    rappel_(cochees, objets_, texte_);
  }
  TFZYLDialog::validate();
}

// ------------------------------------------------------------------- login

TFIdentification::TFIdentification() : TFZYLDialog(nullptr, L"FIdentification") {
  SetClientHeight(143);
  SetClientWidth(360);
  SetCaption(L"Identification");
  SPanel1 = piedChoix(this, this);
  Annuler = boutonChoix(this, SPanel1, L"Annuler");
  Valider = boutonChoix(this, SPanel1, L"Valider");
  Valider->OnClick = vcl::TNotifyEvent(this, &TFIdentification::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFIdentification::AnnulerClick);
  SLabel1 = etiquetteChoix(this, this, L"SLabel1", L"Identifiant :", 34);
  SLabel2 = etiquetteChoix(this, this, L"SLabel2", L"Mot de passe :", 66);
  login = edition(this, this, L"login", 32);
  motDePasse = edition(this, this, L"motDePasse", 64);
  // Never shown as typed.
  motDePasse->SetPasswordChar(L'*');
  // Typing starts in the login field.
  SetActiveControl(login);
}

TFIdentification::~TFIdentification() = default;

// --------------------------------------------------------------- functions

namespace zyl::ihm::dialogues {

namespace {

TFDlgObjetMetier* creeChoix(ObjetsMetier const& objets, std::wstring const& titre, std::wstring const& libelle,
                            RappelObjet rappel) {
  auto* fiche = new TFDlgObjetMetier(objets, std::move(rappel));
  fiche->SetCaption(titre);
  // Caption and label are set after construction, so both choixObjetMetier variants share this.
  fiche->SLabel1->SetCaption(libelle);
  return fiche;
}

}  // namespace

void choixObjetMetier(vcl::TWinControl* parent, ObjetsMetier const& objets, std::wstring const& titre,
                      std::wstring const& libelle, RappelObjet rappel) {
  // Locally modal over parent; the variant below is modal over the whole application.
  creeChoix(objets, titre, libelle, std::move(rappel))->ShowLocalModal(parent, vcl::TNotifyEvent());
}

void choixObjetMetier(ObjetsMetier const& objets, std::wstring const& titre, std::wstring const& libelle,
                      RappelObjet rappel) {
  creeChoix(objets, titre, libelle, std::move(rappel))->ShowModal();
}

void selChaines(vcl::TWinControl* parent, std::set<std::wstring> const& tous, std::set<std::wstring> const& coches,
                RappelSelection rappel, ObjetsMetier const& objets, std::wstring const& texte) {
  (new TFSelChaines(tous, coches, std::move(rappel), objets, texte))->ShowLocalModal(parent, vcl::TNotifyEvent());
}

bool identification(std::wstring& login, std::wstring& motDePasse) {
  auto* fiche = new TFIdentification();
  fiche->login->SetText(login);
  fiche->motDePasse->SetText(motDePasse);
  // Any result other than mrOk leaves login and motDePasse as they were and returns false.
  if (fiche->ShowModal() != vcl::mrOk) return false;
  // The form frees itself only once back in the event loop.
  login = fiche->login->Text();
  motDePasse = fiche->motDePasse->Text();
  return true;
}

}  // namespace zyl::ihm::dialogues
