/*
 * Builds and runs the dialog that creates or edits a consignee: identity as a company or a private
 * person, contact details, and either an address entry block (new consignee) or the list of its
 * stored addresses (stored consignee). The constructor first lays out the groups, then wires the
 * handlers and ties each field to its table column. Only after that does it fill the fields,
 * either from the stored consignee or from a country list built from the town files. The address
 * field handlers all forward to saisie_, which reads the address back when enregistre copies every
 * field into the consignee and inserts or updates it. Adding, editing or deleting an address opens
 * TFAdresse or a question and refills the list through chargeAdresses; ajusteHauteur resizes the
 * groups after anything changes what is visible.
 */
#include "zyl/chargeur/FenTiers.h"

#include <limits>

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "Garde.h"
#include "ListeAdresses.h"
#include "SaisieAdresse.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/listbox.h"
#include "hurnet/panel.h"
#include "hurnet/radiogroup.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bd/Bdd.h"
#include "zyl/blancs.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/chemins.h"
#include "zyl/dossier.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/listevilles.h"
#include "zyl/params/chargeur.h"
#include "zylwin/text.h"

namespace cons = zyl::chargeur::construction;
using zyl::Variant;

namespace {

// The field's text, or an empty string when the object has no such field, so a consignee lacking
// one (e.g. "nomcomplet") gives blank text rather than a failing get.
std::wstring texteChamp(zyl::metier::Objet const& objet, std::wstring const& champ) {
  return objet.champExiste(champ) ? objet.get(champ).Chaine() : std::wstring();
}

// A group of rows, as high as what it shows.
SPanel* groupe(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom) {
  // The starting height of 1 is the same floor ajusteHauteur keeps; the real height is set there
  // once the content is known.
  return cons::panneauBlanc(owner, parent, nom, vcl::alTop, 1);
}

}  // namespace

TFTiers::TFTiers(boost::shared_ptr<zyl::bavrin::destinataire> const& destinataire_,
                 std::wstring const& referenceInitiale)
    : TFZYLDialog(nullptr, L"FTiers"), destinataire(destinataire_) {
  SetClientWidth(640);
  Titre->SetCaption(L"Édition d'un nouveau destinataire");

  cons::titreSection(this, this, L"LblIdentite", L"Identité");
  // Item 0 is the company and item 1 the private person; montreType, the stored-type lookup and
  // enregistre all rely on that order.
  typeDestinataire = new SRadioGroup(this);
  typeDestinataire->SetName(L"typeDestinataire");
  typeDestinataire->SetCaption(L"");
  typeDestinataire->SetHeight(40);
  typeDestinataire->SetAlignWithMargins(true);
  typeDestinataire->Margins()->SetBounds(cons::kMargeLegende, 3, cons::kMargeDroite, 3);
  typeDestinataire->SetAlign(vcl::alTop);
  typeDestinataire->SetParent(this);
  typeDestinataire->SetColumns(2);
  typeDestinataire->GetItems()->Add(L"Entreprise");
  typeDestinataire->GetItems()->Add(L"Particulier");
  typeDestinataire->SetItemIndex(0);

  pnlNom = groupe(this, this, L"pnlNom");
  pnlReference = groupe(this, pnlNom, L"pnlReference");
  reference = cons::edition(this, pnlReference, L"reference", L"Référence :");
  cons::etoile(this, pnlReference, reference);
  Particulier = groupe(this, pnlNom, L"Particulier");
  civilite = cons::liste(this, Particulier, L"civilite", L"Civilité :");
  nom = cons::edition(this, Particulier, L"nom", L"Nom :");
  cons::etoile(this, Particulier, nom);
  prenom = cons::edition(this, Particulier, L"prenom", L"Prénom :");
  Entreprise = groupe(this, pnlNom, L"Entreprise");
  statut = cons::liste(this, Entreprise, L"statut", L"Statut :");
  siren = cons::edition(this, Entreprise, L"siren", L"Siren :");
  raisonsociale = cons::edition(this, Entreprise, L"raisonsociale", L"Raison sociale :");
  cons::etoile(this, Entreprise, raisonsociale);
  for (auto const* c : {L"M.", L"Mme", L"Mlle"}) civilite->GetItems()->Add(c);
  for (auto const* s : {L"SA", L"SARL", L"EURL", L"SAS", L"EI", L"SCI", L"SCP", L"SCM"}) statut->GetItems()->Add(s);
  // The legal form can only be picked from the list above, not typed.
  statut->SetReadOnly(true);
  // Hidden from the start because item 0 (company) is selected.
  Particulier->SetVisible(false);

  pnlContact = groupe(this, this, L"pnlContact");
  cons::titreSection(this, pnlContact, L"LblContact", L"Informations de contact");
  telFixe = cons::edition(this, pnlContact, L"telFixe", L"Téléphone fixe :");
  telPort = cons::edition(this, pnlContact, L"telPort", L"Portable :");
  fax = cons::edition(this, pnlContact, L"fax", L"Fax :");
  email = cons::edition(this, pnlContact, L"email", L"Email :");

  pnlAdresse = groupe(this, this, L"pnlAdresse");
  cons::titreSection(this, pnlAdresse, L"LblAdresse", L"Adresse");
  libelle = cons::edition(this, pnlAdresse, L"libelle", L"Libellé :");
  pays = cons::liste(this, pnlAdresse, L"pays", L"Pays :");
  ligne1 = cons::liste(this, pnlAdresse, L"ligne1", L"Ligne 1 :");
  pnlLigne2 = groupe(this, pnlAdresse, L"pnlLigne2");
  ligne2 = cons::edition(this, pnlLigne2, L"ligne2", L"Ligne 2 :");
  pnlLigne3 = groupe(this, pnlAdresse, L"pnlLigne3");
  ligne3 = cons::edition(this, pnlLigne3, L"ligne3", L"Ligne 3 :");
  pnlLigne4 = groupe(this, pnlAdresse, L"pnlLigne4");
  ligne4 = cons::edition(this, pnlLigne4, L"ligne4", L"Ligne 4 :");
  ville = cons::liste(this, pnlAdresse, L"ville", L"Ville :");
  pnlTag = groupe(this, pnlAdresse, L"pnlTag");
  tag = cons::edition(this, pnlTag, L"tag", L"Tag :");
  // Stars mark the address fields that must be filled.
  for (SSmartControl* c : std::initializer_list<SSmartControl*>{libelle, pays, ligne1, ville}) {
    cons::etoile(this, pnlAdresse, c);
  }
  libelle->SetText(L"Défaut");
  pays->SetText(L"fr");
  // The text of these two combos then changes only by typing or an explicit choice, never by
  // autocompletion or arrow keys.
  for (SComboBox* c : {ligne1, ville}) {
    c->SetAutoComplete(false);
    c->SetChangeTextWithArrowKeys(false);
  }
  // Each line in a row of its own height, which a hidden line 4 keeps.
  for (SPanel* p : {pnlLigne2, pnlLigne3, pnlLigne4}) p->SetHeight(cons::hauteurContenu(p));

  pnlAdresses = groupe(this, this, L"pnlAdresses");
  cons::titreSection(this, pnlAdresses, L"LblAdresses", L"Adresses");
  Adresses = new SListBox(this);
  Adresses->SetName(L"Adresses");
  Adresses->SetHeight(96);
  Adresses->SetAlignWithMargins(true);
  Adresses->Margins()->SetBounds(cons::kMargeLegende, 3, cons::kMargeDroite, 3);
  Adresses->SetAlign(vcl::alTop);
  Adresses->SetParent(pnlAdresses);
  auto* boutonsAdresses = cons::panneauBlanc(this, pnlAdresses, L"pnlBoutonsAdresses", vcl::alTop, 26);
  boutonsAdresses->SetAlignWithMargins(true);
  boutonsAdresses->Margins()->SetBounds(cons::kMargeLegende - 3, 0, cons::kMargeDroite, 3);
  Ajouter = cons::bouton(this, boutonsAdresses, L"Ajouter", L"Ajouter", vcl::alLeft);
  Modifier = cons::bouton(this, boutonsAdresses, L"Modifier", L"Modifier", vcl::alLeft);
  Supprimer = cons::bouton(this, boutonsAdresses, L"Supprimer", L"Supprimer", vcl::alLeft);
  Modifier->SetEnabled(false);
  Supprimer->SetEnabled(false);

  pnlBoutons = cons::panneauBlanc(this, this, L"pnlBoutons", vcl::alTop, 30);
  pnlBoutons->SetAlignWithMargins(true);
  pnlBoutons->Margins()->SetBounds(0, 6, cons::kMargeDroite, 0);
  Annuler = cons::bouton(this, pnlBoutons, L"Annuler", L"Annuler", vcl::alRight);
  Valider = cons::bouton(this, pnlBoutons, L"Valider", L"Valider", vcl::alRight);
  cons::noteObligatoire(this, this);

  typeDestinataire->OnSelChange = vcl::TNotifyEvent(this, &TFTiers::typeDestinataireSelChange);
  Adresses->OnSelChange = vcl::TNotifyEvent(this, &TFTiers::AdressesSelChange);
  Ajouter->OnClick = vcl::TNotifyEvent(this, &TFTiers::AjouterClick);
  Modifier->OnClick = vcl::TNotifyEvent(this, &TFTiers::ModifierClick);
  Supprimer->OnClick = vcl::TNotifyEvent(this, &TFTiers::SupprimerClick);
  Valider->OnClick = vcl::TNotifyEvent(this, &TFTiers::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFTiers::AnnulerClick);

  // Each field is given the table and column it is stored in, e.g. the reference goes to
  // tiers.reference.
  cons::limite(libelle, L"adresse", L"libelle");
  cons::limite(ligne1, L"adresse", L"ligne1");
  cons::limite(ligne2, L"adresse", L"ligne2");
  cons::limite(ligne3, L"adresse", L"ligne3");
  cons::limite(ligne4, L"adresse", L"ligne4");
  cons::limite(pays, L"adresse", L"pays");
  cons::limite(tag, L"adresse", L"tag");
  cons::limite(reference, L"tiers", L"reference");
  cons::limite(telFixe, L"tiers", L"telfixe");
  cons::limite(fax, L"tiers", L"fax");
  cons::limite(telPort, L"tiers", L"telport");
  cons::limite(email, L"tiers", L"mail");
  cons::limite(raisonsociale, L"entreprise", L"raisonsociale");
  cons::limite(siren, L"entreprise", L"siren");
  cons::limite(prenom, L"particulier", L"prenom");
  cons::limite(civilite, L"particulier", L"civilite");
  cons::limite(nom, L"particulier", L"nom");

  // The tag row shows only when the user's own sender has its "tagadresse" flag set.
  pnlTag->SetVisible(zyl::bavrin::expediteur::Moi(zyl::bd::Bdd::BD())->get(L"tagadresse").Booleen());
  // The French town list is loaded at start, whatever country is then selected.
  zyl::utils::ListeVilles::get()->Charge(zyl::utils::ListeVilles::fichierVilles(L"fr"));
  utiliseBAN = zyl::params::chargeur::utiliseBAN();
  if (!referenceInitiale.empty()) reference->SetText(referenceInitiale);
  // The reference as the entry form's lookup reads it, typed or pasted
  // (each pasted character comes through here): a non-breaking or other
  // blank is the space, a dash of any kind the hyphen. Kept as they came,
  // "DEST<non-breaking hyphen>002" made a look-alike of DEST-002 that no
  // search by the reference as typed found.
  reference->OnKeyPress = SOnKeyPress::Of([](vcl::TObject*, wchar_t& touche) {
    // Control characters (Enter, backspace) are below the space and pass unchanged.
    if (touche >= L' ') touche = zyl::utils::LitBlancOuTrait(touche);
  });

  zyl::chargeur::SaisieAdresse::Regles regles;
  regles.montreLigne4 = [this](bool) { montreLigne4(); };
  // saisie_ must exist before the handlers below are attached, because each of them, and the paste
  // lambda, dereferences it.
  saisie_ = std::make_unique<zyl::chargeur::SaisieAdresse>(
      zyl::chargeur::SaisieAdresse::Champs{this, pays, ligne1, ligne2, ligne3, ligne4, ville}, utiliseBAN, regles);
  pays->OnChange = vcl::TNotifyEvent(this, &TFTiers::paysChange);
  ville->OnChange = vcl::TNotifyEvent(this, &TFTiers::villeChange);
  ville->OnKeyPress = vcl::TKeyPressEvent(this, &TFTiers::villeKeyPress);
  ville->OnPaste = SOnPaste::Of([this](vcl::TObject*, std::wstring& texte) { saisie_->villeColle(texte); });
  ville->OnExit = vcl::TNotifyEvent(this, &TFTiers::villeExit);
  ligne1->OnChange = vcl::TNotifyEvent(this, &TFTiers::ligne1Change);
  ligne1->OnKeyPress = vcl::TKeyPressEvent(this, &TFTiers::ligne1KeyPress);

  zyl::bavrin::destinataire const& d = *destinataire;
  // A stored consignee keeps its type: the radio group is hidden, and only the matching identity
  // group is shown.
  if (!d.EstNouveau()) {
    SetCaption(L"Édition du destinataire " + texteChamp(d, L"nomcomplet"));
    typeDestinataire->SetVisible(false);
    // Any stored type other than "particulier", empty included, shows the company fields.
    typeDestinataire->SetItemIndex(texteChamp(d, L"type") == L"particulier" ? 1 : 0);
    montreType();
    struct {
      SCustomEdit* champ;
      wchar_t const* nom;
    } const champs[] = {{reference, L"reference"}, {telFixe, L"telfixe"},   {telPort, L"telport"},
                        {fax, L"fax"},             {email, L"mail"},        {civilite, L"civilite"},
                        {nom, L"nom"},             {prenom, L"prenom"},     {statut, L"statut"},
                        {raisonsociale, L"raisonsociale"}, {siren, L"siren"}, {libelle, L"libelle"}};
    for (auto const& c : champs) c.champ->SetText(texteChamp(d, c.nom));
    // Fills the hidden address entry from the stored consignee, so that enregistre, which reads it
    // back, writes the same values again.
    saisie_->copie(d);
    pnlAdresses->SetVisible(true);
    pnlAdresse->SetVisible(false);
    chargeAdresses();
  } else {
    pnlAdresses->SetVisible(false);
    pnlAdresse->SetVisible(true);
    // For a new consignee, each *.villes file in the towns folder, not its subfolders, adds its
    // simple name in lower case as a country choice.
    zyl::utils::Dossier villes(zyl::chemins::get(L"villes"));
    villes.liste(L"*.villes", zyl::utils::Dossier::SansSousDossiers);
    for (int i = 0; i < villes.nbrFichiers(); ++i) {
      pays->GetItems()->Add(zylwin::minuscules(villes.fichier(i)->nomSimple()));
    }
    pays->SetText(zyl::params::chargeur::paysDefaut());
  }
  // Runs last, after every visibility change above, because heights depend on what is shown.
  ajusteHauteur();
}

// The list lines carry their address objects, so the list is emptied through VideListe before the
// form goes.
TFTiers::~TFTiers() {
  zyl::VideListe(Adresses->GetItems());
  saisie_->videPropositions();
}

void TFTiers::montreType() {
  bool const entreprise = typeDestinataire->ItemIndex() == 0;
  Entreprise->SetVisible(entreprise);
  Particulier->SetVisible(!entreprise);
}

// The inner groups are resized first because the outer groups measure their content, inner groups
// included. The form is sized last. A group with nothing visible keeps 1 rather than 0.
void TFTiers::ajusteHauteur() {
  for (SPanel* p : {pnlReference, Particulier, Entreprise, pnlTag}) {
    p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  }
  for (SPanel* p : {pnlNom, pnlContact, pnlAdresse, pnlAdresses}) p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  SetClientHeight(cons::hauteurContenu(this));
}

void TFTiers::paysChange(vcl::TObject*) { saisie_->paysChange(); }
void TFTiers::villeChange(vcl::TObject*) { saisie_->villeChange(); }
void TFTiers::villeKeyPress(vcl::TObject*, wchar_t& touche) { saisie_->villeKeyPress(touche); }
void TFTiers::villeExit(vcl::TObject*) { saisie_->villeExit(); }
void TFTiers::ligne1KeyPress(vcl::TObject*, wchar_t& touche) { saisie_->ligne1KeyPress(touche); }

void TFTiers::ligne1Change(vcl::TObject*) { saisie_->ligne1Change(); }

void TFTiers::montreLigne4() { ligne4->SetVisible(!saisie_->modeService()); }

void TFTiers::typeDestinataireSelChange(vcl::TObject*) {
  montreType();
  ajusteHauteur();
}

// This is also the callback after TFAdresse stores an address or a deletion succeeds, so the list
// always shows the database's state.
void TFTiers::chargeAdresses(vcl::TObject*) {
  zyl::VideListe(Adresses->GetItems());
  long long const id = destinataire->get(L"id").Entier();
  // adresse::Liste takes an int, so an id outside int's range is refused, e.g. 3000000000 throws
  // rather than being truncated.
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
    throw zyl::except::ZYLException(L"Erreur", L"Identifiant de destinataire invalide : " + std::to_wstring(id), L"");
  }
  zyl::AjouteListe(Adresses->GetItems(), zyl::bavrin::adresse::Liste(zyl::bd::Bdd::BD(), static_cast<int>(id)));
  // Refreshes the edit and delete buttons for whatever selection the refilled list has.
  AdressesSelChange(Adresses);
}

void TFTiers::AdressesSelChange(vcl::TObject*) {
  bool const choisie = Adresses->ItemIndex() != -1;
  Modifier->SetEnabled(choisie);
  Supprimer->SetEnabled(choisie);
}

void TFTiers::AjouterClick(vcl::TObject*) {
  // The new address is bound to this consignee's id. The list is refilled only through the modal
  // form's callback, and garde shows any framework error raised while opening it.
  auto const adresse = boost::make_shared<zyl::bavrin::adresse>(zyl::bd::Bdd::BD(), true);
  adresse->set(L"idtiers", Variant(destinataire->get(L"id").Entier()));
  auto* fiche = new TFAdresse(adresse);
  zyl::chargeur::garde(this, [&] { fiche->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFTiers::chargeAdresses)); });
}

void TFTiers::ModifierClick(vcl::TObject*) {
  zyl::chargeur::modifieAdresse(this, Adresses, vcl::TNotifyEvent(this, &TFTiers::chargeAdresses));
}

void TFTiers::SupprimerClick(vcl::TObject*) {
  zyl::chargeur::demandeSuppression(this, Adresses, vcl::TNotifyEvent(this, &TFTiers::supprimeAdresse));
}

void TFTiers::supprimeAdresse(vcl::TObject*) {
  // The deletion and the refill run under separate guards: an error while deleting skips the
  // refill, and an error while refilling is shown on its own.
  bool const effacee = zyl::chargeur::garde(this, [this] {
    auto const adresse = zyl::ObjetDe(Adresses->GetItems(), Adresses->ItemIndex());
    // An empty line deletes nothing; garde still returns true and the list is refilled.
    if (adresse) zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été supprimé", [&] { adresse->erase(); });
  });
  if (effacee) zyl::chargeur::garde(this, [this] { chargeAdresses(); });
}

void TFTiers::ValiderClick(vcl::TObject*) {
  // The form closes only when enregistre raised no framework error; otherwise the message is shown
  // and the entries stay.
  if (zyl::chargeur::garde(this, [this] { enregistre(); })) validate();
}

void TFTiers::enregistre() {
  zyl::bavrin::destinataire& d = *destinataire;
  // The address shown of a stored consignee, left alone, gives its stored
  // values back.
  zyl::chargeur::SaisieAdresse::Adresse const adresse = saisie_->lue();
  std::pair<wchar_t const*, std::wstring> const champs[] = {
      {L"type", typeDestinataire->ItemIndex() == 0 ? L"entreprise" : L"particulier"},
      {L"reference", reference->GetString()},
      {L"telfixe", telFixe->GetString()},
      {L"telport", telPort->GetString()},
      {L"fax", fax->GetString()},
      {L"mail", email->GetString()},
      {L"civilite", civilite->GetString()},
      {L"nom", nom->GetString()},
      {L"prenom", prenom->GetString()},
      {L"statut", statut->GetString()},
      {L"raisonsociale", raisonsociale->GetString()},
      {L"siren", siren->GetString()},
      {L"libelle", libelle->GetString()},
  };
  // The identity and contact fields are set first, then the address fields, then the tag.
  for (auto const& [champ, valeur] : champs) d.set(champ, Variant(valeur));
  for (auto const& [champ, valeur] : adresse.champs()) d.set(champ, Variant(valeur));
  d.set(L"tag", Variant(tag->GetString()));
  // Runs once every field is set, so it sees the whole consignee.
  saisie_->valide(d);
  bool const nouveau = d.EstNouveau();
  // The width checks apply only to a new consignee.
  if (nouveau) {
    // Line 1 and line 4 each go into a column of their own width.
    auto const tropLongue = [](std::wstring const& ligne, wchar_t const* colonne) {
      int const largeur = zyl::bd::Bdd::BD()->largeurMax(L"adresse", colonne);
      return largeur > 0 && ligne.size() > static_cast<std::size_t>(largeur);
    };
    if (tropLongue(adresse.ligne1, L"ligne1") || tropLongue(adresse.ligne4, L"ligne4")) {
      throw zyl::except::ZYLException(L"Exception", L"La ligne d'adresse est trop longue.", L"");
    }
    // The server refused a town wider than its column with its raw text.
    if (std::wstring const tropLarge = zyl::chargeur::SaisieAdresse::refusLargeur(
            adresse, {L"adresse"}, L"Le code postal est obligatoire");
        !tropLarge.empty()) {
      throw zyl::except::ZYLException(L"Exception", tropLarge, L"");
    }
  }
  // insert or update runs inside attente::borne with the message that nothing was saved; any error
  // passes out to the garde in ValiderClick.
  zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été enregistré", [&] {
    if (nouveau) {
      d.insert();
    } else {
      d.update();
    }
  });
}

void TFTiers::AnnulerClick(vcl::TObject*) { cancel(); }
