/*
 * Records a pickup request. The clerk picks a client, whose addresses fill the pickup lines, then
 * enters the parcel count, weight, goods and operator, and validates. ValiderClick drives the
 * path. verifie refuses by throwing. creeDemande builds and inserts a note with the pickup place
 * as sender and the sender's own address as receiver, and its id goes into idDemande, which
 * clotureAuto, imprimeDemande and imprimeEtiquettes then read. Once the note is stored, the typed
 * values join the sender's lists, the note may be closed and printed, and a question leads either
 * to the labels or straight to reinitialise.
 */
#include "zyl/chargeur/FenSaisieEnlevement.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "AdressesFigees.h"
#include "Construction.h"
#include "Garde.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chargeur/Etiquettes.h"
#include "zyl/chargeur/Poids.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/log.h"
#include "zyl/metier/tri/ClesTri.h"
#include "zyl/params/chargeur.h"

namespace cons = zyl::chargeur::construction;
using zyl::bd::Bdd;

namespace {

// A group of rows, as high as what it shows.
SPanel* groupeEnlevement(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom) {
  // Starts one pixel high and top-aligned; ajusteHauteur later gives it the height of its content.
  return cons::panneauBlanc(owner, parent, nom, vcl::alTop, 1);
}

// One of the two halves of a row: its caption, then the control.
template <class T>
T* demiRangee(vcl::TComponent* owner, SPanel* rangee, std::wstring const& nom, std::wstring const& legende, int x,
              int largeur) {
  auto* c = new T(owner);
  c->SetName(nom);
  c->SetParentFont(false);
  c->SetFontName(L"Tahoma");
  c->SetFontSize(8);
  // The caption margin is added to x, so x counts from where captions end: at x = kSecondChamp the
  // control's left edge is kSecondChamp + kMargeLegende. Each half sits 3 pixels down and is 21
  // high, inside the 27-pixel rows built below.
  c->SetBounds(x + cons::kMargeLegende, 3, largeur, 21);
  c->SetParent(rangee);
  cons::legende(owner, rangee, L"Lbl" + nom, legende, c);
  return c;
}

// The form's width, and where the second field of a two-field row stands
// (from the caption margin): the goods, first in their row, take a text as
// long as their column (35 characters, capitals included) whole.
constexpr int kLargeurEnlevement = 720;
constexpr int kSecondChamp = 360;
constexpr int kLargeurMarchandise = 280;

// A line of the chosen pickup address.
SLabel* ligneAdresse(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetCaption(L"");
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(8);
  l->SetAutoSize(false);
  l->SetHeight(15);
  l->SetAlignWithMargins(true);
  l->Margins()->SetBounds(cons::kMargeLegende, 1, cons::kMargeDroite, 1);
  l->SetAlign(vcl::alTop);
  l->SetParent(parent);
  return l;
}

// An address lacking a field gives an empty text, so a missing line shows as a blank label and
// adds only its separating space to the city line.
std::wstring texteChampEnlevement(zyl::metier::Objet const& objet, wchar_t const* champ) {
  return objet.champExiste(champ) ? objet.get(champ).Chaine() : std::wstring();
}

}  // namespace

// The owner argument is not used: the dialog passes nullptr to its base.
TFSaisieEnlevement::TFSaisieEnlevement(vcl::TComponent*) : TFZYLDialog(nullptr, L"FSaisieEnlevement") {
  SetClientWidth(kLargeurEnlevement);
  Titre->SetCaption(L"Saisie d'une demande d'enlèvement");

  cons::titreSection(this, this, L"LblLieu", L"Lieu d'enlèvement :");
  pnlClient = groupeEnlevement(this, this, L"pnlClient");
  Client = cons::liste(this, pnlClient, L"Client", L"Client :");
  cons::etoile(this, pnlClient, Client);
  // pnlChoixAdresse nests in pnlClient and pnlAdresses in pnlChoixAdresse; ajusteHauteur sizes
  // them innermost first because of this nesting.
  pnlChoixAdresse = groupeEnlevement(this, pnlClient, L"pnlChoixAdresse");
  pnlAdresses = groupeEnlevement(this, pnlChoixAdresse, L"pnlAdresses");
  AdresseEnlevement = cons::liste(this, pnlAdresses, L"AdresseEnlevement", L"Adresse :");
  cons::etoile(this, pnlAdresses, AdresseEnlevement);
  // Read-only: the address can only be chosen from the list, never typed.
  AdresseEnlevement->SetReadOnly(true);
  ligne1 = ligneAdresse(this, pnlChoixAdresse, L"ligne1");
  ligne2 = ligneAdresse(this, pnlChoixAdresse, L"ligne2");
  ligne3 = ligneAdresse(this, pnlChoixAdresse, L"ligne3");
  ligne4 = ligneAdresse(this, pnlChoixAdresse, L"ligne4");
  ville = ligneAdresse(this, pnlChoixAdresse, L"ville");
  // The address rows stand from the opening, empty until a client is
  // chosen: choosing one fills them and moves nothing under the mouse. The
  // list of the client's addresses is there to choose from only when it
  // holds more than one.
  AdresseEnlevement->SetEnabled(false);

  pnlDestination = groupeEnlevement(this, this, L"pnlDestination");
  cons::titreSection(this, pnlDestination, L"LblLivrer", L"Livrer à :");
  AdresseDestination = cons::liste(this, pnlDestination, L"AdresseDestination", L"Adresse :");
  cons::etoile(this, pnlDestination, AdresseDestination);
  AdresseDestination->SetReadOnly(true);

  cons::titreSection(this, this, L"LblConteneurs", L"Conteneurs :");
  SHBox1 = cons::panneauBlanc(this, this, L"SHBox1", vcl::alTop, 27);
  NbColis = demiRangee<SSpinEdit>(this, SHBox1, L"NbColis", L"Nombre :", 0, 80);
  cons::etoile(this, SHBox1, NbColis);
  Poids = demiRangee<SSpinEdit>(this, SHBox1, L"Poids", L"Poids :", kSecondChamp, 80);
  cons::etoile(this, SHBox1, Poids);
  NbColis->SetMin(1);
  NbColis->SetMax(999);
  NbColis->SetStep(1);
  NbColis->SetValue(1);
  // verifie compares the value against this minimum, so a weight below 0.001, 0 included, is
  // refused at validation rather than here.
  Poids->SetMin(0.001);
  Poids->SetMax(10000);
  Poids->SetStep(1);
  Poids->SetValue(1);
  // Digits only in the count, digits and a decimal separator in the weight.
  NbColis->OnKeyPress = SOnKeyPress::Of([](vcl::TObject*, wchar_t& k) { zyl::chargeur::toucheNumerique(k, false); });
  Poids->OnKeyPress = SOnKeyPress::Of([](vcl::TObject*, wchar_t& k) { zyl::chargeur::toucheNumerique(k, true); });
  SHBox2 = cons::panneauBlanc(this, this, L"SHBox2", vcl::alTop, 27);
  Marchandise = demiRangee<SComboBox>(this, SHBox2, L"Marchandise", L"Marchandise :", 0, kLargeurMarchandise);
  cons::etoile(this, SHBox2, Marchandise);
  Operateur = demiRangee<SComboBox>(this, SHBox2, L"Operateur", L"Opérateur :", kSecondChamp,
                                    kLargeurEnlevement - cons::kMargeLegende - kSecondChamp - cons::kMargeDroite);
  Instructions = cons::liste(this, this, L"Instructions", L"Instructions :");
  Message = cons::edition(this, this, L"Message", L"Message :");
  pnlLvPlanifiable = cons::panneauBlanc(this, this, L"pnlLvPlanifiable", vcl::alTop, 27);
  DateCloturePrevue = new SDatePicker(this);
  DateCloturePrevue->SetName(L"DateCloturePrevue");
  DateCloturePrevue->SetParentFont(false);
  DateCloturePrevue->SetFontName(L"Tahoma");
  DateCloturePrevue->SetFontSize(8);
  DateCloturePrevue->SetBounds(cons::kMargeLegende, 3, 100, 21);
  DateCloturePrevue->SetParent(pnlLvPlanifiable);
  cons::legende(this, pnlLvPlanifiable, L"LblDateCloturePrevue", L"Date clôture :", DateCloturePrevue);
  // Starts empty, and creeDemande stores a planned closing date only when this text is non-empty.
  DateCloturePrevue->SetText(L"");

  pnlBoutons = cons::panneauBlanc(this, this, L"pnlBoutons", vcl::alTop, 30);
  pnlBoutons->SetAlignWithMargins(true);
  pnlBoutons->Margins()->SetBounds(0, 6, cons::kMargeDroite, 0);
  Annuler = cons::bouton(this, pnlBoutons, L"Annuler", L"Annuler", vcl::alRight);
  Valider = cons::bouton(this, pnlBoutons, L"Valider", L"Valider", vcl::alRight);
  cons::noteObligatoire(this, this);

  Client->OnChange = vcl::TNotifyEvent(this, &TFSaisieEnlevement::ClientChange);
  // Bound to both events, so typing a client and picking one from the list each reload the
  // addresses.
  Client->SetOnSelChange(vcl::TNotifyEvent(this, &TFSaisieEnlevement::ClientChange));
  AdresseEnlevement->SetOnSelChange(vcl::TNotifyEvent(this, &TFSaisieEnlevement::AdresseEnlevementChange));
  Valider->OnClick = vcl::TNotifyEvent(this, &TFSaisieEnlevement::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFSaisieEnlevement::AnnulerClick);

  // The opening: what the sender has, then the settings.
  auto const moi = zyl::bavrin::expediteur::Moi(Bdd::BD());
  // Only the sender's own addresses fill this list; the first is selected, and the choice is shown
  // only when there are at least two.
  zyl::AjouteListe(AdresseDestination->GetItems(), moi->adresses());
  AdresseDestination->SetItemIndex(0);
  pnlDestination->SetVisible(AdresseDestination->GetItems()->Count() > 1);
  zyl::AjouteListe(Marchandise->GetItems(), moi->marchandises());
  zyl::AjouteListe(Instructions->GetItems(), moi->instructions());
  zyl::ObjetsMetier clients;
  // The consignees come back as their own type and are copied one by one into the generic object
  // list that AjouteListe takes.
  for (auto const& d : zyl::bavrin::destinataire::Liste(Bdd::BD(), zyl::metier::tri::ClesTri(), L"", L"", L"")) {
    clients.push_back(d);
  }
  zyl::AjouteListe(Client->GetItems(), clients);
  zyl::AjouteListe(Operateur->GetItems(), moi->operateurs());
  // The closing date is offered only when notes are schedulable and pickups are not closed
  // automatically, since clotureAuto closes the note right after it is stored when that setting is
  // on.
  pnlLvPlanifiable->SetVisible(moi->get(L"lvplanifiable").Booleen() &&
                               !moi->get(L"clotureautoenlevement").Booleen());
  // Each field's length is tied to the table and column named with it.
  cons::limite(Instructions, L"lv", L"instructions");
  cons::limite(Message, L"lv", L"message");
  cons::limite(Marchandise, L"conteneur", L"marchandise");
  cons::limite(Operateur, L"conteneur", L"operateur");
  Marchandise->SetText(zyl::params::chargeur::marchandiseDefaut());
  // Run last, after every visibility above is set, so the heights are measured on the final
  // layout.
  ajusteHauteur();
}

TFSaisieEnlevement::~TFSaisieEnlevement() {
  // Empties the client list and both address lists as the form goes.
  for (SComboBox* c : {Client, AdresseEnlevement, AdresseDestination}) zyl::VideListe(c->GetItems());
}

void TFSaisieEnlevement::ajusteHauteur() {
  // Innermost first: pnlAdresses sits in pnlChoixAdresse, which sits in pnlClient, so each panel
  // is measured after the children it holds. The floor of 1 keeps an empty panel from a height of
  // 0.
  pnlAdresses->SetHeight(std::max(1, cons::hauteurContenu(pnlAdresses)));
  for (SPanel* p : {pnlChoixAdresse, pnlClient, pnlDestination}) {
    p->SetHeight(std::max(1, cons::hauteurContenu(p)));
  }
  // The form's client height follows its content as hauteurContenu measures it, so it grows or
  // shrinks when a section is shown or hidden.
  SetClientHeight(cons::hauteurContenu(this));
  Invalidate();
}

void TFSaisieEnlevement::ClientChange(vcl::TObject*) {
  // The previous client's addresses go first, so when no client is selected the list is left
  // empty.
  zyl::VideListe(AdresseEnlevement->GetItems());
  // When no client is selected, nothing comes back and the list is simply cleared.
  auto const client = zyl::ObjetDe(Client->GetItems(), Client->GetItemIndex());
  if (!client) {
    AdresseEnlevement->Clear();
  } else {
    long long const id = client->get(L"id").Entier();
    // adresse::Liste takes an int, so an id outside the int range is refused with an error rather
    // than narrowed to another value.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
      throw zyl::except::ZYLException(L"Erreur", L"Identifiant de client invalide : " + std::to_wstring(id), L"");
    }
    zyl::AjouteListe(AdresseEnlevement->GetItems(), zyl::bavrin::adresse::Liste(Bdd::BD(), static_cast<int>(id)));
    // The first address is selected; on an empty list the index can stay at -1, which the next
    // test catches.
    AdresseEnlevement->SetItemIndex(0);
  }
  // Without an address chosen, no lines, whether or not emptying the list
  // told the address handler.
  if (AdresseEnlevement->GetItemIndex() == -1) AdresseEnlevementChange(AdresseEnlevement);
  // Example: with one address, it is shown in the lines and the list stays disabled; with three,
  // the clerk may choose among them.
  AdresseEnlevement->SetEnabled(AdresseEnlevement->GetItems()->Count() > 1);
}

void TFSaisieEnlevement::AdresseEnlevementChange(vcl::TObject*) {
  auto const adresse = zyl::ObjetDe(AdresseEnlevement->GetItems(), AdresseEnlevement->GetItemIndex());
  // No selection, or no object behind it, clears all five lines.
  if (!adresse) {
    for (SLabel* l : {ligne1, ligne2, ligne3, ligne4, ville}) l->SetCaption(L"");
  } else {
    zyl::metier::Objet const& a = *adresse;
    ligne1->SetCaption(texteChampEnlevement(a, L"ligne1"));
    ligne2->SetCaption(texteChampEnlevement(a, L"ligne2"));
    ligne3->SetCaption(texteChampEnlevement(a, L"ligne3"));
    ligne4->SetCaption(texteChampEnlevement(a, L"ligne4"));
    // Example: codepostal "69000", ville "Lyon" and pays "France" give "69000 Lyon France"; an
    // absent field leaves its spaces around an empty text.
    ville->SetCaption(texteChampEnlevement(a, L"codepostal") + L" " + texteChampEnlevement(a, L"ville") + L" " +
                      texteChampEnlevement(a, L"pays"));
  }
  // Repaints so the new captions show at once.
  Invalidate();
}

void TFSaisieEnlevement::verifie() {
  // refuse throws, so the checks stop at the first failure and their order decides which message
  // the clerk sees; ValiderClick catches it and shows it.
  auto const refuse = [](wchar_t const* message) { throw zyl::except::ZYLException(L"Erreur", message, L""); };
  // The operator is required only when the setting asks for it.
  if (zyl::params::chargeur::operateurObligatoire() && Operateur->GetString().empty()) {
    refuse(L"L'opérateur est obligatoire");
  }
  // The pickup place needs both a client and one of its addresses selected; a name typed but not
  // found leaves index -1.
  if (Client->GetItemIndex() == -1) refuse(L"Un lieu d'enlèvement est obligatoire");
  if (AdresseEnlevement->GetItemIndex() == -1) refuse(L"Une adresse d'enlèvement est obligatoire");
  // The fields take a number below their minimum on its way into it ("0,"
  // toward "0,5") and keep it when left; an empty count or weight reads 0.
  if (NbColis->GetValue() < NbColis->Min()) refuse(L"Le nombre de colis doit être supérieur ou égal à 1.");
  // Example: an empty weight reads 0, which is below the minimum of 0.001, and is refused.
  if (Poids->GetValue() < Poids->Min()) refuse(L"Le poids doit être supérieur à 0.");
}

void TFSaisieEnlevement::ValiderClick(vcl::TObject*) {
  try {
    // Runs before anything is written, so a refusal stores nothing.
    verifie();
    // A note another session holds is waited for a bounded time, then the
    // clerk is told why, with nothing stored and the form as it was.
    idDemande = zyl::bavrin::attente::borne(Bdd::BD(), L"rien n'a été enregistré", [this] { return creeDemande(); });
    // Stored from here on, whatever follows.
    memoriseValeurs();
    clotureAuto(idDemande);
    // Each of these steps runs through zyl::chargeur::garde, with the note already stored.
    imprimeDemande();
    // "oui" leads to imprimeEtiquettes, which resets the form itself; "non" resets it directly.
    zyl::ihm::Dialogues::Question(this, L"Impression des étiquettes",
                                  L"Voulez-vous imprimer les étiquettes de ce bon d'enlèvement ?",
                                  vcl::TNotifyEvent(this, &TFSaisieEnlevement::imprimeEtiquettes),
                                  vcl::TNotifyEvent(this, &TFSaisieEnlevement::reinitialise), L"oui", L"non");
  } catch (zyl::except::ZYLException const& e) {
    zyl::ihm::Dialogues::Message(this, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
  } catch (...) {
    // A std::logic_error from creeDemande, or any other exception that is not a ZYL one, ends here
    // with a generic message.
    zyl::ihm::Dialogues::Message(this, L"Erreur", L"Une erreur inconnue est survenue.", vcl::TNotifyEvent());
  }
}

int TFSaisieEnlevement::creeDemande() {
  auto const enlevement = zyl::ObjetDe(AdresseEnlevement->GetItems(), AdresseEnlevement->GetItemIndex());
  auto const destination = zyl::ObjetDe(AdresseDestination->GetItems(), AdresseDestination->GetItemIndex());
  // verifie already requires a pickup address, and the destination is index 0 of the sender's
  // addresses; this throw is reported by ValiderClick as an unknown error.
  if (!enlevement || !destination) throw std::logic_error("pickup request without its two addresses");

  zyl::bavrin::lv demande(Bdd::BD(), true);
  // The pickup place sends, the sender's own address receives.
  std::pair<wchar_t const*, wchar_t const*> const champs[] = {
      {L"libelle", L"libelle"}, {L"reference", L"reference"}, {L"nom", L"nomcomplet"}, {L"ligne1", L"ligne1"},
      {L"ligne2", L"ligne2"},   {L"ligne3", L"ligne3"},       {L"ligne4", L"ligne4"},  {L"codepostal", L"codepostal"},
      {L"ville", L"ville"},     {L"pays", L"pays"},           {L"telephone", L"telephone"}};
  // Each of the 11 pairs is written once per side. For example, the address's "nomcomplet" becomes
  // "expediteur_nom" from the pickup place and "destinataire_nom" from the sender's address, 22
  // fields in all.
  for (auto const& [cote, adresse] : {std::pair{L"expediteur_", enlevement}, std::pair{L"destinataire_", destination}}) {
    for (auto const& [champ, source] : champs) demande.set(std::wstring(cote) + champ, adresse->get(source));
  }
  demande.set(L"instructions", zyl::Variant(Instructions->GetString()));
  demande.set(L"message", zyl::Variant(Message->GetString()));
  // An empty date picker leaves the field unset rather than storing an empty text.
  if (!DateCloturePrevue->GetString().empty()) {
    demande.set(L"dateclotureprevue", zyl::Variant(DateCloturePrevue->GetString()));
  }
  demande.set(L"flux_libelle", zyl::Variant(std::wstring(L"Enlèvement")));
  // The print setting is read from the sender's record at the time of saving.
  demande.set(L"flux_impression", zyl::bavrin::expediteur::Moi(Bdd::BD())->get(L"impressionenlevement"));
  // The whole request is one group of parcels sharing goods, operator and weight.
  zyl::bavrin::lv::ligneColis groupe;
  groupe.marchandise = Marchandise->GetString();
  groupe.operateur = Operateur->GetString();
  // The cast drops any fraction from the spin's value.
  groupe.nombre = static_cast<int>(NbColis->GetValue());
  groupe.poids =
      zyl::chargeur::poidsGroupe(Poids->GetValue(), groupe.nombre, !zyl::params::chargeur::poidsSaisieTotal());
  demande.colis.push_back(groupe);
  // A pickup carries no declared value and no cash on delivery.
  demande.set(L"valeurdeclaree", zyl::Variant(0));
  demande.set(L"contreremboursement", zyl::Variant(0));
  // insereNote's result becomes the id that ValiderClick stores.
  return zyl::chargeur::insereNote(demande);
}

void TFSaisieEnlevement::memoriseValeurs() {
  // Runs after the note is stored: a failure here leaves the note in place, and the message tells
  // the clerk the lists stayed as they were.
  zyl::chargeur::garde(this, [this] {
    auto const moi = zyl::bavrin::expediteur::Moi(Bdd::BD());
    zyl::bavrin::attente::borne(Bdd::BD(), L"les listes de l'expéditeur sont restées telles quelles", [&] {
      // Goods, operator and instructions as typed, so that reinitialise can offer them from the
      // refreshed lists.
      moi->ajouteMarchandise(Marchandise->GetString());
      moi->ajouteOperateur(Operateur->GetString());
      moi->ajouteInstruction(Instructions->GetString());
    });
  });
}

void TFSaisieEnlevement::clotureAuto(int const& id) {
  // id is captured by copy, so the lambda does not depend on the reference's lifetime.
  zyl::chargeur::garde(this, [this, id] {
    // The setting is read at validation, not at opening.
    if (!zyl::bavrin::expediteur::Moi(Bdd::BD())->get(L"clotureautoenlevement").Booleen()) return;
    zyl::bavrin::lv::cloture(zyl::bavrin::lv::Cherche(Bdd::BD(), id));
  });
}

void TFSaisieEnlevement::imprimeDemande() {
  // Nothing is printed when the setting is off.
  if (!zyl::params::chargeur::impressionDemandeEnlevement()) return;
  zyl::chargeur::garde(this, [this] {
    std::wstring const fichier = zyl::chemins::etat(zyl::params::chargeur::etatDemandeEnlevement());
    // The request's own note, which need not be the sender's latest pickup.
    auto const notes = zyl::bavrin::lv::Cherche(Bdd::BD(), idDemande);
    zyl::log::info(L"Impression : ");
    // The report file comes from the configured report name through zyl::chemins::etat.
    zyl::chargeur::imprime(fichier, notes);
  });
}

void TFSaisieEnlevement::imprimeEtiquettes(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    try {
      // The report is looked up before the parcels are stamped: one that
      // cannot be found leaves them unprinted and shows its error.
      zyl::chargeur::ModeleEtiquettes const etiquettes;
      if (!etiquettes.trouve()) etiquettes.imprime({});
      // The stamps and the printing in one transaction: a failed printing
      // rolls the stamps back, and a lost answer to the stamps shows the
      // link's error with the labels still to print, where the stamps sent
      // again on a new link would find nothing left to stamp and print none.
      auto const base = Bdd::BD();
      zyl::bavrin::attente::borne(base, L"aucune étiquette n'a été imprimée", [&] {
        zyl::bd::DansTransaction(*base,
                                 [&] { etiquettes.imprime(zyl::bavrin::conteneur::nonImprimes(base, idDemande)); });
      });
    } catch (zyl::except::ZYLException const&) {
      // Resets on a ZYL error too, then passes the error on to garde, so the form is emptied
      // whether or not the labels printed.
      reinitialise(nullptr);
      throw;
    }
    // On success the form is reset for the next request.
    reinitialise(nullptr);
  });
}

void TFSaisieEnlevement::reinitialise(vcl::TObject*) {
  // Back to the opening values: one parcel, weight 1, default goods, and an empty operator,
  // instructions and client.
  NbColis->SetValue(1);
  Poids->SetValue(1);
  Marchandise->SetText(zyl::params::chargeur::marchandiseDefaut());
  Operateur->Clear();
  Instructions->Clear();
  Client->Clear();
  auto const moi = zyl::bavrin::expediteur::Moi(Bdd::BD());
  // The three lists are rebuilt from the sender's record, so values added by memoriseValeurs now
  // appear.
  zyl::VideListe(Marchandise->GetItems());
  zyl::AjouteListe(Marchandise->GetItems(), moi->marchandises());
  zyl::VideListe(Instructions->GetItems());
  zyl::AjouteListe(Instructions->GetItems(), moi->instructions());
  zyl::VideListe(Operateur->GetItems());
  zyl::AjouteListe(Operateur->GetItems(), moi->operateurs());
  // Set again once the goods list has been rebuilt.
  Marchandise->SetText(zyl::params::chargeur::marchandiseDefaut());
  // VCL raises an error when SetFocus targets a control that cannot take focus, so that is checked
  // first.
  if (Client->CanFocus()) Client->SetFocus();
}

void TFSaisieEnlevement::AnnulerClick(vcl::TObject*) { cancel(); }
