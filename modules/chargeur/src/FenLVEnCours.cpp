/*
 * Shows the sender's consignment notes still in progress, filtered by flow, recipient and postcode
 * and, when replanning is allowed, by whether planned notes are shown. The constructor builds the
 * filter panel and the footer buttons, wires their handlers, loads the list layout, fills the flow
 * box once and loads the list. charge reads the filters and statut at each reload, and texteTitre
 * recounts notes, parcels and weight from the rows. Most actions on the selection run inside garde
 * after a confirmation whose oui event does the work inside attente::borne and then reloads the
 * list; the closing handler wired here is in FenLVEnCoursCloture.cpp.
 */
#include "zyl/chargeur/FenLVEnCours.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <utility>

#include "Construction.h"
#include "Garde.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/flux.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chargeur/FenListeColis.h"
#include "zyl/chargeur/FenReferences.h"
#include "zyl/chargeur/Journaux.h"
#include "zyl/except.h"
#include "zyl/ihm/Choix.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/params/chargeur.h"

namespace cons = zyl::chargeur::construction;

TFLVEnCours::TFLVEnCours(vcl::TComponent*) : TFListeLVChargeur(nullptr, L"FLVEnCours") {
  // A white panel 27 pixels high, docked at the top of the form's body, holds the three filters
  // and the Filtrer and RAZ controls.
  pnlFiltres = cons::panneauBlanc(this, CorpsDeFiche, L"pnlFiltres", vcl::alTop, 27);
  // The filters stand above the list's bar.
  SPanel2->SetTop(pnlFiltres->Top() + pnlFiltres->Height());
  Flux = cons::filtre(this, pnlFiltres, L"Flux", L"Flux...", 160);
  Destinataire = cons::filtreTexte(this, pnlFiltres, L"Destinataire", L"Destinataire", 200);
  Departement = cons::filtreTexte(this, pnlFiltres, L"Departement", L"Code postal", 90);
  Filtrer = cons::bouton(this, pnlFiltres, L"Filtrer", L"Filtrer", vcl::alRight);
  RAZ = cons::lien(this, pnlFiltres, L"RAZ", L"RAZ", vcl::alRight);
  RAZ->Margins()->SetBounds(8, 7, 8, 4);
  // MasquerLesLvPlanifieesClick swaps this link's caption each time statut toggles.
  MasquerLesLvPlanifiees =
      cons::lien(this, SPanel2, L"MasquerLesLvPlanifiees", L"Afficher les lv planifiées", vcl::alLeft);
  MasquerLesLvPlanifiees->Margins()->SetBounds(8, 7, 8, 4);

  Supprimer = cons::bouton(this, PiedDeFiche, L"Supprimer", L"Supprimer", vcl::alLeft);
  // Stays disabled until selectionChangee sees exactly one selected row.
  Supprimer->SetEnabled(false);
  Replanifier = cons::bouton(this, PiedDeFiche, L"Replanifier", L"Replanifier", vcl::alLeft);
  ChangerFlux = cons::bouton(this, PiedDeFiche, L"ChangerFlux", L"Changer flux", vcl::alLeft);
  ChangerFlux->SetWidth(90);
  Cloturer = cons::bouton(this, PiedDeFiche, L"Cloturer", L"Clôturer", vcl::alRight);
  Journal = cons::bouton(this, PiedDeFiche, L"Journal", L"Journal", vcl::alRight);
  Conteneurs = cons::bouton(this, PiedDeFiche, L"Conteneurs", L"Conteneurs", vcl::alRight);
  Reference = cons::bouton(this, PiedDeFiche, L"Reference", L"Références", vcl::alRight);
  // Tab order runs from 0 to 6 across the footer, from Supprimer to Cloturer, whatever order the
  // buttons were created and docked in.
  int ordre = 0;
  for (SButton* b : {Supprimer, Replanifier, ChangerFlux, Reference, Conteneurs, Journal, Cloturer}) {
    b->SetTabOrder(ordre++);
  }
  Cloturer->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::CloturerClick);
  Filtrer->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::FiltrerClick);
  RAZ->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::RAZClick);
  MasquerLesLvPlanifiees->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::MasquerLesLvPlanifieesClick);
  // The three filter boxes share FiltreKeyPress, so Enter in any of them reloads with all three
  // filters.
  for (SCustomEdit* e : std::initializer_list<SCustomEdit*>{Flux, Destinataire, Departement}) {
    e->OnKeyPress = SOnKeyPress(this, &TFLVEnCours::FiltreKeyPress);
  }
  Liste->OnDrawHeader = SMLOnDrawHeader(this, &TFLVEnCours::ListeDrawHeader);
  Supprimer->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::SupprimerClick);
  Replanifier->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::ReplanifierClick);
  ChangerFlux->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::ChangerFluxClick);
  Journal->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::JournalClick);
  Reference->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::ReferenceClick);
  Conteneurs->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::ConteneursClick);

  installeDisposition(L"MagicLvEnCoursChargeur.xml");

  auto const base = zyl::bd::Bdd::BD();
  // Filled once: a flow that appears later is still typed in the box.
  zyl::AjouteListe(Flux->GetItems(), zyl::bavrin::lv::ListeFlux(base, zyl::bavrin::lv::StatutLv::EnCours));

  // The sender's lvplanifiable flag shows or hides both replanning controls; when it is false,
  // statut cannot be toggled from this form.
  bool const planifiable = zyl::bavrin::expediteur::Moi(base)->get(L"lvplanifiable").Booleen();
  Replanifier->SetVisible(planifiable);
  MasquerLesLvPlanifiees->SetVisible(planifiable);

  rafraichit();
}

TFLVEnCours::~TFLVEnCours() = default;

zyl::ObjetsMetier TFLVEnCours::charge() {
  // Recomputed on each load: Cloturer needs the encoursCloture setting and, when
  // encoursClotureFluxUnique is set, a flow typed in the filter. For example, with that setting on
  // and an empty Flux box, the button is disabled.
  Cloturer->SetEnabled(zyl::params::chargeur::encoursCloture() &&
                       (!zyl::params::chargeur::encoursClotureFluxUnique() || !Flux->Text().empty()));
  // The filter texts and statut are read at each sorted reload, so a reload after RAZ or after the
  // toggle uses the new values.
  return chargeTriee([this](zyl::metier::tri::ClesTri const& tri) {
    return zyl::bavrin::lv::ListeEnCours(zyl::bd::Bdd::BD(), Flux->Text(), Departement->Text(),
                                         Destinataire->Text(), statut, tri);
  });
}

std::wstring TFLVEnCours::texteTitre() {
  vcl::TStrings const* items = Liste->GetItems();
  // Refreshes the totals held by the form from the rows before the base title is built.
  nbLV = items->Count();
  nbColis = 0;
  poidsTotal = 0;
  // Example: rows with nbcolis 3, -1 and 2 give nbColis 5; rows that have no object are skipped.
  for (int i = 0; i < items->Count(); ++i) {
    auto const note = zyl::ObjetDe(items, i);
    if (!note) continue;
    // A null or negative count or weight adds nothing.
    nbColis += std::max(0LL, note->get(L"nbcolis").Entier());
    poidsTotal += static_cast<std::uint64_t>(std::max(0LL, note->get(L"poidstotal").Entier()));
  }
  return L"En cours - " + TFListeLVChargeur::texteTitre();
}

// Delete is enabled for exactly one selected row.
void TFLVEnCours::selectionChangee() { Supprimer->SetEnabled(Liste->SelectedCount() == 1); }

void TFLVEnCours::FiltrerClick(vcl::TObject*) { rafraichit(); }

void TFLVEnCours::FiltreKeyPress(vcl::TObject*, wchar_t& touche) {
  constexpr wchar_t kEntree = 13;
  // Keys other than this one are left for the box to handle.
  if (touche == kEntree) rafraichit();
}

void TFLVEnCours::RAZClick(vcl::TObject*) {
  // All three boxes are cleared before a single reload.
  Flux->Clear();
  Destinataire->Clear();
  Departement->Clear();
  rafraichit();
}

void TFLVEnCours::MasquerLesLvPlanifieesClick(vcl::TObject*) {
  using zyl::bavrin::lv;
  // Toggles statut between Toutes and ACloturer; the caption then names the other choice, and the
  // list reloads with the new status.
  if (statut == lv::StatutLvEnCours::Toutes) {
    statut = lv::StatutLvEnCours::ACloturer;
    MasquerLesLvPlanifiees->SetCaption(L"Afficher toutes les LV");
  } else {
    statut = lv::StatutLvEnCours::Toutes;
    MasquerLesLvPlanifiees->SetCaption(L"Masquer les lv planifiées");
  }
  rafraichit();
}

void TFLVEnCours::ListeDrawHeader(vcl::TObject*, vcl::TCanvas* canvas) {
  zyl::chargeur::garde(this, [&] {
    if (etatListe) etatListe->DessineHeader(canvas);
  });
}

zyl::ObjetsMetier TFLVEnCours::selection() const {
  zyl::ObjetsMetier notes;
  zyl::ListeObjetsSelectionnes(notes, Liste);
  return notes;
}

// An empty selection stands for the whole list: every row is checked and redrawn, so the user sees
// what the next question counts.
void TFLVEnCours::selectionneToutSiAucune() {
  if (Liste->SelectedCount() != 0) return;
  Liste->SelectAll();
  Liste->Invalidate();
}

boost::shared_ptr<zyl::metier::Objet> TFLVEnCours::noteCourante() const {
  // Returns an empty pointer when the current index is outside 0..Count-1.
  if (Liste->ItemIndex() < 0 || Liste->ItemIndex() >= Liste->GetItems()->Count()) return {};
  return zyl::ObjetDe(Liste->GetItems(), Liste->ItemIndex());
}

void TFLVEnCours::SupprimerClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // Builds the question from the count: 1 gives 'supprimer cette lettre de voiture ?' and 3
    // gives 'supprimer ces 3 lettres de voiture ?'. Nothing is asked when no row is selected.
    int const n = Liste->SelectedCount();
    if (n == 0) return;
    std::wostringstream question;
    question << L"Voulez-vous vraiment supprimer ce";
    if (n == 1) {
      question << L"tte";
    } else {
      question << L"s " << n;
    }
    question << L" lettre" << (n > 1 ? L"s" : L"") << L" de voiture ?";
    zyl::ihm::Dialogues::Question(this, L"Suppression", question,
                                  vcl::TNotifyEvent(this, &TFLVEnCours::supprimeSelection), vcl::TNotifyEvent(),
                                  L"oui", L"non");
  });
}

void TFLVEnCours::supprimeSelection(vcl::TObject*) {
  bool const fait = zyl::chargeur::garde(this, [this] {
    zyl::ObjetsMetier const notes = selection();
    auto const base = zyl::bd::Bdd::BD();
    // eraseListe returns the ids it deleted, and only notes whose id is among them are logged.
    auto const supprimees = zyl::bavrin::attente::borne(base, L"rien n'a été supprimé",
                                                        [&] { return zyl::bavrin::lv::eraseListe(base, notes); });
    // Only what was deleted is logged: a note closed since the list was
    // loaded stays.
    zyl::ObjetsMetier parties;
    for (auto const& note : notes) {
      if (supprimees.count(note->get(L"id").Entier()) != 0) parties.push_back(note);
    }
    if (parties.empty()) return;
    // Example: two deleted notes log 'Suppression des lettres de voiture ' followed by both
    // numbers, each followed by a space.
    std::wostringstream ligne;
    if (parties.size() == 1) {
      ligne << L"Suppression de la lettre de voiture " << parties.front()->get(L"numero");
    } else {
      ligne << L"Suppression des lettres de voiture ";
      for (auto const& note : parties) ligne << note->get(L"numero") << L' ';
    }
    zyl::log::info(ligne.str());
  });
  if (fait) rafraichit();
}

void TFLVEnCours::ReplanifierClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // With no selection, the date applies to every note of the list.
    selectionneToutSiAucune();
    zyl::ihm::dialogues::choixDate(this, zyl::date(), zyl::ihm::RappelDate(this, &TFLVEnCours::replanifieSelection));
  });
}

void TFLVEnCours::replanifieSelection(zyl::date const& jour) {
  bool const fait = zyl::chargeur::garde(this, [&] {
    // A day before zyl::date() is refused before the selection is read, so nothing is changed.
    if (jour < zyl::date()) {
      throw zyl::except::ZYLException(L"Erreur", L"Il est impossible de planifier une expédition pour le passé.", L"");
    }
    zyl::ObjetsMetier const notes = selection();
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été modifié",
                                [&] { zyl::bavrin::lv::replanifie(notes, jour); });
  });
  if (fait) rafraichit();
}

void TFLVEnCours::ChangerFluxClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // Offers every flow read from the database; the chosen one goes to changeFluxSelection, which
    // applies it to the current selection.
    zyl::ObjetsMetier const flux = zyl::bavrin::flux::Liste(zyl::bd::Bdd::BD());
    zyl::ihm::dialogues::choixObjetMetier(this, flux, L"Changer le flux", L"Flux :",
                                          zyl::ihm::RappelObjet(this, &TFLVEnCours::changeFluxSelection));
  });
}

void TFLVEnCours::changeFluxSelection(boost::shared_ptr<zyl::metier::Objet> const& flux) {
  bool change = false;
  zyl::chargeur::garde(this, [&] {
    zyl::ObjetsMetier const notes = selection();
    if (notes.empty() || !flux) return;
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été modifié",
                                [&] { zyl::bavrin::lv::changeFlux(notes, flux); });
    // Set only after changeFlux returns, so an empty selection, a missing flow or a failure leaves
    // the list without a reload.
    change = true;
  });
  if (change) rafraichit();
}

void TFLVEnCours::JournalClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // The confirmation checks every row when none is selected, and its oui event then prints the
    // proforma journal of the selection.
    demandePourSelection(L"Impression journal proforma", L"imprimer un journal proforma composé de",
                         vcl::TNotifyEvent(this, &TFLVEnCours::journalProformaSelection));
  });
}

void TFLVEnCours::journalProformaSelection(vcl::TObject*) {
  // The message appears in the waiting window; a ZYLException from printing is shown by
  // sousAttente once the window has closed.
  sousAttente([this](zyl::ihm::Attendre& attente) {
    attente.Message(zyl::MsgObs(L"Impression du journal proforma...", zyl::Variant()));
    zyl::chargeur::imprimeJournalProforma(selection());
  });
}

void TFLVEnCours::demandePourSelection(std::wstring const& titre, std::wstring const& action,
                                       vcl::TNotifyEvent oui) {
  // After selectionneToutSiAucune, the count is that of the selection or of the whole list, and 0
  // or 1 both read as 'cette lettre'. Example: the action clôturer with 4 rows gives 'Voulez-vous
  // vraiment clôturer ces 4 lettres de voiture ? '.
  selectionneToutSiAucune();
  int const n = Liste->SelectedCount();
  std::wostringstream question;
  question << L"Voulez-vous vraiment " << action << L" ";
  if (n < 2) {
    question << L"cette lettre ";
  } else {
    question << L"ces " << n << L" lettres ";
  }
  question << L"de voiture ? ";
  zyl::ihm::Dialogues::Question(this, titre, question.str(), oui, vcl::TNotifyEvent(), L"oui", L"non");
}

void TFLVEnCours::sousAttente(std::function<void(zyl::ihm::Attendre&)> const& travail) {
  // Only a ZYLException is caught and kept as its title and message; any other exception leaves
  // sousAttente as it is.
  std::optional<std::pair<std::wstring, std::wstring>> echec;
  {
    zyl::ihm::Attendre attente(this, 0, 100);
    attente.Montre();
    try {
      travail(attente);
    } catch (zyl::except::ZYLException const& e) {
      // The failure is copied out so that it outlives both the exception and the waiting window's
      // block.
      echec.emplace(e.getTitre(), e.getMessage());
    }
  }
  // The progress window is gone before the failure shows.
  if (echec) zyl::ihm::Dialogues::Message(this, echec->first, echec->second, vcl::TNotifyEvent());
}

void TFLVEnCours::ReferenceClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // The references form is opened for the current note with an empty event, so the list does not
    // reload after it.
    auto const note = noteCourante();
    if (!note) return;
    (new TFReferences(static_cast<int>(note->get(L"id").Entier())))->ShowLocalModal(this, vcl::TNotifyEvent());
  });
}

void TFLVEnCours::ConteneursClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    auto const note = noteCourante();
    if (!note) return;
    // Unlike in the history, the parcel list is opened with both flags true; RafraichirClick is
    // handed to ShowLocalModal so the list can reload afterwards.
    auto* colis = new TFListeColis(static_cast<int>(note->get(L"id").Entier()), true, true);
    colis->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFLVEnCours::RafraichirClick));
  });
}
