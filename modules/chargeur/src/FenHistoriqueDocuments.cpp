// The history's document actions: previews of a note's details, its
// tracking and its parcels' tracking, and of the consignment notes to
// reprint; the proof of delivery and the map page opened in the browser;
// the parcel list; the deletion request sent to the carrier.
#include <boost/make_shared.hpp>

#include "Garde.h"
#include "hurnet/button.h"
#include "hurnet/magiclist.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bavrin/trace.h"
#include "zyl/bavrin/tracereport.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chargeur/FenHistorique.h"
#include "zyl/chargeur/FenListeColis.h"
#include "zyl/chemins.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FicheApercu.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/log.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/params/chargeur.h"
#include "zyl/processus.h"

namespace {

// Key code compared in FiltresKeyPress: only this key applies the filters, and every other key is
// typed into the box as usual.
constexpr wchar_t kEntreeFiltre = 13;

}  // namespace

std::wstring TFHistorique::texteTitre() { return L"Historique - " + TFListeLVChargeur::texteTitre(); }

// The six buttons each act on a single note, so they are enabled only when exactly one row is
// selected; no rows or several rows disable all six.
void TFHistorique::selectionChangee() {
  bool const une = Liste->SelectedCount() == 1;
  for (SButton *b : {SuiviColis, SuiviLV, Details, Localiser, Emarge, Conteneurs}) b->SetEnabled(une);
}

boost::shared_ptr<zyl::metier::Objet> TFHistorique::noteCourante() const {
  // Returns an empty pointer when the current index is outside 0..Count-1; every caller then does
  // nothing.
  if (Liste->ItemIndex() < 0 || Liste->ItemIndex() >= Liste->GetItems()->Count()) return {};
  return zyl::ObjetDe(Liste->GetItems(), Liste->ItemIndex());
}

// Builds the report from the file's path, gives it a view over the given objects and opens the
// preview with the report's own printer; printing from the preview goes through the form's
// CadreFiche::Imprime.
void TFHistorique::apercu(std::wstring const &fichier, zyl::ObjetsMetier const &objets) {
  // The lookup keeps a name from the settings in the reports folder: the
  // preview's print settings are written back into the report's file.
  std::wstring const chemin = zyl::chemins::etat(fichier);
  auto const etat = boost::make_shared<zyl::etats::EtatVCL>(chemin, nullptr);
  etat->SetVue(boost::make_shared<zyl::metier::VueObjetsMetier>(objets));
  zyl::ihm::ApercuEtat(
      this, etat, etat->getImprimante(),
      zyl::ihm::RappelImpression(static_cast<zyl::ihm::CadreFiche *>(this), &zyl::ihm::CadreFiche::Imprime));
}

void TFHistorique::DetailsClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    auto const note = noteCourante();
    if (!note) return;
    apercu(L"lvdetailschargeur.xml", {note});
  });
}

// Shared by two buttons, where the sender picks both the report and its data: SuiviColis gives the
// parcels' trace list for the note id, and any other sender gives the note's tracking report list.
void TFHistorique::SuiviColisClick(vcl::TObject *sender) {
  // Captures by reference because sender is read inside the guarded code.
  zyl::chargeur::garde(this, [&] {
    auto const note = noteCourante();
    if (!note) return;
    int const id = static_cast<int>(note->get(L"id").Entier());
    if (sender == SuiviColis) {
      apercu(L"suivicolischargeur.xml", zyl::bavrin::trace::Liste(zyl::bd::Bdd::BD(), id));
    } else {
      apercu(L"suivilvchargeur.xml", zyl::bavrin::tracereport::Liste(zyl::bd::Bdd::BD(), id));
    }
  });
}

void TFHistorique::EmargeClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    auto const note = noteCourante();
    if (!note) return;
    // The proof's address is the note's url field; any value EstAdresseWeb rejects is reported as
    // not yet available instead of being opened.
    std::wstring const url = note->get(L"url").Chaine();
    // The address comes from the database: only a web page is opened.
    if (!zyl::utils::EstAdresseWeb(url)) {
      zyl::ihm::Dialogues::Message(this, L"Émargé non disponible",
                                   L"L'émargé de cette lettre de voiture n'est pas encore disponible !",
                                   vcl::TNotifyEvent());
      return;
    }
    zyl::utils::Execute(url);
  });
}

// Uses every selected row, not only the current one, and does nothing with no selection; the
// report file name comes from the settings (etatLv).
void TFHistorique::imprimerLVClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    if (Liste->SelectedCount() == 0) return;
    zyl::ObjetsMetier notes;
    zyl::ListeObjetsSelectionnes(notes, Liste);
    apercu(zyl::params::chargeur::etatLv(), notes);
  });
}

void TFHistorique::ConteneursClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    auto const note = noteCourante();
    if (!note) return;
    // Opens the parcel list for the note with both flags false; RafraichirClick is handed to
    // ShowLocalModal so the history can reload afterwards.
    auto *colis = new TFListeColis(static_cast<int>(note->get(L"id").Entier()), false, false);
    colis->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFHistorique::RafraichirClick));
  });
}

void TFHistorique::LocaliserClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    std::wstring const base = zyl::bd::Bdd::BD()->getCartographieBaseurl();
    if (Liste->SelectedCount() != 1) return;
    auto const note = noteCourante();
    if (!note) return;
    // Example: a base B and note id 42 give B/lv/id/42. The address is logged before it is
    // checked, so a rejected one still shows in the debug log.
    std::wstring const adresse = base + L"/lv/id/" + std::to_wstring(note->get(L"id").Entier());
    zyl::log::debug(adresse);
    // The base address comes from the settings: only a web page is opened.
    if (!zyl::utils::EstAdresseWeb(adresse))
      throw zyl::except::ZYLException(L"Erreur", L"Adresse de cartographie invalide : " + adresse, L"");
    zyl::utils::Execute(adresse);
  });
}

void TFHistorique::SupprimerClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    // Asks for the reason in a text box; on confirmation the typed text goes to
    // envoieDemandeSuppression, which sends it for the selected notes.
    zyl::ihm::Dialogues::Saisie(this, L"Demande de suppression",
                                L"Une fois cloturée, une lettre de voiture n'est plus supprimable par "
                                L"l'expéditeur. "
                                L"Vous pouvez par contre demander sa suppression au transporteur. "
                                L"Pour quel motif souhaitez-vous que cette lettre de voiture soit "
                                L"supprimée ?",
                                zyl::ihm::RappelTexte(this, &TFHistorique::envoieDemandeSuppression), L"", 65536);
  });
}

void TFHistorique::envoieDemandeSuppression(std::wstring const &motif) {
  // The request covers every selected row with the same reason, and the list reloads only when
  // garde returns true.
  bool const envoyee = zyl::chargeur::garde(this, [&] {
    zyl::ObjetsMetier notes;
    zyl::ListeObjetsSelectionnes(notes, Liste);
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été envoyé",
                                [&] { zyl::bavrin::lv::demandeSuppression(zyl::bd::Bdd::BD(), notes, motif); });
  });
  if (envoyee) rafraichit();
}

void TFHistorique::FiltresKeyPress(vcl::TObject *, wchar_t &key) {
  if (key != kEntreeFiltre) return;
  // Enter restarts at the first row, since the filtered result may have fewer rows than the page
  // that was shown, and then reloads.
  premiereLigne = 0;
  rafraichit();
}

void TFHistorique::ListeDrawHeader(vcl::TObject *, vcl::TCanvas *canvas) {
  zyl::chargeur::garde(this, [&] {
    // Header drawing waits until the list's layout state exists.
    if (etatListe) etatListe->DessineHeader(canvas);
  });
}
