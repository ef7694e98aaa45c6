// TFLVEnCours: the logged-in sender's consignment notes in progress (no
// closing date yet) from the list layout "MagicLvEnCoursChargeur.xml",
// filtered by flow, consignee and postal code, with the whole list's
// totals in the caption ("En cours - " and the base form's totals), and
// their closing.
//
// "Filtrer", Enter in a filter field and "RAZ" (which empties the three
// fields first) reload the list. The planned notes' switch toggles between
// the notes due for closing (planned closing date not later than now, the
// state after opening, the switch then offering "Afficher toutes les LV")
// and every open note ("Masquer les lv planifiées"). "Supprimer" is enabled
// exactly while one note is checked.
//
// The commands on the checked notes each ask first, over the form:
// "Supprimer" (nothing without a checked note) deletes those still open and
// logs the numbers of the deleted ones; "Replanifier" (every note when none
// is checked) plans them for a chosen day, a day before today being refused
// with "Il est impossible de planifier une expédition pour le passé.";
// "Changer flux" moves them to a chosen flow of the sender (its static
// flow is created when missing); "Journal" (every note when none is
// checked) prints their proforma journal under the progress window, the
// list left as it is. "Références" and "Conteneurs" open the references
// and the parcels (deletable and printable) of the current note, the
// parcels' validation reloading the list. Every change reloads the list;
// a framework error is shown over the form and leaves the list as it was.
//
// "Clôturer" is enabled, at each load, when "encours"/"cloture" is set and
// either "encours"/"clotureFluxUnique" is not or a flow is typed in the flow
// filter. A sender whose notes can be planned sees "Replanifier" and the
// planned notes' switch.
//
// The closing, once confirmed, runs under the progress window: the
// selected notes close (one batch per flow and sending address); those
// this closing closed, and those only, are read back in print order
// ("encours"/"cleTriImpression", else the library's, which also stands in
// for an order the server refuses), grouped by (flow, sending address).
// Selected notes another workstation or window closed meanwhile went with
// that closing: one ATTENTION line counts them, and they are neither sent
// nor printed again. When "dispor"/"generationCloture" is set the DISPOR
// file of every group is written to "dispor"/"dossier" under "dispor" +
// YYYYMMDDHHMMSS + ".edi" (never over another file: a name taken moves it
// to the next free second) and the command "dispor"/"script", unless
// empty, runs to its end; each group's documents then
// print (the proforma journal too for a locally printed group when
// "encours"/"impressionJournalEnPlus" is set) and the list reloads. Notes
// an earlier closing closed and could not hand on (its link lost, its
// program stopped) go first, with one ATTENTION line, in a file of their
// own. A closing that neither closes nor hands on any note writes no file
// and says "Aucune lettre de voiture à clôturer." over the form once the
// list has reloaded.
// A framework error closes the progress window, is shown over the form
// with the sentence that the next closing sends and prints what this one
// closed, and stops the closing where it stood, the notes closed so far
// staying so.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "zyl/bavrin/lv.h"
#include "zyl/date.h"
#include "zyl/chargeur/FenListeLV.h"

class SButton;
class SEdit;

namespace zyl::ihm {
class Attendre;
}

class TFLVEnCours : public TFListeLVChargeur {
 public:
  // The closing groups by (flow id, sending-address id).
  using Groupes = std::map<std::pair<int, int>, zyl::ObjetsMetier>;

  // The owner is ignored: the form has none and frees itself when closed.
  // Throws what loading the layout, the flows or the sender throws.
  explicit TFLVEnCours(vcl::TComponent* owner = nullptr);
  ~TFLVEnCours() override;

  zyl::ObjetsMetier charge() override;
  std::wstring texteTitre() override;
  // "Supprimer" enabled with exactly one checked note.
  void selectionChangee() override;

  void FiltrerClick(vcl::TObject* sender);
  // Reloads on Enter (13); any other key passes unchanged.
  void FiltreKeyPress(vcl::TObject* sender, wchar_t& touche);
  void RAZClick(vcl::TObject* sender);
  void MasquerLesLvPlanifieesClick(vcl::TObject* sender);
  void ListeDrawHeader(vcl::TObject* sender, vcl::TCanvas* canvas);

  void SupprimerClick(vcl::TObject* sender);
  void ReplanifierClick(vcl::TObject* sender);
  void ChangerFluxClick(vcl::TObject* sender);
  void JournalClick(vcl::TObject* sender);
  void ReferenceClick(vcl::TObject* sender);
  void ConteneursClick(vcl::TObject* sender);
  // The answers of their dialogs, on the notes checked when they run.
  void supprimeSelection(vcl::TObject* sender);
  void replanifieSelection(zyl::date const& jour);
  void changeFluxSelection(boost::shared_ptr<zyl::metier::Objet> const& flux);
  void journalProformaSelection(vcl::TObject* sender);

  // Asks for the closing of the selected notes, or of every note when none
  // is selected.
  void CloturerClick(vcl::TObject* sender);
  // The closing itself, the question's yes.
  void cloture(vcl::TObject* sender);
  // Appends each note to the group of its "idflux" and
  // "idadresseexpedition" (null: 0), keeping their order.
  static void groupesCloture(Groupes& groupes, zyl::ObjetsMetier const& lvs);
  // The documents of every group, in key order.
  static void imprimeGroupes(Groupes const& groupes);

  // Which open notes are listed: those due, or all.
  zyl::bavrin::lv::StatutLvEnCours statut = zyl::bavrin::lv::StatutLvEnCours::ACloturer;

  SPanel* pnlFiltres = nullptr;
  SComboBox* Flux = nullptr;
  SEdit* Destinataire = nullptr;
  SEdit* Departement = nullptr;
  SLightClickableLabel* RAZ = nullptr;
  SButton* Filtrer = nullptr;
  SLightClickableLabel* MasquerLesLvPlanifiees = nullptr;
  SButton* Supprimer = nullptr;
  SButton* Replanifier = nullptr;
  SButton* ChangerFlux = nullptr;
  SButton* Reference = nullptr;
  SButton* Conteneurs = nullptr;
  SButton* Journal = nullptr;
  SButton* Cloturer = nullptr;

 private:
  zyl::ObjetsMetier selection() const;
  // Checks every note when none is.
  void selectionneToutSiAucune();
  // The note of the current row, or null.
  boost::shared_ptr<zyl::metier::Objet> noteCourante() const;
  // Steps of the closing up to the printing, under the progress window;
  // what the clerk is told: when it closed and handed on no note, why,
  // and notes left to a closing another session holds (empty otherwise).
  // A command that cannot start stops it before the prints, its error
  // saying what is closed, not sent, and where the documents are. The
  // list is read again after it, whatever stopped it.
  std::wstring clotureSelection(zyl::ihm::Attendre& attente);
  // Checks every note when none is, then asks "Voulez-vous vraiment " +
  // action + " cette lettre de voiture ? " (or "ces n lettres"); "oui" runs
  // the handler.
  void demandePourSelection(std::wstring const& titre, std::wstring const& action, vcl::TNotifyEvent oui);
  // Runs the work under the progress window; a framework failure is shown
  // once the window is gone.
  void sousAttente(std::function<void(zyl::ihm::Attendre&)> const& travail);
};
