// The note entry form: its controls, its opening, the consignee and the
// delivery address. Its parcels and references are in FenSaisieLVColis.cpp,
// its checks and saving in FenSaisieLVEnregistrement.cpp.
#include "zyl/chargeur/FenSaisieLV.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "FenSaisieLVTouches.h"
#include "Garde.h"
#include "LectureReference.h"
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
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/flux.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/chemins.h"
#include "zyl/chrono.h"
#include "zyl/dossier.h"
#include "zyl/ihm/Listes.h"
#include "zyl/log.h"
#include "zyl/metier/tri/ClesTri.h"
#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/params/chargeur.h"
#include "zyl/time.h"
#include "zylwin/text.h"

namespace cons = zyl::chargeur::construction;
namespace ch = zyl::params::chargeur;
using zyl::Variant;
using zyl::bd::Bdd;

namespace {

// A group of rows, as high as what it shows.
SPanel* groupeLV(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom) {
  // Starts one pixel high; ajusteHauteur later gives it its content's height.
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
  // Top-aligned with a left margin of kMargeLegende, which leaves the caption its room, so
  // consecutive rows stack under each other.
  c->Margins()->SetBounds(cons::kMargeLegende, 3, cons::kMargeDroite, 3);
  c->SetAlign(vcl::alTop);
  c->SetParent(parent);
  // An empty caption makes a row with no label, as for the parcel list and the reference list.
  if (!legende.empty()) cons::legende(owner, parent, L"Lbl" + nom, legende, c);
  return c;
}

// Unlike rangeeLV, this sets no alignment; PortDu is aligned by its caller.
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

// Only the ASCII digits 0 to 9 count.
bool estChiffreLV(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The first consignee of the list whose reference the text is, both read
// as typed: in its letter case, else in any; -1 for none.
int indexReference(vcl::TStrings const* items, std::wstring const& saisi) {
  // Both the typed text and each stored reference go through litCommeTape, so a pasted reference
  // and a stored one are compared the same way; an empty text matches nothing.
  std::wstring const texte = zyl::chargeur::litCommeTape(saisi);
  if (texte.empty()) return -1;
  // Two passes: exact case first, then both sides lowercased. Example: with "AB12" at index 3 and
  // "ab12" at index 5, typing "ab12" gives 5; with only "AB12" listed, the second pass gives 3.
  for (bool casse : {true, false}) {
    std::wstring const cherche = casse ? texte : zylwin::minuscules(texte);
    for (int i = 0; i < items->Count(); ++i) {
      auto const objet = zyl::ObjetDe(items, i);
      // Items with no object behind them are skipped.
      if (!objet) continue;
      std::wstring const reference = zyl::chargeur::litCommeTape(objet->get(L"reference").Chaine());
      if ((casse ? reference : zylwin::minuscules(reference)) == cherche) return i;
    }
  }
  return -1;
}

}  // namespace

// ============================================================== construction

TFSaisieLV::TFSaisieLV() : TFZYLDialog(nullptr, L"FSaisieLV") {
  // Measures the opening for the debug log.
  zyl::utils::chrono chronometre(&zyl::log::debug, L"Ouverture de la fiche saisie LV du module chargeur");
  construit();
  // construit has built every control before ouvre fills them.
  try {
    ouvre();
  } catch (...) {
    // A constructor that throws runs no destructor, so the lists are emptied here before the
    // exception leaves.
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
  // The address entry's proposals are dropped as well.
  saisie_->videPropositions();
}

void TFSaisieLV::construit() {
  // The planned-date margin below is computed from this 720-pixel width.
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
  // Hidden until ouvre shows it, when either the shipping address or the flow has to be chosen.
  pnlExpedition->SetVisible(false);

  // Destination
  pnlDestination = cons::panneauBlanc(this, this, L"pnlDestination", vcl::alTop, 22);
  // The link stands right of the heading.
  auto* titreDestination = cons::titreSection(this, pnlDestination, L"LblDestination", L"Destination");
  // Unaligned so that the link can be placed just right of it, its left edge being the heading's
  // right edge plus 16.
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
  // Line 4 keeps its row while the address service hides it.
  pnlLigne4 = groupeLV(this, pnlChoixAdresse, L"pnlLigne4");
  AdresseLigne4 = cons::edition(this, pnlLigne4, L"AdresseLigne4", L"Ligne 4 :");
  // Sized once here; pnlLigne4 is not among the panels that ajusteHauteur resizes.
  pnlLigne4->SetHeight(cons::hauteurContenu(pnlLigne4));
  AdresseVille = cons::liste(this, pnlChoixAdresse, L"AdresseVille", L"Ville :");
  AdressePays = cons::liste(this, pnlChoixAdresse, L"AdressePays", L"Pays :");
  pnlTag = groupeLV(this, pnlChoixAdresse, L"pnlTag");
  AdresseTag = cons::edition(this, pnlTag, L"AdresseTag", L"Tag :");
  // Each of the four required address fields gets the star that marks it.
  for (SSmartControl* c : std::initializer_list<SSmartControl*>{Adresse, AdresseLigne1, AdresseVille, AdressePays}) {
    cons::etoile(this, pnlChoixAdresse, c);
  }
  // The address choice and the completed fields are skipped by Tab.
  for (SComboBox* c : {Adresse, AdresseLigne1, AdresseVille, AdressePays}) c->SetTabStop(false);
  AdresseLigne1->SetAutoComplete(false);
  AdresseLigne1->SetChangeTextWithArrowKeys(false);
  // The address rows stand from the opening, empty until a consignee fills
  // them, so that nothing below them moves when one is chosen.
  zyl::chargeur::SaisieAdresse::Regles regles;
  regles.paysEnMinuscules = true;
  regles.montreLigne4 = [this](bool service) { AdresseLigne4->SetVisible(!service); };
  // saisie_ takes the country, the four lines and the city; the handlers further down forward
  // those fields' events to it.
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
  // From one to 9999 parcels per group; ouvre later replaces the weight's value with the
  // configured default.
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
  // Unaligned inside SHBox4, beside the Total and Unitaire buttons; ouvre shows it only when the
  // container tag setting is on.
  pnlTagConteneur = cons::panneauBlanc(this, SHBox4, L"pnlTagConteneur", vcl::alNone, 27);
  TagConteneur = new SEdit(this);
  TagConteneur->SetName(L"TagConteneur");
  TagConteneur->SetParentFont(false);
  TagConteneur->SetFontName(L"Tahoma");
  TagConteneur->SetFontSize(8);
  TagConteneur->SetHeight(21);
  TagConteneur->SetAlignWithMargins(true);
  // A left margin of 40 leaves room for the "Tag :" caption.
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
  // Total is checked by default; ouvre then sets both buttons from the weight setting.
  Total->SetChecked(true);
  pnlBoutonsColis = cons::panneauBlanc(this, pnlConteneurs, L"pnlBoutonsColis", vcl::alTop, 30);
  pnlBoutonsColis->SetAlignWithMargins(true);
  pnlBoutonsColis->Margins()->SetBounds(cons::kMargeLegende - 3, 0, cons::kMargeDroite, 0);
  Ajouter = cons::bouton(this, pnlBoutonsColis, L"Ajouter", L"Ajouter", vcl::alLeft);
  AjouterAutresColis =
      cons::bouton(this, pnlBoutonsColis, L"AjouterAutresColis", L"Ajouter d'autres colis", vcl::alLeft);
  AjouterAutresColis->SetWidth(160);
  // Hidden at opening.
  AjouterAutresColis->SetVisible(false);
  Ajouter->SetTabStop(false);
  AjouterAutresColis->SetTabStop(false);
  // No caption, 80 high, and hidden at opening.
  Colis = rangeeLV<SListBox>(this, pnlConteneurs, L"Colis", L"", 80);
  Colis->SetVisible(false);
  // Its Top is set below the list's bottom, so among the top-aligned controls the button row comes
  // after the list.
  pnlBoutonsColis->SetTop(Colis->Top() + Colis->Height() + 10);

  // Références
  pnlReference = groupeLV(this, this, L"pnlReference");
  cons::titreSection(this, pnlReference, L"LblReferences", L"Références");
  auto* ligneReference = cons::panneauBlanc(this, pnlReference, L"pnlSaisieReference", vcl::alTop, 27);
  // Plus is aligned right first, and Reference then fills what is left of the row, so the two
  // share one line.
  Plus = cons::bouton(this, ligneReference, L"Plus", L"+", vcl::alRight);
  Plus->SetWidth(24);
  Plus->SetVisible(false);
  Reference = rangeeLV<SEdit>(this, ligneReference, L"Reference", L"Référence :");
  Reference->Margins()->SetBounds(cons::kMargeLegende, 3, cons::kMargeDroite, 3);
  Reference->SetAlign(vcl::alClient);
  pnlReferences = groupeLV(this, pnlReference, L"pnlReferences");
  References = rangeeLV<SListView>(this, pnlReferences, L"References", L"", 40);
  // Hidden at opening, like the Plus button.
  pnlReferences->SetVisible(false);

  // Informations spécifiques
  pnlDivers = groupeLV(this, this, L"pnlDivers");
  cons::titreSection(this, pnlDivers, L"LblDivers", L"Informations spécifiques");
  Instructions = cons::liste(this, pnlDivers, L"Instructions", L"Instructions :");
  // Out of the Tab stops, as the amounts and the planned date are.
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
  // Builds one amount field in a panel of its own inside the amounts box: a spin from 0 with no
  // Tab stop that takes digits and a decimal separator.
  auto montant = [&](wchar_t const* nom, wchar_t const* legende) {
    auto* p = cons::panneauBlanc(this, montants, std::wstring(L"pnl") + nom, vcl::alNone, 27);
    auto* s = new SSpinEdit(this);
    s->SetName(nom);
    s->SetParentFont(false);
    s->SetFontName(L"Tahoma");
    s->SetFontSize(8);
    s->SetHeight(21);
    s->SetAlignWithMargins(true);
    // Room for the widest caption, "Valeur :", and a margin.
    s->Margins()->SetBounds(56, 3, 8, 3);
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
  // Top-aligned inside its own panel, on the same line as the two amounts.
  PortDu->SetAlign(vcl::alTop);
  Message = cons::edition(this, pnlDivers, L"Message", L"Message :");
  pnlLvPlanifiable = groupeLV(this, pnlDivers, L"pnlLvPlanifiable");
  DateCloturePrevue = rangeeLV<SDatePicker>(this, pnlLvPlanifiable, L"DateCloturePrevue", L"Date clôture :");
  DateCloturePrevue->SetTabStop(false);
  // With kMargeLegende on the left, this right margin leaves the picker about 120 pixels wide on a
  // row as wide as the 720-pixel form.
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
  // Bound to both typing and list selection, each going to DestinataireChange.
  Destinataire->SetOnSelChange(vcl::TNotifyEvent(this, &TFSaisieLV::DestinataireChange));
  // Leaving the field reloads addresses only without autocompletion; see DestinataireExit.
  Destinataire->OnExit = vcl::TNotifyEvent(this, &TFSaisieLV::DestinataireExit);
  // Enter on an unknown reference opens a new consignee form; see DestinataireKeyPress.
  Destinataire->OnKeyPress = SOnKeyPress(this, &TFSaisieLV::DestinataireKeyPress);
  // A pasted reference reads as typed, and the line break a copied cell
  // ends with is not the Enter key that looks it up.
  Destinataire->OnPaste =
      SOnPaste::Of([](vcl::TObject*, std::wstring& texte) { texte = zyl::chargeur::litCommeTape(texte); });
  NouveauDestinataire->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::NouveauDestinataireClick);
  Adresse->SetOnSelChange(vcl::TNotifyEvent(this, &TFSaisieLV::AdresseChange));
  AdressePays->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::AdressePaysChange);
  AdresseVille->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::AdresseVilleChange);
  AdresseVille->OnKeyPress = vcl::TKeyPressEvent(this, &TFSaisieLV::AdresseVilleKeyPress);
  // A pasted city goes through the address entry before it lands in the field.
  AdresseVille->OnPaste = SOnPaste::Of([this](vcl::TObject*, std::wstring& texte) { saisie_->villeColle(texte); });
  AdresseVille->OnExit = vcl::TNotifyEvent(this, &TFSaisieLV::AdresseVilleExit);
  AdresseLigne1->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::AdresseLigne1OnChange);
  AdresseLigne1->OnKeyPress = vcl::TKeyPressEvent(this, &TFSaisieLV::AdresseLigne1KeyPress);
  NbColis->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::NbColisChange);
  for (SCustomEdit* c : std::initializer_list<SCustomEdit*>{NbColis, Poids, Marchandise, Operateur}) {
    // These four fields share one key handler with the parcel list below.
    c->OnKeyPress = SOnKeyPress(this, &TFSaisieLV::ColisKeyPress);
  }
  Colis->OnKeyPress = vcl::TKeyPressEvent(this, &TFSaisieLV::ColisKeyPress);
  Colis->OnKeyUp = vcl::TKeyEvent(this, &TFSaisieLV::ColisKeyUp);
  // A refused group is told over the form, as the other refusals.
  Ajouter->OnClick = vcl::TNotifyEvent::Of([this](vcl::TObject*) { ajouteColis(); });
  AjouterAutresColis->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::AjouterAutresColisClick);
  Reference->OnChange = vcl::TNotifyEvent(this, &TFSaisieLV::ReferenceChange);
  Reference->OnKeyPress = SOnKeyPress(this, &TFSaisieLV::ReferenceKeyPress);
  Reference->OnPaste = SOnPaste(this, &TFSaisieLV::ReferenceColle);
  Plus->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::PlusClick);
  References->OnKeyUp = vcl::TKeyEvent(this, &TFSaisieLV::ReferencesKeyUp);
  References->OnItemsChanged = vcl::TNotifyEvent(this, &TFSaisieLV::ReferencesItemsChanged);
  Valider->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFSaisieLV::AnnulerClick);
  // FormResize follows each resize of the form.
  OnResize = vcl::TNotifyEvent(this, &TFSaisieLV::FormResize);
}

void TFSaisieLV::ouvre() {
  // Each field's length is tied to the table and column named with it.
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
  // A tag the save makes a reference of goes into the reference's column
  // too: a longer one failed the save with the server's raw text.
  if (ch::tag2Ref()) {
    // Example: with a reference column of 30 and a tag limit of 50, the tag is cut to 30; a width
    // of 0, or a reference column wider than the tag, leaves the limit unchanged.
    int const reference = Bdd::BD()->largeurMax(L"commande", L"reference");
    if (reference > 0 && reference < TagConteneur->MaxLength()) TagConteneur->SetMaxLength(reference);
  }
  // The note stores it whole: a longer one failed the save.
  cons::limite(AdresseTag, L"adresse", L"tag");

  // Countries: those with a city file.
  zyl::utils::Dossier villes(zyl::chemins::get(L"villes"));
  villes.liste(L"*.villes", zyl::utils::Dossier::SansSousDossiers);
  for (int i = 0; i < villes.nbrFichiers(); ++i) {
    // Directory entries that match the pattern are skipped.
    if (villes.fichier(i)->estRepertoire()) continue;
    AdressePays->GetItems()->Add(zylwin::minuscules(villes.fichier(i)->nomSimple()));
  }
  // Set after the list is filled, so the default can match an item.
  AdressePays->SetText(ch::paysDefaut());

  auto const moi = zyl::bavrin::expediteur::Moi(Bdd::BD());
  zyl::AjouteListe(AdresseExpedition->GetItems(), moi->adresses());
  if (AdresseExpedition->GetItems()->Count() > 0) AdresseExpedition->SetItemIndex(0);
  // Shown unless there is exactly one address: with none the clerk sees the empty required field,
  // with two or more a choice.
  pnlAdresseExpedition->SetVisible(AdresseExpedition->GetItems()->Count() != 1);

  // The limit is read as a wide integer and clamped into int: 5,000,000,000 becomes 2,147,483,647
  // instead of wrapping.
  long long const limite = moi->get(L"limitecolis").Entier();
  limiteColis = static_cast<int>(std::clamp<long long>(limite, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));

  zyl::AjouteListe(Flux->GetItems(), zyl::bavrin::flux::Liste(Bdd::BD()));
  // A single flow is chosen and its row hidden. With several, the time-based choice is used when
  // the setting asks for it, and the first flow otherwise.
  if (Flux->GetItems()->Count() == 1) {
    Flux->SetItemIndex(0);
    pnlFlux->SetVisible(false);
  } else if (ch::fluxAutoSelect()) {
    selectionneFluxHoraire();
  } else if (Flux->GetItems()->Count() > 0) {
    Flux->SetItemIndex(0);
  }
  // The shipping section shows when either of its rows does.
  pnlExpedition->SetVisible(pnlAdresseExpedition->Visible() || pnlFlux->Visible());

  // The sort field goes into a query: only a field name is taken, and one
  // the server refuses gives way to "nomcomplet".
  zyl::metier::tri::OrdreDeReglage tri = ch::ordreTriDestinataire();
  if (!zyl::metier::tri::ClesTri::EstNomValide(tri.texte)) {
    zyl::log::error(L"Champ de tri des destinataires invalide : " + tri.texte + L" ; tri par nomcomplet");
    tri.texte = tri.parDefaut;
  }
  std::vector<boost::shared_ptr<zyl::bavrin::destinataire>> destinataires;
  // The callback receives whether the configured sort may be used; when it may not, the list is
  // sorted by the default field.
  zyl::metier::tri::AvecOrdreDeReglage(*Bdd::BD(), tri, [&](bool avecReglage) {
    destinataires = zyl::bavrin::destinataire::Liste(
        Bdd::BD(), zyl::metier::tri::ClesTri{{avecReglage ? tri.texte : tri.parDefaut, zyl::metier::tri::Croissant}},
        L"", L"", L"");
  });
  // Copied into the generic object list that AjouteListe takes.
  zyl::AjouteListe(Destinataire->GetItems(), zyl::ObjetsMetier(destinataires.begin(), destinataires.end()));

  auto const expediteur = zyl::bavrin::expediteur::Moi(Bdd::BD());
  pnlTag->SetVisible(expediteur->get(L"tagadresse").Booleen());
  // The goods and operator lists are filled only when their completion settings are on; the
  // instructions are filled in every case.
  if (ch::marchandiseAutocomplete()) zyl::AjouteListe(Marchandise->GetItems(), expediteur->marchandises());
  zyl::AjouteListe(Instructions->GetItems(), expediteur->instructions());
  if (ch::operateurAutocomplete()) zyl::AjouteListe(Operateur->GetItems(), expediteur->operateurs());
  // The planned closing date shows only for a sender with schedulable notes.
  pnlLvPlanifiable->SetVisible(expediteur->get(L"lvplanifiable").Booleen());
  Marchandise->SetText(ch::marchandiseDefaut());
  pnlOperateur->SetVisible(ch::operateurPresent());
  pnlReference->SetVisible(ch::referencePresent());
  // Both reference settings are kept in members for the reference handlers.
  referenceUnique = ch::referenceUnique();
  referenceControle = ch::referenceControle();
  bool const total = ch::poidsSaisieTotal();
  Total->SetChecked(total);
  Unitaire->SetChecked(!total);
  SHBox4->SetVisible(ch::poidsChoixSaisie());
  // The configured default is divided by 1000: 2500 gives a weight of 2.5.
  Poids->SetValue(ch::poidsDefaut() / 1000.0);
  pnlTagConteneur->SetVisible(ch::tagConteneur());
  // When the address book may not be changed, the new-consignee link is hidden and the seven
  // address fields are read-only.
  bool const interdit = ch::modificationCarnetInterdite();
  NouveauDestinataire->SetVisible(!interdit);
  for (SCustomEdit* c : std::initializer_list<SCustomEdit*>{AdresseLigne1, AdresseLigne2, AdresseLigne3,
                                                            AdresseLigne4, AdresseVille, AdressePays, AdresseTag}) {
    c->SetReadOnly(interdit);
  }
  // Read here and tested by the consignee handlers below.
  autocompletionDestinataire = ch::autocompletionDestinataire();
  utiliseBAN = ch::utiliseBAN();
  // Run last, once every visibility is set.
  ajusteHauteur();
}

void TFSaisieLV::selectionneFluxHoraire() {
  // By label, so that the earliest label wins among equal times.
  std::map<std::wstring, zyl::time> horaires;
  vcl::TStrings const* items = Flux->GetItems();
  for (int i = 0; i < items->Count(); ++i) {
    std::wstring const texte = items->Strings(i);
    // Only labels opening with two digits, an h or H, and two more digits take part: "08h30 Matin"
    // does, while "8h30" and "Express" do not.
    if (texte.size() < 5 || !estChiffreLV(texte[0]) || !estChiffreLV(texte[1]) || (texte[2] != L'h' && texte[2] != L'H') ||
        !estChiffreLV(texte[3]) || !estChiffreLV(texte[4])) {
      continue;
    }
    // The time is read from the label's text.
    zyl::time const heure(texte);
    // The map orders labels as text; with two-digit hours and the same h or H, text order is also
    // time order.
    horaires[texte] = heure;
    zyl::log::debug(texte + L" : " + heure.ToString() + L" - diff : " + (heure - zyl::time()).ToString());
  }
  zyl::time const maintenant;
  for (auto const& [texte, heure] : horaires) {
    // The first label in that order whose time is after maintenant is selected, by index and by
    // text.
    if (heure > maintenant) {
      zyl::log::debug(texte);
      Flux->SetItemIndex(items->IndexOf(texte));
      Flux->SetText(texte);
      return;
    }
  }
  // When no label's time is after maintenant, or no label is a time, the first flow is chosen.
  if (items->Count() > 0) Flux->SetItemIndex(0);
}

// Innermost panels first, then the groups holding them, then the top sections, so each panel is
// measured after its children: pnlTag before pnlChoixAdresse before pnlDestinataire.
void TFSaisieLV::ajusteHauteur() {
  for (SPanel* p : {pnlAdresseExpedition, pnlFlux, pnlTag, pnlMarchandise, pnlOperateur, pnlReferences,
                    pnlLvPlanifiable}) {
    p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  }
  for (SPanel* p : {pnlExpedition, pnlChoixAdresse, pnlAjoutColis}) p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  for (SPanel* p : {pnlDestinataire, pnlConteneurs, pnlReference, pnlDivers}) {
    p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  }
  // The form takes the height of its sections as measured.
  SetClientHeight(cons::hauteurContenu(this));
}

// ================================================================ consignee

void TFSaisieLV::DestinataireChange(vcl::TObject*) {
  // With autocompletion, each change of text or selection reloads the addresses at once.
  if (autocompletionDestinataire) chargeAdresses();
}

void TFSaisieLV::DestinataireExit(vcl::TObject*) {
  // With autocompletion the addresses already follow every change, so leaving the field adds
  // nothing.
  if (autocompletionDestinataire) return;
  // Passed through (Shift+Tab, Tab), the field's consignee is the one whose
  // addresses are loaded: loaded again, its first address replaced the one
  // chosen and the lines typed, and the note went there.
  auto const destinataire = zyl::ObjetDe(Destinataire->GetItems(), Destinataire->GetItemIndex());
  // Example: with consignee 42 loaded, tabbing through leaves 42 equal to adressesDe_ and nothing
  // reloads, while choosing 57 reloads. With no consignee and nothing loaded, both sides are empty
  // optionals and nothing happens.
  std::optional<long long> const choisi =
      destinataire ? std::optional<long long>(destinataire->get(L"id").Entier()) : std::nullopt;
  if (choisi != adressesDe_) chargeAdresses();
}

void TFSaisieLV::DestinataireKeyPress(vcl::TObject*, wchar_t& key) {
  // Acts only on Enter with a text that selects no item; an empty field or a chosen consignee lets
  // the key go on.
  if (key != kEntreeLV || Destinataire->Text().empty() || Destinataire->GetItemIndex() != -1) return;
  std::wstring const reference = Destinataire->Text();
  zyl::chargeur::garde(this, [&] {
    // A reference of the book reached with Backspace, or typed with a
    // non-breaking hyphen or space, selects nothing, the completion waiting
    // for the next key or comparing the characters: it opened the form of
    // a new consignee of that reference, a second one.
    int const existant = indexReference(Destinataire->GetItems(), reference);
    // A known reference selects that consignee instead of creating one.
    if (existant != -1) {
      choisitDestinataire(existant);
      return;
    }
    // The new consignee's reference as the lookup read it.
    auto const nouveau = boost::make_shared<zyl::bavrin::destinataire>(Bdd::BD(), true);
    auto* fiche = new TFTiers(nouveau, zyl::chargeur::litCommeTape(reference));
    fiche->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFSaisieLV::rechargeDestinataires));
  });
}

void TFSaisieLV::NouveauDestinataireClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [&] {
    // The same form, with no reference filled in.
    auto const nouveau = boost::make_shared<zyl::bavrin::destinataire>(Bdd::BD(), true);
    auto* fiche = new TFTiers(nouveau, L"");
    fiche->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFSaisieLV::rechargeDestinataires));
  });
}

void TFSaisieLV::chargeAdresses() {
  // Forgotten first, so a failure below leaves no consignee recorded as loaded.
  adressesDe_.reset();
  zyl::VideListe(Adresse->GetItems());
  auto const destinataire = zyl::ObjetDe(Destinataire->GetItems(), Destinataire->GetItemIndex());
  if (!destinataire) {
    videAdresse();
  } else {
    // The fields filled here ask for no proposals, and keep none of a text
    // typed before: leaving the city would put that text's first town in
    // place of the consignee's. The handlers come back on every way out.
    zyl::chargeur::Detache ligne1(AdresseLigne1->OnChange);
    zyl::chargeur::Detache ville(AdresseVille->OnChange);
    // Proposals from a previously typed text are dropped before the fields are filled.
    saisie_->videPropositions();
    long long const id = destinataire->get(L"id").Entier();
    // adresse::Liste takes an int, so an id outside its range is refused rather than narrowed.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
      throw zyl::except::ZYLException(L"Erreur", L"Identifiant de destinataire invalide : " + std::to_wstring(id),
                                      L"");
    }
    zyl::AjouteListe(Adresse->GetItems(), zyl::bavrin::adresse::Liste(Bdd::BD(), static_cast<int>(id)));
    // Recorded only once the list is filled, for DestinataireExit to compare against.
    adressesDe_ = id;
    if (Adresse->GetItems()->Count() > 0) {
      // The first address is selected; with none, the rows are emptied.
      Adresse->SetItemIndex(0);
    } else {
      videAdresse();
    }
  }
}

void TFSaisieLV::videAdresse() {
  // The rows stay laid out where no address is offered: emptied, they show
  // nothing of an earlier consignee under this one.
  Adresse->SetText(L"");
  // The tag is cleared here, and the lines, city and country through saisie_.
  AdresseTag->SetText(L"");
  saisie_->vide();
}

void TFSaisieLV::rechargeDestinataires(vcl::TObject* sender) {
  // A sender that is not a TFTiers form gives nullptr, and no consignee is then selected.
  auto* fiche = dynamic_cast<TFTiers*>(sender);
  zyl::chargeur::garde(this, [&] {
    zyl::VideListe(Destinataire->GetItems());
    auto const destinataires = zyl::bavrin::destinataire::Liste(
        Bdd::BD(), zyl::metier::tri::ClesTri{{L"nomcomplet", zyl::metier::tri::Croissant}}, L"", L"", L"");
    zyl::AjouteListe(Destinataire->GetItems(), zyl::ObjetsMetier(destinataires.begin(), destinataires.end()));
    // By the key its insertion gave: its reference, or its name, may be
    // another consignee's too, whose address the note then took.
    int choisi = -1;
    // Only a consignee that received an id is looked for, and the search stops at the first match.
    if (fiche != nullptr && fiche->destinataire && fiche->destinataire->champExiste(L"id")) {
      long long const id = fiche->destinataire->get(L"id").Entier();
      for (int i = 0; i < Destinataire->GetItems()->Count() && choisi == -1; ++i) {
        if (zyl::ObjetDe(Destinataire->GetItems(), i)->get(L"id").Entier() == id) choisi = i;
      }
    }
    // Gone meanwhile (another workstation): none chosen, none mistaken.
    choisitDestinataire(choisi);
  });
}

void TFSaisieLV::choisitDestinataire(int index) {
  Destinataire->SetItemIndex(index);
  // The text becomes the item's label, or empty for -1.
  Destinataire->SetText(index == -1 ? std::wstring() : Destinataire->GetItems()->Strings(index));
  // Chosen by the program, not typed: the field may never be left again,
  // and the note was stored with the previous consignee's address under
  // this one. Loading on leaving the field is for what is typed there.
  if (!autocompletionDestinataire) chargeAdresses();
}

// ========================================================== delivery address

void TFSaisieLV::AdressePaysChange(vcl::TObject*) { saisie_->paysChange(); }
// These handlers forward the city and line-1 events to saisie_, as the country handler above does.
void TFSaisieLV::AdresseVilleChange(vcl::TObject*) { saisie_->villeChange(); }
void TFSaisieLV::AdresseVilleKeyPress(vcl::TObject*, wchar_t& touche) { saisie_->villeKeyPress(touche); }
void TFSaisieLV::AdresseVilleExit(vcl::TObject*) { saisie_->villeExit(); }
void TFSaisieLV::AdresseLigne1OnChange(vcl::TObject*) { saisie_->ligne1Change(); }
void TFSaisieLV::AdresseLigne1KeyPress(vcl::TObject*, wchar_t& touche) { saisie_->ligne1KeyPress(touche); }

void TFSaisieLV::AdresseChange(vcl::TObject*) {
  auto const adresse = zyl::ObjetDe(Adresse->GetItems(), Adresse->GetItemIndex());
  // With no address selected, the fields are left as they are.
  if (adresse) {
    // The tag is filled from the address, then saisie_ copies the lines, city and country.
    AdresseTag->SetText(adresse->get(L"tag").Chaine());
    saisie_->copie(*adresse);
  }
}
