/*
 * Edits the current sender's profile: contact fields, its addresses, a tag option and links to
 * three string lists kept per sender. The constructor builds every control in code, caps the edit
 * lengths, loads expediteur_ from the database and fills the address list. The address buttons
 * open TFAdresse or ask for deletion, and they come back through majAdresses, which refills the
 * list and recomputes whether Supprimer is enabled. The three links share propositions, which
 * opens a list dialog whose save returns through the matching enregistre method. Valider copies
 * the fields into expediteur_, checks its business rules and writes it, and closes the dialog only
 * if that whole sequence succeeds.
 */
#include "zyl/chargeur/FenProfil.h"

#include <limits>

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "Garde.h"
#include "ListeAdresses.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/listbox.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/libelles.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FenDlgPropositionsIHM.h"
#include "zyl/ihm/Listes.h"

namespace cons = zyl::chargeur::construction;
using zyl::Variant;

namespace {

constexpr vcl::TColor kBleuTitre = 8404992;

// Section heading: a titreSection label restyled to size 10, with every font style cleared, in the
// kBleuTitre colour.
SLabel* rubrique(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, std::wstring const& texte) {
  auto* l = cons::titreSection(owner, parent, nom, texte);
  l->SetFontSize(10);
  l->SetFontStyles({});
  l->SetFontColor(kBleuTitre);
  return l;
}

// A two-column box: each half a caption and a 175-pixel edit.
SEdit* moitie(vcl::TComponent* owner, SPanel* boite, std::wstring const& nom, std::wstring const& legende, int x) {
  auto* e = new SEdit(owner);
  e->SetName(nom);
  e->SetParentFont(false);
  e->SetFontName(L"Tahoma");
  e->SetFontSize(8);
  // The edit starts 100 pixels into its half, which leaves room for the caption. With x at 285,
  // the second edit spans 385 to 560, inside the 570-pixel client width.
  e->SetBounds(x + 100, 3, 175, 21);
  e->SetParent(boite);
  cons::legende(owner, boite, L"Lbl" + nom, legende, e);
  return e;
}

}  // namespace

TFProfil::TFProfil() : TFZYLDialog(nullptr, L"FProfil") {
  SetClientWidth(570);
  Titre->SetCaption(L"Profil");

  // Each alTop control set here stacks under the previous ones, so the order of creation is the
  // order on screen.
  rubrique(this, this, L"LblContact", L"Informations de contact");
  NomComplet = cons::edition(this, this, L"NomComplet", L"Nom :");
  // Each white panel is one 27-pixel row. The first holds phone and fax side by side; the second
  // holds only the mobile, in its left half.
  auto* boite1 = cons::panneauBlanc(this, this, L"pnlTelephones", vcl::alTop, 27);
  TelFixe = moitie(this, boite1, L"TelFixe", L"Téléphone :", 0);
  Fax = moitie(this, boite1, L"Fax", L"Fax :", 285);
  auto* boite2 = cons::panneauBlanc(this, this, L"pnlPortable", vcl::alTop, 27);
  TelPort = moitie(this, boite2, L"TelPort", L"Portable :", 0);
  Mail = cons::edition(this, this, L"Mail", L"Email :");

  rubrique(this, this, L"LblAdresses", L"Adresses :");
  // Fixed 120-pixel block: the button column docks right at width 81, and the list box fills what
  // remains.
  auto* pnlAdresses = cons::panneauBlanc(this, this, L"pnlAdresses", vcl::alTop, 120);
  pnlAdresses->SetAlignWithMargins(true);
  pnlAdresses->Margins()->SetBounds(10, 3, 10, 3);
  auto* colonne = cons::panneauBlanc(this, pnlAdresses, L"pnlBoutonsAdresses", vcl::alRight, 0);
  colonne->SetWidth(81);
  Ajouter = cons::bouton(this, colonne, L"Ajouter", L"Ajouter", vcl::alTop);
  Modifier = cons::bouton(this, colonne, L"Modifier", L"Modifier", vcl::alTop);
  Supprimer = cons::bouton(this, colonne, L"Supprimer", L"Supprimer", vcl::alTop);
  Defaut = cons::bouton(this, colonne, L"Defaut", L"Par défaut", vcl::alTop);
  Adresses = new SListBox(this);
  Adresses->SetName(L"Adresses");
  Adresses->SetAlign(vcl::alClient);
  Adresses->SetParent(pnlAdresses);

  rubrique(this, this, L"LblDivers", L"Divers :");
  TagAdresse = new SCheckBox(this);
  TagAdresse->SetName(L"TagAdresse");
  TagAdresse->SetCaption(L"Gérer les tags dans les adresses");
  TagAdresse->SetParentFont(false);
  TagAdresse->SetFontName(L"Tahoma");
  TagAdresse->SetFontSize(8);
  TagAdresse->SetHeight(21);
  TagAdresse->SetAlignWithMargins(true);
  TagAdresse->Margins()->SetBounds(20, 3, 10, 3);
  TagAdresse->SetAlign(vcl::alTop);
  TagAdresse->SetParent(this);
  gestionMarchandises = cons::lien(this, this, L"gestionMarchandises", L"Gestion des marchandises", vcl::alTop);
  gestionOperateurs = cons::lien(this, this, L"gestionOperateurs", L"Gestion des opérateurs", vcl::alTop);
  gestionInstructions =
      cons::lien(this, this, L"gestionInstructions", L"Gestion des instructions de livraison", vcl::alTop);
  // The links share TagAdresse's left indent of 20, so every item under Divers lines up.
  for (SLightClickableLabel* l : {gestionMarchandises, gestionOperateurs, gestionInstructions}) {
    l->Margins()->SetBounds(20, 2, 10, 2);
  }

  pnlBoutons = cons::panneauBlanc(this, this, L"pnlBoutons", vcl::alTop, 30);
  pnlBoutons->SetAlignWithMargins(true);
  pnlBoutons->Margins()->SetBounds(0, 6, 10, 3);
  Annuler = cons::bouton(this, pnlBoutons, L"Annuler", L"Annuler", vcl::alRight);
  Valider = cons::bouton(this, pnlBoutons, L"Valider", L"Valider", vcl::alRight);

  Adresses->OnSelChange = vcl::TNotifyEvent(this, &TFProfil::AdressesSelChange);
  Ajouter->OnClick = vcl::TNotifyEvent(this, &TFProfil::AjouterClick);
  Modifier->OnClick = vcl::TNotifyEvent(this, &TFProfil::ModifierClick);
  Supprimer->OnClick = vcl::TNotifyEvent(this, &TFProfil::SupprimerClick);
  Defaut->OnClick = vcl::TNotifyEvent(this, &TFProfil::DefautClick);
  gestionMarchandises->OnClick = vcl::TNotifyEvent(this, &TFProfil::gestionMarchandisesClick);
  gestionOperateurs->OnClick = vcl::TNotifyEvent(this, &TFProfil::gestionOperateursClick);
  gestionInstructions->OnClick = vcl::TNotifyEvent(this, &TFProfil::gestionInstructionsClick);
  Valider->OnClick = vcl::TNotifyEvent(this, &TFProfil::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFProfil::AnnulerClick);

  // Each within its column: a longer one failed the save with the server's
  // raw text.
  cons::limite(NomComplet, L"expediteur", L"nomcomplet");
  cons::limite(TelFixe, L"tiers", L"telfixe");
  cons::limite(TelPort, L"tiers", L"telport");
  cons::limite(Fax, L"tiers", L"fax");
  cons::limite(Mail, L"tiers", L"mail");
  // expediteur_ is the sender loaded from the current database. Every later read, address list and
  // save goes through this one object.
  expediteur_ = zyl::bavrin::expediteur::Moi(zyl::bd::Bdd::BD());
  NomComplet->SetString(expediteur_->get(L"nomcomplet").Chaine());
  TelFixe->SetString(expediteur_->get(L"telfixe").Chaine());
  TelPort->SetString(expediteur_->get(L"telport").Chaine());
  Fax->SetString(expediteur_->get(L"fax").Chaine());
  Mail->SetString(expediteur_->get(L"mail").Chaine());
  TagAdresse->SetChecked(expediteur_->get(L"tagadresse").Booleen());
  // Filling the addresses also sets Supprimer's state, so this call must come after Supprimer is
  // created.
  majAdresses();
  // The height is set last, once every control is in place, so the form fits its content.
  SetClientHeight(cons::hauteurContenu(this));
}

// Empties the address list with the same VideListe call that majAdresses makes before refilling.
TFProfil::~TFProfil() { zyl::VideListe(Adresses->GetItems()); }

// Narrows the sender's id to int for the calls that take one. An id such as 3000000000, above
// 2147483647, throws ZYLException instead of being cut down.
int TFProfil::idExpediteur() const {
  long long const id = expediteur_->get(L"id").Entier();
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
    throw zyl::except::ZYLException(L"Erreur", L"Identifiant d'expéditeur invalide : " + std::to_wstring(id), L"");
  }
  return static_cast<int>(id);
}

void TFProfil::majAdresses(vcl::TObject*) {
  zyl::VideListe(Adresses->GetItems());
  zyl::AjouteListe(Adresses->GetItems(), expediteur_->adresses());
  // Recomputing the button after every refill keeps Supprimer in step with the new items, where
  // the old selection may no longer exist.
  AdressesSelChange(Adresses);
}

void TFProfil::AdressesSelChange(vcl::TObject*) {
  auto const adresse = zyl::ObjetDe(Adresses->GetItems(), Adresses->ItemIndex());
  // Supprimer is enabled only for a selected address that is not the default. With no selection,
  // ObjetDe's result tests false and the button is turned off.
  Supprimer->SetEnabled(adresse && !adresse->get(L"defaut").Booleen());
}

void TFProfil::AjouterClick(vcl::TObject*) {
  // A fresh address is tied to this sender through idtiers before its form opens. An out-of-range
  // sender id throws here, before any form is created.
  auto const adresse = boost::make_shared<zyl::bavrin::adresse>(zyl::bd::Bdd::BD(), true);
  adresse->set(L"idtiers", Variant(static_cast<long long>(idExpediteur())));
  auto* fiche = new TFAdresse(adresse);
  // majAdresses is the form's callback, so the list reloads when the address form reports back.
  zyl::chargeur::garde(this, [&] { fiche->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFProfil::majAdresses)); });
}

void TFProfil::ModifierClick(vcl::TObject*) {
  zyl::chargeur::modifieAdresse(this, Adresses, vcl::TNotifyEvent(this, &TFProfil::majAdresses));
}

void TFProfil::SupprimerClick(vcl::TObject*) {
  // Confirmation is handled by demandeSuppression; only its positive answer reaches
  // supprimerConfirme.
  zyl::chargeur::demandeSuppression(this, Adresses, vcl::TNotifyEvent(this, &TFProfil::supprimerConfirme));
}

void TFProfil::supprimerConfirme(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // The selection is read again when the answer arrives. If nothing is selected by then, nothing
    // is erased.
    auto const adresse = zyl::ObjetDe(Adresses->GetItems(), Adresses->ItemIndex());
    if (!adresse) return;
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été supprimé", [&] { adresse->erase(); });
    // The reload comes only after borne returns, so the erased address no longer appears.
    majAdresses();
  });
}

void TFProfil::DefautClick(vcl::TObject*) {
  auto const adresse = zyl::ObjetDe(Adresses->GetItems(), Adresses->ItemIndex());
  if (!adresse) return;
  // setAdresseDefaut takes an int, so an id outside the int range does nothing at all and shows no
  // message.
  long long const id = adresse->get(L"id").Entier();
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return;
  zyl::chargeur::garde(this, [&] {
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été modifié",
                                [&] { expediteur_->setAdresseDefaut(static_cast<int>(id)); });
    // Reloading shows the new default and, through AdressesSelChange, disables Supprimer while
    // that address is selected.
    majAdresses();
  });
}

// Common path for the three list links. It reads this sender's strings from table and the table's
// maximum length, then opens the list dialog. The dialog gets a callback binding this object to
// enregistre, so saving calls that member with the edited set.
void TFProfil::propositions(std::wstring const& table, std::wstring const& titre, std::wstring const& nomExport,
                            void (TFProfil::*enregistre)(std::set<std::wstring> const&)) {
  zyl::chargeur::garde(this, [&] {
    auto const libelles = zyl::bavrin::readStrings(table, zyl::bd::Bdd::BD(), idExpediteur());
    int const longueur = zyl::bavrin::maxLengthStrings(table, zyl::bd::Bdd::BD());
    (new TFPropositionsIHM(libelles, longueur, titre, nomExport, zyl::ihm::RappelLibelles(this, enregistre)))
        ->ShowLocalModal(this, vcl::TNotifyEvent());
  });
}

void TFProfil::gestionMarchandisesClick(vcl::TObject*) {
  propositions(L"marchandise", L"Gestion des marchandises", L"marchandise", &TFProfil::enregistreMarchandises);
}

void TFProfil::gestionOperateursClick(vcl::TObject*) {
  propositions(L"operateur", L"Gestion des opérateurs", L"operateur", &TFProfil::enregistreOperateurs);
}

void TFProfil::gestionInstructionsClick(vcl::TObject*) {
  // The table name is plural while the export name is singular; enregistreInstructions writes back
  // to the plural table.
  propositions(L"instructions", L"Gestion des instructions", L"instruction", &TFProfil::enregistreInstructions);
}

// A failure leaves the list's dialog open with what the clerk changed.
void TFProfil::enregistreLibelles(std::wstring const& table, std::set<std::wstring> const& libelles) {
  // The whole set goes to writeStrings for this sender, and the message given to borne states that
  // nothing was saved.
  zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été enregistré",
                              [&] { zyl::bavrin::writeStrings(table, zyl::bd::Bdd::BD(), idExpediteur(), libelles); });
}

void TFProfil::enregistreMarchandises(std::set<std::wstring> const& libelles) {
  enregistreLibelles(L"marchandise", libelles);
}

void TFProfil::enregistreOperateurs(std::set<std::wstring> const& libelles) {
  enregistreLibelles(L"operateur", libelles);
}

void TFProfil::enregistreInstructions(std::set<std::wstring> const& libelles) {
  enregistreLibelles(L"instructions", libelles);
}

void TFProfil::ValiderClick(vcl::TObject*) {
  bool const fait = zyl::chargeur::garde(this, [this] {
    // The fields are copied into expediteur_ before ValideContraintesMetier, so the rules check
    // what was typed. update runs only after that check returns.
    expediteur_->set(L"nomcomplet", Variant(NomComplet->GetString()));
    expediteur_->set(L"telfixe", Variant(TelFixe->GetString()));
    expediteur_->set(L"telport", Variant(TelPort->GetString()));
    expediteur_->set(L"fax", Variant(Fax->GetString()));
    expediteur_->set(L"mail", Variant(Mail->GetString()));
    expediteur_->set(L"tagadresse", Variant(TagAdresse->Checked()));
    expediteur_->ValideContraintesMetier();
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été enregistré", [&] { expediteur_->update(); });
  });
  // validate closes the dialog only when garde reports success; otherwise the form stays open with
  // the entries as typed.
  if (fait) validate();
}

void TFProfil::AnnulerClick(vcl::TObject*) { cancel(); }
