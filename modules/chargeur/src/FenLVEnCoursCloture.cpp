// The closing of the notes in progress (FenLVEnCours.h).
#include "Garde.h"
#include "hurnet/magiclist.h"
#include "zyl/chargeur/Cloture.h"
#include "zyl/chargeur/FenLVEnCours.h"
#include "zyl/chargeur/Journaux.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/observateur.h"
#include "zyl/params/chargeur.h"
#include "zyl/processus.h"

void TFLVEnCours::CloturerClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    demandePourSelection(L"Clôture", L"clôturer", vcl::TNotifyEvent(this, &TFLVEnCours::cloture));
  });
}

void TFLVEnCours::cloture(vcl::TObject*) {
  std::wstring rien;
  sousAttente([this, &rien](zyl::ihm::Attendre& attente) {
    rien = clotureSelection(attente);
    // Shows its own failure, after which the closing ends normally.
    rafraichit();
  });
  if (!rien.empty()) zyl::ihm::Dialogues::Message(this, L"Clôture", rien, vcl::TNotifyEvent());
}

std::wstring TFLVEnCours::clotureSelection(zyl::ihm::Attendre& attente) {
  namespace reglages = zyl::params::chargeur;
  zyl::ObjetsMetier lvs;
  zyl::ListeObjetsSelectionnes(lvs, Liste);
  // Its failure tells the clerk where what it did goes.
  zyl::chargeur::BilanEnvoi const bilan = zyl::chargeur::clotureEtEnvoi(lvs, &attente);

  if (reglages::disporGenerationCloture()) {
    attente.Avancement(88);
    attente.Message(zyl::MsgObs(L"Script postcréation dispor...", zyl::Variant()));
    // An empty setting means no command, as for the host's own commands.
    std::wstring const script = reglages::disporScript();
    if (!script.empty()) zyl::utils::ExecuteEtEspionne(script, &attente);
  }

  bool remis = bilan.aClos;
  for (zyl::chargeur::Envoi const& envoi : bilan.envois) {
    imprimeGroupes(envoi.groupes);
    remis = remis || !envoi.groupes.empty();
  }
  if (remis) return L"";
  return bilan.clotureesAilleurs ? zyl::chargeur::texteClotureesAilleurs : zyl::chargeur::texteAucuneACloturer;
}

void TFLVEnCours::groupesCloture(Groupes& groupes, zyl::ObjetsMetier const& lvs) {
  zyl::chargeur::groupesCloture(groupes, lvs);
}

void TFLVEnCours::imprimeGroupes(Groupes const& groupes) {
  for (auto const& [cle, notes] : groupes) {
    zyl::chargeur::imprimeJournaux(notes);
    if (zyl::params::chargeur::impressionJournalEnPlus() && notes.front()->get(L"impression").Chaine() == L"Locale") {
      zyl::chargeur::imprimeJournalProforma(notes);
    }
  }
}
