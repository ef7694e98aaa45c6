/*
 * A dialog that edits one address of the shipper's data: the constructor builds and sizes the
 * fields, hands the country, lines, town and name controls to a SaisieAdresse that handles their
 * typing, pasting and proposals, and fills them from the address when it is already stored.
 * Valider runs enregistre under garde and closes the dialog only when garde returns true.
 * enregistre reads the fields back, checks the line widths, stores a modified copy, and only then
 * writes the form's values into the caller's address.
 */
#include "zyl/chargeur/FenAdresse.h"

#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "Garde.h"
#include "SaisieAdresse.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/dossier.h"
#include "zyl/ihm/Listes.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/params/chargeur.h"
#include "zylwin/text.h"

namespace cons = zyl::chargeur::construction;
using zyl::Variant;

namespace {

// Returns an empty text for a field the object does not have, so a partly filled object can still
// be shown.
std::wstring texteDe(zyl::metier::Objet const& objet, std::wstring const& champ) {
  return objet.champExiste(champ) ? objet.get(champ).Chaine() : std::wstring();
}

}  // namespace

TFAdresse::TFAdresse(boost::shared_ptr<zyl::bavrin::adresse> const& adresse)
    : TFZYLDialog(nullptr, L"FAdresse"), adresse_(adresse) {
  SetClientWidth(640);
  Titre->SetCaption(L"Édition d'une nouvelle adresse");

  Libelle = cons::edition(this, this, L"Libelle", L"Libellé :");
  Nom = cons::edition(this, this, L"Nom", L"Nom :");
  Pays = cons::liste(this, this, L"Pays", L"Pays :");
  Ligne1 = cons::liste(this, this, L"Ligne1", L"Ligne 1 :");
  Ligne2 = cons::edition(this, this, L"Ligne2", L"Ligne 2 :");
  Ligne3 = cons::edition(this, this, L"Ligne3", L"Ligne 3 :");
  Ligne4 = cons::edition(this, this, L"Ligne4", L"Ligne 4 :");
  Ville = cons::liste(this, this, L"Ville", L"Ville :");
  Tag = cons::edition(this, this, L"Tag", L"Tag :");
  // These four are the required fields; the note added at 174 explains the star.
  for (SSmartControl* c : std::initializer_list<SSmartControl*>{Libelle, Pays, Ligne1, Ville}) cons::etoile(this, this, c);
  pnlBoutons = cons::panneauBlanc(this, this, L"pnlBoutons", vcl::alTop, 30);
  pnlBoutons->SetAlignWithMargins(true);
  pnlBoutons->Margins()->SetBounds(0, 6, cons::kMargeDroite, 0);
  Annuler = cons::bouton(this, pnlBoutons, L"Annuler", L"Annuler", vcl::alRight);
  Valider = cons::bouton(this, pnlBoutons, L"Valider", L"Valider", vcl::alRight);
  // Valider comes first in the tab order of the button strip.
  Valider->SetTabOrder(0);
  cons::noteObligatoire(this, this);

  Libelle->SetText(L"Défaut");
  // The country can only be picked from the list. The "fr" set here is replaced by the configured
  // default at 219.
  Pays->SetReadOnly(true);
  Pays->SetText(L"fr");
  Ligne1->SetAutoComplete(false);
  Ligne1->SetChangeTextWithArrowKeys(false);

  zyl::chargeur::SaisieAdresse::Regles regles;
  regles.premiereAvecService = false;
  regles.journal = L"TFAdresse";
  // When SaisieAdresse reports a service line, Ligne4 is hidden and the dialog height is fitted
  // again.
  regles.montreLigne4 = [this](bool service) {
    Ligne4->SetVisible(!service);
    ajusteHauteur();
  };
  saisie_ = std::make_unique<zyl::chargeur::SaisieAdresse>(
      zyl::chargeur::SaisieAdresse::Champs{this, Pays, Ligne1, Ligne2, Ligne3, Ligne4, Ville, Nom}, utiliseBAN_,
      regles);
  Valider->OnClick = vcl::TNotifyEvent(this, &TFAdresse::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFAdresse::AnnulerClick);
  Pays->OnChange = vcl::TNotifyEvent(this, &TFAdresse::PaysChange);
  Ligne1->OnChange = vcl::TNotifyEvent(this, &TFAdresse::Ligne1OnChange);
  Ligne1->OnKeyPress = vcl::TKeyPressEvent(this, &TFAdresse::Ligne1KeyPress);
  Ville->OnChange = vcl::TNotifyEvent(this, &TFAdresse::VilleChange);
  Ville->OnExit = vcl::TNotifyEvent(this, &TFAdresse::VilleExit);
  Ville->OnKeyPress = vcl::TKeyPressEvent(this, &TFAdresse::VilleKeyPress);
  // The pasted text is passed by reference, so villeColle can change what is pasted before it
  // reaches the field.
  Ville->OnPaste = SOnPaste::Of([this](vcl::TObject*, std::wstring& texte) { saisie_->villeColle(texte); });

  cons::limite(Libelle, L"adresse", L"libelle");
  cons::limite(Nom, L"adresse", L"nom");
  cons::limite(Ligne2, L"adresse", L"ligne2");
  cons::limite(Ligne3, L"adresse", L"ligne3");
  cons::limite(Pays, L"adresse", L"pays");
  cons::limite(Tag, L"adresse", L"tag");
  // A width of 0 or less means the database gave no bound; no limit is set then. Both widths are
  // kept for enregistre, which checks the values read back.
  largeurLigne1_ = zyl::bd::Bdd::BD()->largeurMax(L"adresse", L"ligne1");
  largeurLigne4_ = zyl::bd::Bdd::BD()->largeurMax(L"adresse", L"ligne4");
  if (largeurLigne1_ > 0) Ligne1->SetMaxLength(largeurLigne1_);
  if (largeurLigne4_ > 0) Ligne4->SetMaxLength(largeurLigne4_);

  zyl::utils::Dossier villes(zyl::chemins::get(L"villes"));
  villes.liste(L"*.villes", zyl::utils::Dossier::SansSousDossiers);
  utiliseBAN_ = zyl::params::chargeur::utiliseBAN();
  // Each "*.villes" file in the villes folder becomes one country choice, its simple name in lower
  // case.
  for (int i = 0; i < villes.nbrFichiers(); ++i) {
    Pays->GetItems()->Add(zylwin::minuscules(villes.fichier(i)->nomSimple()));
  }
  Pays->SetText(zyl::params::chargeur::paysDefaut());

  zyl::bavrin::adresse const& a = *adresse_;
  // Only an address already stored fills the form; a new one keeps the defaults set above.
  if (!a.EstNouveau()) {
    Libelle->SetText(texteDe(a, L"libelle"));
    saisie_->copie(a);
    Tag->SetText(texteDe(a, L"tag"));
  }
  // Tag is shown only when the shipper's "tagadresse" flag is set, but its text is written at 261
  // in either case.
  Tag->SetVisible(zyl::bavrin::expediteur::Moi(zyl::bd::Bdd::BD())->get(L"tagadresse").Booleen());
  // Fitted last, once the visibility of Ligne4 and Tag is settled.
  ajusteHauteur();
}

TFAdresse::~TFAdresse() { saisie_->videPropositions(); }

void TFAdresse::ajusteHauteur() { SetClientHeight(cons::hauteurContenu(this)); }

void TFAdresse::PaysChange(vcl::TObject*) { saisie_->paysChange(); }
void TFAdresse::VilleKeyPress(vcl::TObject*, wchar_t& touche) { saisie_->villeKeyPress(touche); }
void TFAdresse::VilleChange(vcl::TObject*) { saisie_->villeChange(); }
void TFAdresse::VilleExit(vcl::TObject*) { saisie_->villeExit(); }
void TFAdresse::Ligne1KeyPress(vcl::TObject*, wchar_t& touche) { saisie_->ligne1KeyPress(touche); }
void TFAdresse::Ligne1OnChange(vcl::TObject*) { saisie_->ligne1Change(); }

void TFAdresse::ValiderClick(vcl::TObject*) {
  if (zyl::chargeur::garde(this, [this] { enregistre(); })) validate();
}

void TFAdresse::enregistre() {
  // The fields left alone give the stored values back.
  zyl::chargeur::SaisieAdresse::Adresse const lue = saisie_->lue();
  // With width 38, a 40-character line is too long and nothing is stored; a width of 0 or less
  // never refuses a line.
  auto const tropLongue = [](std::wstring const& ligne, int largeur) {
    return largeur > 0 && ligne.size() > static_cast<std::size_t>(largeur);
  };
  if (tropLongue(lue.ligne1, largeurLigne1_) || tropLongue(lue.ligne4, largeurLigne4_)) {
    throw zyl::except::ZYLException(L"Exception", L"La ligne d'adresse est trop longue.", L"");
  }

  std::vector<std::pair<std::wstring, std::wstring>> champs = lue.champs();
  champs.emplace_back(L"libelle", Libelle->GetString());
  // The name shown is the party's while the address has none of its own:
  // only a name the clerk typed becomes the address's.
  if (!Nom->GetString().empty() && !saisie_->valeurCopiee(Nom)) champs.emplace_back(L"nom", Nom->GetString());
  champs.emplace_back(L"tag", Tag->GetString());

  // The opener's object changes only once the row is stored.
  auto const copie = boost::make_shared<zyl::bavrin::adresse>(adresse_->getBase(), adresse_->EstNouveau());
  // Every field of the address is copied first, then the form's fields overwrite them, so fields
  // the form does not show keep their values.
  for (auto const& nom : adresse_->NomsChamps()) copie->set(nom, adresse_->get(nom));
  for (auto const& [nom, valeur] : champs) copie->set(nom, Variant(valeur));
  saisie_->valide(*copie);
  // The server refused a town wider than its column with its raw text.
  if (std::wstring const tropLarge = zyl::chargeur::SaisieAdresse::refusLargeur(
          lue, {L"adresse"}, L"Le code postal de l'adresse est incorrect");
      !tropLarge.empty()) {
    throw zyl::except::ZYLException(L"Exception", tropLarge, L"");
  }
  // The copy is inserted when new and updated otherwise, inside attente::borne with the text "rien
  // n'a été enregistré".
  zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été enregistré", [&] {
    if (copie->EstNouveau()) {
      copie->insert();
    } else {
      copie->update();
    }
  });
  // Reached only when the store did not throw, so a failed store leaves the caller's address
  // unchanged.
  for (auto const& [nom, valeur] : champs) adresse_->set(nom, Variant(valeur));
}

void TFAdresse::AnnulerClick(vcl::TObject*) { cancel(); }
