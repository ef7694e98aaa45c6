#include "zyl/chargeur/FenSaisieLV.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <sstream>
#include <tuple>

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "Garde.h"
#include "SaisieAdresse.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/edit.h"
#include "hurnet/hbox.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/listbox.h"
#include "hurnet/listview.h"
#include "hurnet/panel.h"
#include "hurnet/radiobutton.h"
#include "hurnet/spinedit.h"
#include "vcl/forms/Application.h"
#include "vcl/system/DateTime.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/flux.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chargeur/Etiquettes.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/chargeur/Poids.h"
#include "zyl/chemins.h"
#include "zyl/chrono.h"
#include "zyl/dossier.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/ihm/Statut.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/metier/tri/ClesTri.h"
#include "zyl/params/chargeur.h"
#include "zyl/time.h"
#include "zyl/webapi.h"
#include "zylwin/text.h"

namespace cons = zyl::chargeur::construction;
namespace ch = zyl::params::chargeur;
using zyl::Variant;
using zyl::bd::Bdd;

namespace {

constexpr wchar_t kEntreeLV = 13;
constexpr wchar_t kBlancLV = 32;
constexpr vcl::WORD kRetourArriereLV = 8;
constexpr vcl::WORD kSupprLV = 46;

// A group of rows, as high as what it shows.
SPanel* groupeLV(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom) {
  return cons::panneauBlanc(owner, parent, nom, vcl::alTop, 1);
}

// A row of its own for one control and its caption.
template <class T>
T* rangeeLV(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, std::wstring const& legende,
          int hauteur = 21) {
  auto* c = new T(owner);
  c->SetName(nom);
  c->SetParentFont(false);
  c->SetFontName(L"Tahoma");
  c->SetFontSize(8);
  c->SetHeight(hauteur);
  c->SetAlignWithMargins(true);
  c->Margins()->SetBounds(cons::kMargeLegende, 3, cons::kMargeDroite, 3);
  c->SetAlign(vcl::alTop);
  c->SetParent(parent);
  if (!legende.empty()) cons::legende(owner, parent, L"Lbl" + nom, legende, c);
  return c;
}

SCheckBox* caseACocherLV(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                       std::wstring const& libelle) {
  auto* c = new SCheckBox(owner);
  c->SetName(nom);
  c->SetCaption(libelle);
  c->SetParentFont(false);
  c->SetFontName(L"Tahoma");
  c->SetFontSize(8);
  c->SetHeight(19);
  c->SetAlignWithMargins(true);
  c->Margins()->SetBounds(3, 2, 3, 2);
  c->SetParent(parent);
  return c;
}

// Takes the keyboard when the control can have it (a form waiting behind a
// dialog cannot).
void prendFocus(vcl::TWinControl* c) {
  if (c->CanFocus()) c->SetFocus();
}

// The object of the selected item; a combo without one names what is
// missing rather than handing on a null handle.
boost::shared_ptr<zyl::metier::Objet> objetChoisi(SComboBox const* combo, wchar_t const* quoi) {
  auto objet = zyl::ObjetDe(combo->GetItems(), combo->GetItemIndex());
  if (!objet) throw std::invalid_argument("aucun objet choisi : " + zyl::toUtf8(quoi));
  return objet;
}

// The first two blank-separated words of a city field: postal code, city.
std::pair<std::wstring, std::wstring> motsVille(std::wstring const& texte) {
  std::wistringstream mots(texte);
  std::wstring codePostal, ville;
  mots >> codePostal >> ville;
  return {codePostal, ville};
}

// The delivery address as typed. With the address service for France,
// line 1 shows the former commune in brackets: it is split off into line 4.
struct AdresseTapee {
  std::wstring ligne1, ligne2, ligne3, ligne4, codePostal, ville, pays;
};

AdresseTapee litAdresse(TFSaisieLV const& f) {
  AdresseTapee a{f.AdresseLigne1->Text(), f.AdresseLigne2->Text(), f.AdresseLigne3->Text(), f.AdresseLigne4->Text(),
                 {}, {}, f.AdressePays->Text()};
  if (f.utiliseBAN && a.pays == L"fr") zyl::WebAPI::ExtraitAncienneCommune(f.AdresseLigne1->Text(), a.ligne1, a.ligne4);
  std::tie(a.codePostal, a.ville) = motsVille(f.AdresseVille->Text());
  return a;
}

// The typed address into an address object, its label and tag aside.
void copieAdresseTapee(AdresseTapee const& tapee, zyl::metier::Objet& a) {
  a.set(L"codepostal", Variant(tapee.codePostal));
  a.set(L"ville", Variant(tapee.ville));
  a.set(L"pays", Variant(tapee.pays));
  a.set(L"ligne1", Variant(tapee.ligne1));
  a.set(L"ligne2", Variant(tapee.ligne2));
  a.set(L"ligne3", Variant(tapee.ligne3));
  a.set(L"ligne4", Variant(tapee.ligne4));
}

bool estChiffreLV(wchar_t c) { return c >= L'0' && c <= L'9'; }

// What the status line says of a saved note: its number, which its parcels
// carry.
std::wstring noteEnregistree(zyl::metier::ListeObjets const& conteneurs) {
  std::wstring const numero = conteneurs.empty() ? std::wstring() : conteneurs.front()->get(L"lv_numero").Chaine();
  return L"Lettre de voiture " + (numero.empty() ? std::wstring() : numero + L" ") + L"enregistrée.";
}

}  // namespace

// ============================================================== construction

TFSaisieLV::TFSaisieLV() : TFZYLDialog(nullptr, L"FSaisieLV") {
  zyl::utils::chrono chronometre(&zyl::log::debug, L"Ouverture de la fiche saisie LV du module chargeur");
  construit();
  try {
    ouvre();
  } catch (...) {
    videListes();
    throw;
  }
}

TFSaisieLV::~TFSaisieLV() { videListes(); }

void TFSaisieLV::videListes() {
  // The lists own the holders they carry.
  for (SComboBox* c : {Operateur, Marchandise, Instructions, AdresseExpedition, Destinataire, Flux, Adresse}) {
    zyl::VideListe(c->GetItems());
  }
  saisie_->videPropositions();
}

void TFSaisieLV::construit() {
  SetClientWidth(720);
  Titre->SetCaption(L"Saisie d'une lettre de voiture");

  // Expédition
  pnlExpedition = groupeLV(this, this, L"pnlExpedition");
  cons::titreSection(this, pnlExpedition, L"LblExpedition", L"Expédition");
  pnlAdresseExpedition = groupeLV(this, pnlExpedition, L"pnlAdresseExpedition");
  AdresseExpedition = cons::liste(this, pnlAdresseExpedition, L"AdresseExpedition", L"Depuis :");
  cons::etoile(this, pnlAdresseExpedition, AdresseExpedition);
  pnlFlux = groupeLV(this, pnlExpedition, L"pnlFlux");
  Flux = cons::liste(this, pnlFlux, L"Flux", L"Flux :");
  cons::etoile(this, pnlFlux, Flux);
  pnlExpedition->SetVisible(false);

  // Destination
  pnlDestination = cons::panneauBlanc(this, this, L"pnlDestination", vcl::alTop, 22);
  // The link stands right of the heading.
  auto* titreDestination = cons::titreSection(this, pnlDestination, L"LblDestination", L"Destination");
  titreDestination->SetAlign(vcl::alNone);
  titreDestination->SetLeft(12);
  titreDestination->SetTop(6);
  NouveauDestinataire = cons::lien(this, pnlDestination, L"NouveauDestinataire", L"Nouveau destinataire", vcl::alNone);
  NouveauDestinataire->SetLeft(titreDestination->Left() + titreDestination->Width() + 16);
  NouveauDestinataire->SetTop(6);
  pnlDestinataire = groupeLV(this, this, L"pnlDestinataire");
  Destinataire = cons::liste(this, pnlDestinataire, L"Destinataire", L"Destinataire :");
  cons::etoile(this, pnlDestinataire, Destinataire);
  pnlChoixAdresse = groupeLV(this, pnlDestinataire, L"pnlChoixAdresse");
  Adresse = cons::liste(this, pnlChoixAdresse, L"Adresse", L"Adresse :");
  AdresseLigne1 = cons::liste(this, pnlChoixAdresse, L"AdresseLigne1", L"Ligne 1 :");
  AdresseLigne2 = cons::edition(this, pnlChoixAdresse, L"AdresseLigne2", L"Ligne 2 :");
  AdresseLigne3 = cons::edition(this, pnlChoixAdresse, L"AdresseLigne3", L"Ligne 3 :");
  AdresseLigne4 = cons::edition(this, pnlChoixAdresse, L"AdresseLigne4", L"Ligne 4 :");
  AdresseVille = cons::liste(this, pnlChoixAdresse, L"AdresseVille", L"Ville :");
  AdressePays = cons::liste(this, pnlChoixAdresse, L"AdressePays", L"Pays :");
  pnlTag = groupeLV(this, pnlChoixAdresse, L"pnlTag");
  AdresseTag = cons::edition(this, pnlTag, L"AdresseTag", L"Tag :");
  for (SSmartControl* c : std::initializer_list<SSmartControl*>{Adresse, AdresseLigne1, AdresseVille, AdressePays}) {
    cons::etoile(this, pnlChoixAdresse, c);
  }
  for (SComboBox* c : {Adresse, AdresseLigne1, AdresseVille, AdressePays}) c->SetTabStop(false);
  AdresseLigne1->SetAutoComplete(false);
  AdresseLigne1->SetChangeTextWithArrowKeys(false);
  pnlChoixAdresse->SetVisible(false);
  zyl::chargeur::SaisieAdresse::Regles regles;
  regles.paysEnMinuscules = true;
  regles.montreLigne4 = [this](bool service) {
    AdresseLigne4->SetVisible(!service);
    ajusteHauteur();
  };
  saisie_ = std::make_unique<zyl::chargeur::SaisieAdresse>(
      zyl::chargeur::SaisieAdresse::Champs{this, AdressePays, AdresseLigne1, AdresseLigne2, AdresseLigne3,
                                           AdresseLigne4, AdresseVille},
      utiliseBAN, regles);

  // Colis
  pnlConteneurs = groupeLV(this, this, L"pnlConteneurs");
  cons::titreSection(this, pnlConteneurs, L"LblColis", L"Colis");
  pnlAjoutColis = groupeLV(this, pnlConteneurs, L"pnlAjoutColis");
  NbColis = rangeeLV<SSpinEdit>(this, pnlAjoutColis, L"NbColis", L"Nombre :");
  NbColis->SetMin(1);
  NbColis->SetMax(9999);
  NbColis->SetStep(1);
  NbColis->SetValue(1);
  cons::etoile(this, pnlAjoutColis, NbColis);
  Poids = rangeeLV<SSpinEdit>(this, pnlAjoutColis, L"Poids", L"Poids :");
  Poids->SetMin(0);
  Poids->SetMax(9999);
  Poids->SetStep(1);
  Poids->SetValue(1);
  cons::etoile(this, pnlAjoutColis, Poids);
  pnlMarchandise = groupeLV(this, pnlAjoutColis, L"pnlMarchandise");
  Marchandise = cons::liste(this, pnlMarchandise, L"Marchandise", L"Marchandise :");
  cons::etoile(this, pnlMarchandise, Marchandise);
  pnlOperateur = groupeLV(this, pnlAjoutColis, L"pnlOperateur");
  Operateur = cons::liste(this, pnlOperateur, L"Operateur", L"Opérateur :");
  SHBox4 = new SHBox(this);
  SHBox4->SetName(L"SHBox4");
  SHBox4->SetHeight(27);
  SHBox4->SetAlignWithMargins(true);
  SHBox4->Margins()->SetBounds(cons::kMargeLegende, 0, cons::kMargeDroite, 0);
  SHBox4->SetAlign(vcl::alTop);
  SHBox4->SetParent(pnlAjoutColis);
  pnlTagConteneur = cons::panneauBlanc(this, SHBox4, L"pnlTagConteneur", vcl::alNone, 27);
  TagConteneur = new SEdit(this);
  TagConteneur->SetName(L"TagConteneur");
  TagConteneur->SetParentFont(false);
  TagConteneur->SetFontName(L"Tahoma");
  TagConteneur->SetFontSize(8);
  TagConteneur->SetHeight(21);
  TagConteneur->SetAlignWithMargins(true);
  TagConteneur->Margins()->SetBounds(40, 3, 8, 3);
  TagConteneur->SetAlign(vcl::alTop);
  TagConteneur->SetParent(pnlTagConteneur);
  cons::legende(this, pnlTagConteneur, L"LblTagConteneur", L"Tag :", TagConteneur);
  Total = new SRadioButton(this);
  Total->SetName(L"Total");
  Unitaire = new SRadioButton(this);
  Unitaire->SetName(L"Unitaire");
  for (auto [bouton, libelle] : {std::pair{Total, L"Total"}, std::pair{Unitaire, L"Unitaire"}}) {
    bouton->SetCaption(libelle);
    bouton->SetParentFont(false);
    bouton->SetFontName(L"Tahoma");
    bouton->SetFontSize(8);
    bouton->SetHeight(19);
    bouton->SetAlignWithMargins(true);
    bouton->Margins()->SetBounds(8, 4, 3, 4);
    bouton->SetParent(SHBox4);
  }
  Total->SetChecked(true);
  pnlBoutonsColis = cons::panneauBlanc(this, pnlConteneurs, L"pnlBoutonsColis", vcl::alTop, 30);
  pnlBoutonsColis->SetAlignWithMargins(true);
  pnlBoutonsColis->Margins()->SetBounds(cons::kMargeLegende - 3, 0, cons::kMargeDroite, 0);
  Ajouter = cons::bouton(this, pnlBoutonsColis, L"Ajouter", L"Ajouter", vcl::alLeft);
  AjouterAutresColis =
      cons::bouton(this, pnlBoutonsColis, L"AjouterAutresColis", L"Ajouter d'autres colis", vcl::alLeft);
  AjouterAutresColis->SetWidth(160);
  AjouterAutresColis->SetVisible(false);
  Ajouter->SetTabStop(false);
  AjouterAutresColis->SetTabStop(false);
  Colis = rangeeLV<SListBox>(this, pnlConteneurs, L"Colis", L"", 80);
  Colis->SetVisible(false);
  pnlBoutonsColis->SetTop(Colis->Top() + Colis->Height() + 10);

  // Références
  pnlReference = groupeLV(this, this, L"pnlReference");
  cons::titreSection(this, pnlReference, L"LblReferences", L"Références");
  auto* ligneReference = cons::panneauBlanc(this, pnlReference, L"pnlSaisieReference", vcl::alTop, 27);
  Plus = cons::bouton(this, ligneReference, L"Plus", L"+", vcl::alRight);
  Plus->SetWidth(24);
  Plus->SetVisible(false);
  Reference = rangeeLV<SEdit>(this, ligneReference, L"Reference", L"Référence :");
  Reference->Margins()->SetBounds(cons::kMargeLegende, 3, cons::kMargeDroite, 3);
  Reference->SetAlign(vcl::alClient);
  pnlReferences = groupeLV(this, pnlReference, L"pnlReferences");
  References = rangeeLV<SListView>(this, pnlReferences, L"References", L"", 40);
  pnlReferences->SetVisible(false);

  // Informations spécifiques
  pnlDivers = groupeLV(this, this, L"pnlDivers");
  cons::titreSection(this, pnlDivers, L"LblDivers", L"Informations spécifiques");
  Instructions = cons::liste(this, pnlDivers, L"Instructions", L"Instructions :");
  Instructions->SetTabStop(false);
  auto* options = new SHBox(this);
  options->SetName(L"SHBoxOptions");
  options->SetHeight(23);
  options->SetAlignWithMargins(true);
  options->Margins()->SetBounds(cons::kMargeLegende, 0, cons::kMargeDroite, 0);
  options->SetAlign(vcl::alTop);
  options->SetParent(pnlDivers);
  LivHayon = caseACocherLV(this, options, L"LivHayon", L"Livraison avec hayon");
  LivSamedi = caseACocherLV(this, options, L"LivSamedi", L"Livraison samedi");
  LivSurChantier = caseACocherLV(this, options, L"LivSurChantier", L"Livraison sur chantier");
  auto* montants = new SHBox(this);
  montants->SetName(L"SHBoxMontants");
  montants->SetHeight(27);
  montants->SetAlignWithMargins(true);
  montants->Margins()->SetBounds(cons::kMargeLegende, 0, cons::kMargeDroite, 0);
  montants->SetAlign(vcl::alTop);
  montants->SetParent(pnlDivers);
  auto montant = [&](wchar_t const* nom, wchar_t const* legende) {
    auto* p = cons::panneauBlanc(this, montants, std::wstring(L"pnl") + nom, vcl::alNone, 27);
    auto* s = new SSpinEdit(this);
    s->SetName(nom);
    s->SetParentFont(false);
    s->SetFontName(L"Tahoma");
    s->SetFontSize(8);
    s->SetHeight(21);
    s->SetAlignWithMargins(true);
    s->Margins()->SetBounds(48, 3, 8, 3);
    s->SetAlign(vcl::alTop);
    s->SetParent(p);
    s->SetMin(0);
    s->SetMax(21474836.47);
    s->SetStep(1);
    s->SetValue(0);
    s->SetTabStop(false);
    s->OnKeyPress = SOnKeyPress::Of([](vcl::TObject*, wchar_t& k) { zyl::chargeur::toucheNumerique(k, true); });
    cons::legende(this, p, std::wstring(L"Lbl") + nom, legende, s);
    return s;
  };
  CR = montant(L"CR", L"CR :");
  VD = montant(L"VD", L"Valeur :");
  auto* pnlPortDu = cons::panneauBlanc(this, montants, L"pnlPortDu", vcl::alNone, 27);
  PortDu = caseACocherLV(this, pnlPortDu, L"PortDu", L"Port dû :");
  PortDu->SetAlign(vcl::alTop);
  Message = cons::edition(this, pnlDivers, L"Message", L"Message :");
  pnlLvPlanifiable = groupeLV(this, pnlDivers, L"pnlLvPlanifiable");
  DateCloturePrevue = rangeeLV<SDatePicker>(this, pnlLvPlanifiable, L"DateCloturePrevue", L"Date clôture :");
  DateCloturePrevue->SetTabStop(false);
  DateCloturePrevue->Margins()->SetRight(720 - cons::kMargeLegende - 120);

  // Boutons
  pnlBoutons = cons::panneauBlanc(this, this, L"pnlBoutons", vcl::alTop, 30);
  pnlBoutons->SetAlignWithMargins(true);
  pnlBoutons->Margins()->SetBounds(0, 6, cons::kMargeDroite, 0);
  Annuler = cons::bouton(this, pnlBoutons, L"Annuler", L"Annuler", vcl::alRight);
  Valider = cons::bouton(this, pnlBoutons, L"Valider", L"Valider", vcl::alRight);
  cons::noteObligatoire(this, this);

  // Tab order of the sections: shipping, consignee, parcels, references,
  // buttons, then the specific information.
  int ordre = 0;
  for (SPanel* p : {pnlExpedition, pnlDestinataire, pnlConteneurs, pnlReference, pnlBoutons, pnlDivers}) {
    p->SetTabOrder(ordre++);
  }

  // Events.
  Destinataire->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::DestinataireChange);
  Destinataire->SetOnSelChange(vcl::TNotifyEvent(this, &TFSaisieLV::DestinataireChange));
  Destinataire->OnExit = vcl::TNotifyEvent(this, &TFSaisieLV::DestinataireExit);
  Destinataire->OnKeyPress = SOnKeyPress(this, &TFSaisieLV::DestinataireKeyPress);
  NouveauDestinataire->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::NouveauDestinataireClick);
  Adresse->SetOnSelChange(vcl::TNotifyEvent(this, &TFSaisieLV::AdresseChange));
  AdressePays->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::AdressePaysChange);
  AdresseVille->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::AdresseVilleChange);
  AdresseVille->OnKeyPress = vcl::TKeyPressEvent(this, &TFSaisieLV::AdresseVilleKeyPress);
  AdresseVille->OnExit = vcl::TNotifyEvent(this, &TFSaisieLV::AdresseVilleExit);
  AdresseLigne1->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::AdresseLigne1OnChange);
  AdresseLigne1->OnKeyPress = vcl::TKeyPressEvent(this, &TFSaisieLV::AdresseLigne1KeyPress);
  NbColis->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::NbColisChange);
  for (SCustomEdit* c : std::initializer_list<SCustomEdit*>{NbColis, Poids, Marchandise, Operateur}) {
    c->OnKeyPress = SOnKeyPress(this, &TFSaisieLV::ColisKeyPress);
  }
  Colis->OnKeyPress = vcl::TKeyPressEvent(this, &TFSaisieLV::ColisKeyPress);
  Colis->OnKeyUp = vcl::TKeyEvent(this, &TFSaisieLV::ColisKeyUp);
  // A refused group is told over the form, as the other refusals.
  Ajouter->OnClick = vcl::TNotifyEvent::Of([this](vcl::TObject*) { ajouteColis(); });
  AjouterAutresColis->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::AjouterAutresColisClick);
  Reference->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::ReferenceChange);
  Reference->OnKeyPress = SOnKeyPress(this, &TFSaisieLV::ReferenceKeyPress);
  Plus->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::PlusClick);
  References->OnKeyUp = vcl::TKeyEvent(this, &TFSaisieLV::ReferencesKeyUp);
  References->OnItemsChanged = vcl::TNotifyEvent(this, &TFSaisieLV::ReferencesItemsChanged);
  Valider->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::AnnulerClick);
  OnResize = vcl::TNotifyEvent(this, &TFSaisieLV::FormResize);
}

void TFSaisieLV::ouvre() {
  cons::limite(Reference, L"commande", L"reference");
  cons::limite(Instructions, L"lv", L"instructions");
  cons::limite(Message, L"lv", L"message");
  cons::limite(Marchandise, L"conteneur", L"marchandise");
  cons::limite(Operateur, L"conteneur", L"operateur");
  cons::limite(AdresseLigne1, L"adresse", L"ligne1");
  cons::limite(AdresseLigne2, L"adresse", L"ligne2");
  cons::limite(AdresseLigne3, L"adresse", L"ligne3");
  cons::limite(AdresseLigne4, L"adresse", L"ligne4");
  cons::limite(AdressePays, L"adresse", L"pays");
  cons::limite(TagConteneur, L"conteneur", L"tag");

  // Countries: those with a city file.
  zyl::utils::Dossier villes(zyl::chemins::get(L"villes"));
  villes.liste(L"*.villes", zyl::utils::Dossier::SansSousDossiers);
  for (int i = 0; i < villes.nbrFichiers(); ++i) {
    if (villes.fichier(i)->estRepertoire()) continue;
    AdressePays->GetItems()->Add(zylwin::minuscules(villes.fichier(i)->nomSimple()));
  }
  AdressePays->SetText(ch::paysDefaut());

  auto const moi = zyl::bavrin::expediteur::Moi(Bdd::BD());
  zyl::AjouteListe(AdresseExpedition->GetItems(), moi->adresses());
  if (AdresseExpedition->GetItems()->Count() > 0) AdresseExpedition->SetItemIndex(0);
  pnlAdresseExpedition->SetVisible(AdresseExpedition->GetItems()->Count() != 1);

  long long const limite = moi->get(L"limitecolis").Entier();
  limiteColis = static_cast<int>(std::clamp<long long>(limite, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));

  zyl::AjouteListe(Flux->GetItems(), zyl::bavrin::flux::Liste(Bdd::BD()));
  if (Flux->GetItems()->Count() == 1) {
    Flux->SetItemIndex(0);
    pnlFlux->SetVisible(false);
  } else if (ch::fluxAutoSelect()) {
    selectionneFluxHoraire();
  } else if (Flux->GetItems()->Count() > 0) {
    Flux->SetItemIndex(0);
  }
  pnlExpedition->SetVisible(pnlAdresseExpedition->Visible() || pnlFlux->Visible());

  // The sort field goes into a query: only a field name is taken.
  std::wstring tri = ch::triDestinataire();
  if (!zyl::metier::tri::ClesTri::EstNomValide(tri)) {
    zyl::log::error(L"Champ de tri des destinataires invalide : " + tri + L" ; tri par nomcomplet");
    tri = L"nomcomplet";
  }
  auto const destinataires = zyl::bavrin::destinataire::Liste(
      Bdd::BD(), zyl::metier::tri::ClesTri{{tri, zyl::metier::tri::Croissant}}, L"", L"", L"");
  zyl::AjouteListe(Destinataire->GetItems(), zyl::ObjetsMetier(destinataires.begin(), destinataires.end()));

  auto const expediteur = zyl::bavrin::expediteur::Moi(Bdd::BD());
  pnlTag->SetVisible(expediteur->get(L"tagadresse").Booleen());
  if (ch::marchandiseAutocomplete()) zyl::AjouteListe(Marchandise->GetItems(), expediteur->marchandises());
  zyl::AjouteListe(Instructions->GetItems(), expediteur->instructions());
  if (ch::operateurAutocomplete()) zyl::AjouteListe(Operateur->GetItems(), expediteur->operateurs());
  pnlLvPlanifiable->SetVisible(expediteur->get(L"lvplanifiable").Booleen());
  Marchandise->SetText(ch::marchandiseDefaut());
  pnlOperateur->SetVisible(ch::operateurPresent());
  pnlReference->SetVisible(ch::referencePresent());
  referenceUnique = ch::referenceUnique();
  referenceControle = ch::referenceControle();
  bool const total = ch::poidsSaisieTotal();
  Total->SetChecked(total);
  Unitaire->SetChecked(!total);
  SHBox4->SetVisible(ch::poidsChoixSaisie());
  Poids->SetValue(ch::poidsDefaut() / 1000.0);
  pnlTagConteneur->SetVisible(ch::tagConteneur());
  bool const interdit = ch::modificationCarnetInterdite();
  NouveauDestinataire->SetVisible(!interdit);
  for (SCustomEdit* c : std::initializer_list<SCustomEdit*>{AdresseLigne1, AdresseLigne2, AdresseLigne3,
                                                            AdresseLigne4, AdresseVille, AdressePays, AdresseTag}) {
    c->SetReadOnly(interdit);
  }
  autocompletionDestinataire = ch::autocompletionDestinataire();
  utiliseBAN = ch::utiliseBAN();
  ajusteHauteur();
}

void TFSaisieLV::selectionneFluxHoraire() {
  // By label, so that the earliest label wins among equal times.
  std::map<std::wstring, zyl::time> horaires;
  vcl::TStrings const* items = Flux->GetItems();
  for (int i = 0; i < items->Count(); ++i) {
    std::wstring const texte = items->Strings(i);
    if (texte.size() < 5 || !estChiffreLV(texte[0]) || !estChiffreLV(texte[1]) || (texte[2] != L'h' && texte[2] != L'H') ||
        !estChiffreLV(texte[3]) || !estChiffreLV(texte[4])) {
      continue;
    }
    zyl::time const heure(texte);
    horaires[texte] = heure;
    zyl::log::debug(texte + L" : " + heure.ToString() + L" - diff : " + (heure - zyl::time()).ToString());
  }
  zyl::time const maintenant;
  for (auto const& [texte, heure] : horaires) {
    if (heure > maintenant) {
      zyl::log::debug(texte);
      Flux->SetItemIndex(items->IndexOf(texte));
      Flux->SetText(texte);
      return;
    }
  }
  if (items->Count() > 0) Flux->SetItemIndex(0);
}

void TFSaisieLV::ajusteHauteur() {
  for (SPanel* p : {pnlAdresseExpedition, pnlFlux, pnlTag, pnlMarchandise, pnlOperateur, pnlReferences,
                    pnlLvPlanifiable}) {
    p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  }
  for (SPanel* p : {pnlExpedition, pnlChoixAdresse, pnlAjoutColis}) p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  for (SPanel* p : {pnlDestinataire, pnlConteneurs, pnlReference, pnlDivers}) {
    p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  }
  SetClientHeight(cons::hauteurContenu(this));
}

// ================================================================ consignee

void TFSaisieLV::DestinataireChange(vcl::TObject*) {
  if (autocompletionDestinataire) chargeAdresses();
}

void TFSaisieLV::DestinataireExit(vcl::TObject*) {
  if (!autocompletionDestinataire) chargeAdresses();
}

void TFSaisieLV::DestinataireKeyPress(vcl::TObject*, wchar_t& key) {
  if (key != kEntreeLV || Destinataire->Text().empty() || Destinataire->GetItemIndex() != -1) return;
  std::wstring const reference = Destinataire->Text();
  zyl::chargeur::garde(this, [&] {
    auto const nouveau = boost::make_shared<zyl::bavrin::destinataire>(Bdd::BD(), true);
    auto* fiche = new TFTiers(nouveau, reference);
    fiche->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFSaisieLV::rechargeDestinataires));
  });
}

void TFSaisieLV::NouveauDestinataireClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [&] {
    auto const nouveau = boost::make_shared<zyl::bavrin::destinataire>(Bdd::BD(), true);
    auto* fiche = new TFTiers(nouveau, L"");
    fiche->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFSaisieLV::rechargeDestinataires));
  });
}

void TFSaisieLV::chargeAdresses() {
  zyl::VideListe(Adresse->GetItems());
  auto const destinataire = zyl::ObjetDe(Destinataire->GetItems(), Destinataire->GetItemIndex());
  if (!destinataire) {
    Adresse->SetText(L"");
  } else {
    // The fields filled here ask for no proposals; the handlers come back
    // on every way out.
    zyl::chargeur::Detache ligne1(AdresseLigne1->OnChange);
    zyl::chargeur::Detache ville(AdresseVille->OnChange);
    long long const id = destinataire->get(L"id").Entier();
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
      throw zyl::except::ZYLException(L"Erreur", L"Identifiant de destinataire invalide : " + std::to_wstring(id),
                                      L"");
    }
    zyl::AjouteListe(Adresse->GetItems(), zyl::bavrin::adresse::Liste(Bdd::BD(), static_cast<int>(id)));
    if (Adresse->GetItems()->Count() > 0) Adresse->SetItemIndex(0);
  }
  pnlChoixAdresse->SetVisible(Adresse->GetItems()->Count() > 0);
  ajusteHauteur();
  Invalidate();
}

void TFSaisieLV::rechargeDestinataires(vcl::TObject* sender) {
  auto* fiche = dynamic_cast<TFTiers*>(sender);
  zyl::chargeur::garde(this, [&] {
    zyl::VideListe(Destinataire->GetItems());
    auto const destinataires = zyl::bavrin::destinataire::Liste(
        Bdd::BD(), zyl::metier::tri::ClesTri{{L"nomcomplet", zyl::metier::tri::Croissant}}, L"", L"", L"");
    zyl::AjouteListe(Destinataire->GetItems(), zyl::ObjetsMetier(destinataires.begin(), destinataires.end()));
    int const n = Destinataire->GetItems()->Count();
    if (n == 0) return;
    int choisi = n - 1;
    if (fiche != nullptr && fiche->destinataire) {
      Variant const reference = fiche->destinataire->get(L"reference");
      for (int i = 0; i < n; ++i) {
        if (zyl::ObjetDe(Destinataire->GetItems(), i)->get(L"reference") == reference) {
          choisi = i;
          break;
        }
      }
    }
    Destinataire->SetItemIndex(choisi);
    Destinataire->SetText(Destinataire->GetItems()->Strings(choisi));
  });
}

// ========================================================== delivery address

void TFSaisieLV::AdressePaysChange(vcl::TObject*) { saisie_->paysChange(); }
void TFSaisieLV::AdresseVilleChange(vcl::TObject*) { saisie_->villeChange(); }
void TFSaisieLV::AdresseVilleKeyPress(vcl::TObject*, wchar_t& touche) { saisie_->villeKeyPress(touche); }
void TFSaisieLV::AdresseVilleExit(vcl::TObject*) { saisie_->villeExit(); }
void TFSaisieLV::AdresseLigne1OnChange(vcl::TObject*) { saisie_->ligne1Change(); }
void TFSaisieLV::AdresseLigne1KeyPress(vcl::TObject*, wchar_t& touche) { saisie_->ligne1KeyPress(touche); }

void TFSaisieLV::AdresseChange(vcl::TObject*) {
  auto const adresse = zyl::ObjetDe(Adresse->GetItems(), Adresse->GetItemIndex());
  if (adresse) {
    AdresseTag->SetText(adresse->get(L"tag").Chaine());
    saisie_->copie(*adresse);
  }
  ajusteHauteur();
}

// ================================================== parcels and references

void TFSaisieLV::NbColisChange(vcl::TObject*) {
  if (limiteColis == 0) return;
  long long const deja = std::accumulate(lignesColis.begin(), lignesColis.end(), 0LL,
                                         [](long long s, auto const& g) { return s + g.nombre; });
  long long const reste = static_cast<long long>(limiteColis) - deja;
  if (NbColis->GetValue() > static_cast<double>(reste)) NbColis->SetValue(static_cast<double>(reste));
}

void TFSaisieLV::AjouterClick(vcl::TObject*) {
  if (ch::operateurObligatoire() && Operateur->Text().empty()) {
    throw zyl::except::ZYLException(L"Erreur", L"L'opérateur est obligatoire", L"");
  }
  if (Marchandise->Text().empty()) throw zyl::except::ZYLException(L"Erreur", L"La marchandise est obligatoire", L"");
  double const kilos = Poids->GetValue();
  if (!(kilos > 0)) throw zyl::except::ZYLException(L"Erreur", L"Le poids doit être supérieur à 0.", L"");
  zyl::bavrin::lv::ligneColis groupe;
  groupe.marchandise = Marchandise->Text();
  groupe.operateur = Operateur->Text();
  groupe.nombre = static_cast<int>(NbColis->GetValue());
  groupe.poids = zyl::chargeur::poidsGroupe(kilos, groupe.nombre, Unitaire->Checked());
  groupe.tag = TagConteneur->Text();
  // The note's total must fit too.
  std::vector<zyl::bavrin::lv::ligneColis> groupes = lignesColis;
  groupes.push_back(groupe);
  zyl::chargeur::poidsTotal(groupes);
  lignesColis = std::move(groupes);
  afficheColis();
  basculeColis();
}

void TFSaisieLV::ColisKeyPress(vcl::TObject* sender, wchar_t& key) {
  if (sender == NbColis || sender == Poids) zyl::chargeur::toucheNumerique(key, sender == Poids);
  if (key == kEntreeLV) ajouteColis();
}

void TFSaisieLV::ajouteColis() {
  zyl::chargeur::garde(this, [this] { AjouterClick(Ajouter); });
}

void TFSaisieLV::AjouterAutresColisClick(vcl::TObject*) { basculeColis(); }

void TFSaisieLV::ColisKeyUp(vcl::TObject*, vcl::WORD& key, vcl::TShiftState) {
  int const i = Colis->ItemIndex();
  if (key != kSupprLV || i < 0 || i >= static_cast<int>(lignesColis.size())) return;
  lignesColis.erase(lignesColis.begin() + i);
  afficheColis();
}

void TFSaisieLV::afficheColis() {
  Colis->GetItems()->Clear();
  for (auto const& g : lignesColis) {
    std::wostringstream ligne;
    ligne << g.nombre << L" colis pour un poids total de " << g.poids / 1000.0 << L" kg (Nature : " << g.marchandise;
    if (!g.operateur.empty()) ligne << L" - Opérateur : " << g.operateur;
    ligne << L")";
    Colis->GetItems()->Add(ligne.str());
  }
}

void TFSaisieLV::basculeColis() {
  if (Colis->Visible()) {
    Colis->SetVisible(false);
    AjouterAutresColis->SetVisible(false);
    pnlAjoutColis->SetVisible(true);
    Ajouter->SetVisible(true);
    ajusteHauteur();
    prendFocus(NbColis);
  } else {
    pnlAjoutColis->SetVisible(false);
    Colis->SetVisible(true);
    Ajouter->SetVisible(false);
    AjouterAutresColis->SetVisible(true);
    ajusteHauteur();
    prendFocus(AjouterAutresColis);
  }
}

void TFSaisieLV::ReferenceChange(vcl::TObject*) { Plus->SetVisible(!Reference->Text().empty()); }

void TFSaisieLV::ReferenceKeyPress(vcl::TObject*, wchar_t& key) {
  if (key == kBlancLV) {
    key = 0;
  } else if (key == kEntreeLV) {
    PlusClick(Plus);
  }
}

bool TFSaisieLV::referenceValide(std::wstring const& reference) const {
  if (!referenceControle) return true;
  auto const destinataire = zyl::ObjetDe(Destinataire->GetItems(), Destinataire->GetItemIndex());
  if (!destinataire) return false;
  return reference.find(destinataire->get(L"reference").Chaine()) != std::wstring::npos;
}

void TFSaisieLV::PlusClick(vcl::TObject*) {
  std::wstring const reference = Reference->Text();
  if (!referenceValide(reference)) {
    zyl::ihm::Dialogues::Message(this, L"Erreur", L"Cette référence n'est pas valide.", vcl::TNotifyEvent());
    return;
  }
  if (!pnlReferences->Visible()) {
    pnlReferences->SetVisible(true);
    ajusteHauteur();
    Invalidate();
  }
  References->GetItems()->Add(reference);
  Reference->SetText(L"");
}

void TFSaisieLV::ReferencesKeyUp(vcl::TObject*, vcl::WORD& key, vcl::TShiftState) {
  int const i = References->ItemIndex();
  if ((key != kRetourArriereLV && key != kSupprLV) || i < 0) return;
  References->GetItems()->Delete(i);
}

void TFSaisieLV::ReferencesItemsChanged(vcl::TObject*) {
  bool const actif = !(referenceUnique && References->GetItems()->Count() > 0);
  Reference->SetEnabled(actif);
  Plus->SetEnabled(actif);
}

void TFSaisieLV::AnnulerClick(vcl::TObject*) { cancel(); }

void TFSaisieLV::FormResize(vcl::TObject*) {
  int const haut = (vcl::Screen->Height() - Height()) / 2;
  if (Top() != haut) SetTop(haut);
}

void TFSaisieLV::chargeListesExpediteur() {
  auto const expediteur = zyl::bavrin::expediteur::Moi(Bdd::BD());
  zyl::VideListe(Marchandise->GetItems());
  if (ch::marchandiseAutocomplete()) zyl::AjouteListe(Marchandise->GetItems(), expediteur->marchandises());
  Marchandise->SetText(ch::marchandiseDefaut());
  zyl::VideListe(Instructions->GetItems());
  zyl::AjouteListe(Instructions->GetItems(), expediteur->instructions());
  if (ch::operateurAutocomplete()) {
    zyl::VideListe(Operateur->GetItems());
    zyl::AjouteListe(Operateur->GetItems(), expediteur->operateurs());
  }
}

void TFSaisieLV::reinitialise() {
  NbColis->SetValue(1);
  Poids->SetValue(ch::poidsDefaut() / 1000.0);
  if (Colis->Visible()) basculeColis();
  lignesColis.clear();
  afficheColis();
  Operateur->SetText(L"");
  Message->SetText(L"");
  Instructions->SetText(L"");
  Destinataire->SetItemIndex(-1);
  Destinataire->SetText(L"");
  if (!autocompletionDestinataire) chargeAdresses();
  Reference->SetText(L"");
  References->GetItems()->Clear();
  pnlReferences->SetVisible(false);
  ajusteHauteur();
  Invalidate();
  if (pnlFlux->Visible()) {
    if (ch::fluxAutoSelect()) selectionneFluxHoraire();
    prendFocus(Flux);
  } else {
    prendFocus(Destinataire);
  }
  PortDu->SetChecked(false);
  chargeListesExpediteur();
  CR->SetValue(0);
  VD->SetValue(0);
  TagConteneur->SetText(L"");
  zyl::VideListe(AdresseLigne1->GetItems());
}

// ==================================================================== saving

void TFSaisieLV::ValiderClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    verifie();
    if (VD->GetValue() > 0) {
      zyl::ihm::Dialogues::Question(
          this, L"Avertissement",
          L"La saisie d'une valeur déclarée peut entraîner une surfacturation. Voulez-vous continuer ?",
          vcl::TNotifyEvent(this, &TFSaisieLV::enregistre), vcl::TNotifyEvent(), L"oui", L"non");
    } else {
      enregistre(this);
    }
  });
}

void TFSaisieLV::verifie() {
  bool const operateurObligatoire = ch::operateurObligatoire();
  bool const referenceObligatoire = ch::referenceObligatoire();
  auto const refuse = [](wchar_t const* message) { throw zyl::except::ZYLException(L"Erreur", message, L""); };
  if (operateurObligatoire && Operateur->Text().empty()) refuse(L"L'opérateur est obligatoire.");
  if (referenceObligatoire && Reference->Text().empty() && References->GetItems()->Count() == 0) {
    refuse(L"Une référence est obligatoire.");
  }
  if (Destinataire->GetItemIndex() == -1) refuse(L"Un destinataire est obligatoire.");
  if (AdresseLigne1->Text().empty()) refuse(L"La ligne d'adresse est obligatoire.");
  if (utiliseBAN && AdressePays->Text() == L"fr") {
    if (!zyl::utils::ListeVilles::EstUnCp(AdresseVille->Text().substr(0, 5))) refuse(L"Le code postal est obligatoire.");
  } else if (!zyl::utils::ListeVilles::get()->Existe(AdresseVille->Text())) {
    refuse(L"La ville est obligatoire.");
  }
  if (AdressePays->Text().empty()) refuse(L"Le pays est obligatoire.");
  // Only a date chosen is sent, so only a date chosen is checked: a form
  // left open overnight still saves for a sender who cannot see the date.
  if (!DateCloturePrevue->Text().empty() && vcl::DateOf(DateCloturePrevue->GetDate()) < vcl::Date()) {
    refuse(L"La date de clôture prévue doit être supérieure ou égale à la date du jour.");
  }
}

void TFSaisieLV::enregistre(vcl::TObject*) {
  if (lignesColis.empty()) AjouterClick(Ajouter);
  auto const base = Bdd::BD();
  try {
    base->BeginTransaction();
    int const id = creeLv();
    zyl::metier::ListeObjets const conteneurs = zyl::bavrin::conteneur::nonImprimes(base, id);
    base->Commit();
    // Stored from here: the clerk is told before the labels print.
    zyl::ihm::statut::annonce(noteEnregistree(conteneurs));
    imprimeEtiquettes(conteneurs);
    memoriseValeurs();
    proposeEnregistrementAdresse();
  } catch (zyl::except::ZYLException const& e) {
    zyl::ihm::Dialogues::Message(this, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
    base->Rollback();
  } catch (...) {
    zyl::log::error(L"Enregistrement de la lettre de voiture : erreur inconnue");
    zyl::ihm::Dialogues::Message(this, L"Erreur", L"Une erreur inconnue est survenue.", vcl::TNotifyEvent());
    base->Rollback();
  }
}

std::set<std::wstring> TFSaisieLV::options() const {
  std::set<std::wstring> codes;
  if (LivSamedi->Checked()) codes.insert(L"LSA");
  if (LivHayon->Checked()) codes.insert(L"HAY");
  if (LivSurChantier->Checked()) codes.insert(L"CHA");
  return codes;
}

int TFSaisieLV::creeLv() {
  auto const expedition = objetChoisi(AdresseExpedition, L"adresse d'expédition");
  auto const destinataire = objetChoisi(Destinataire, L"destinataire");
  auto const flux = objetChoisi(Flux, L"flux");
  zyl::chargeur::poidsTotal(lignesColis);

  zyl::bavrin::lv note(Bdd::BD(), true);
  note.colis = lignesColis;
  for (auto const* champ : {L"libelle", L"reference", L"nomcomplet", L"ligne1", L"ligne2", L"ligne3", L"ligne4",
                            L"codepostal", L"ville", L"pays", L"telephone"}) {
    std::wstring const nom = std::wstring(champ) == L"nomcomplet" ? L"nom" : champ;
    note.set(L"expediteur_" + nom, expedition->get(champ));
  }
  note.set(L"destinataire_reference", destinataire->get(L"reference"));
  note.set(L"destinataire_nom", destinataire->get(L"nomcomplet"));
  note.set(L"destinataire_telephone", destinataire->get(L"telfixe"));
  note.set(L"destinataire_libelle", Variant(Adresse->Text()));
  AdresseTapee const tapee = litAdresse(*this);
  note.set(L"destinataire_ligne1", Variant(tapee.ligne1));
  note.set(L"destinataire_ligne2", Variant(tapee.ligne2));
  note.set(L"destinataire_ligne3", Variant(tapee.ligne3));
  note.set(L"destinataire_ligne4", Variant(tapee.ligne4));
  note.set(L"destinataire_codepostal", Variant(tapee.codePostal));
  note.set(L"destinataire_ville", Variant(tapee.ville));
  note.set(L"destinataire_pays", Variant(tapee.pays));
  note.set(L"destinataire_tag", Variant(AdresseTag->Text()));
  note.set(L"message", Variant(Message->Text()));
  note.set(L"instructions", Variant(Instructions->Text()));
  note.set(L"contreremboursement", Variant(CR->GetValue()), Variant::tMonnaie);
  note.set(L"valeurdeclaree", Variant(VD->GetValue()), Variant::tMonnaie);
  note.set(L"portdu", Variant(PortDu->Checked()), Variant::tBooleen);
  note.set(L"flux_libelle", flux->get(L"libelle"));
  note.set(L"flux_impression", flux->get(L"impression"));
  if (!DateCloturePrevue->Text().empty()) note.set(L"dateclotureprevue", Variant(DateCloturePrevue->Text()));

  std::set<std::wstring> references;
  if (!Reference->Text().empty()) references.insert(Reference->Text());
  for (int i = 0; i < References->GetItems()->Count(); ++i) references.insert(References->GetItems()->Strings(i));
  if (ch::tag2Ref()) {
    for (auto const& g : lignesColis) {
      if (!g.tag.empty()) references.insert(g.tag);
    }
  }
  note.setReferences(references);
  note.setOptions(options());
  return note.insert();
}

void TFSaisieLV::imprimeEtiquettes(std::vector<boost::shared_ptr<zyl::metier::Objet>> const& conteneurs) {
  try {
    zyl::chargeur::imprimeEtiquettes(conteneurs);
  } catch (...) {
    reinitialise();
    throw;
  }
}

void TFSaisieLV::memoriseValeurs() {
  zyl::chargeur::garde(this, [this] {
    auto const moi = zyl::bavrin::expediteur::Moi(Bdd::BD());
    moi->ajouteMarchandise(Marchandise->Text());
    moi->ajouteOperateur(Operateur->Text());
    moi->ajouteInstruction(Instructions->Text());
  });
}

// ===================================================== keeping the address

void TFSaisieLV::proposeEnregistrementAdresse() {
  auto const choisie = zyl::ObjetDe(Adresse->GetItems(), Adresse->GetItemIndex());
  if (!choisie) {
    zyl::ihm::Dialogues::Question(this, L"Ajout d'une adresse",
                                  L"Vous avez saisi une nouvelle adresse. Voulez-vous l'enregistrer ?",
                                  vcl::TNotifyEvent(this, &TFSaisieLV::demandeLibelleAdresse), vcl::TNotifyEvent(),
                                  L"oui", L"non");
    return;
  }
  // Compared as texts, in this order; the label and the tag are not.
  AdresseTapee const tapee = litAdresse(*this);
  zyl::metier::Objet const& a = *choisie;
  bool const identique = a.get(L"ligne1") == Variant(tapee.ligne1) && a.get(L"ligne2") == Variant(tapee.ligne2) &&
                         a.get(L"ligne3") == Variant(tapee.ligne3) && a.get(L"ligne4") == Variant(tapee.ligne4) &&
                         Variant(a.get(L"codepostal").Chaine() + L" " + a.get(L"ville").Chaine()) ==
                             Variant(AdresseVille->Text()) &&
                         a.get(L"pays") == Variant(tapee.pays);
  if (identique) {
    reinitialise();
    return;
  }
  zyl::ihm::Dialogues::Question(this, L"Modification de l'adresse",
                                L"Vous avez modifié l'adresse. Voulez-vous enregistrer les modifications ?",
                                vcl::TNotifyEvent(this, &TFSaisieLV::enregistreModificationAdresse),
                                vcl::TNotifyEvent(), L"oui", L"non");
}

void TFSaisieLV::demandeLibelleAdresse(vcl::TObject*) {
  std::wstring const initial = Adresse->GetItemIndex() == -1 ? Adresse->Text() : std::wstring();
  zyl::ihm::Dialogues::Saisie(this, L"Nouvelle adresse", L"Veuillez saisir le libellé de la nouvelle adresse :",
                              zyl::ihm::RappelTexte(this, &TFSaisieLV::enregistreNouvelleAdresse), initial, 65536);
}

void TFSaisieLV::enregistreNouvelleAdresse(std::wstring const& libelle) {
  zyl::chargeur::garde(this, [&] {
    auto const destinataire = objetChoisi(Destinataire, L"destinataire");
    zyl::bavrin::adresse adresse(Bdd::BD(), true);
    copieAdresseTapee(litAdresse(*this), adresse);
    adresse.set(L"idtiers", destinataire->get(L"id"));
    adresse.set(L"libelle", Variant(libelle));
    adresse.insert();
    reinitialise();
  });
}

void TFSaisieLV::enregistreModificationAdresse(vcl::TObject*) {
  zyl::chargeur::garde(this, [&] {
    auto const adresse = objetChoisi(Adresse, L"adresse");
    copieAdresseTapee(litAdresse(*this), *adresse);
    adresse->set(L"libelle", Variant(Adresse->Text()));
    adresse->update();
    reinitialise();
  });
}
