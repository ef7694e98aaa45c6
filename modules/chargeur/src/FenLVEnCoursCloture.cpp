// The closing of the notes in progress (FenLVEnCours.h).
#include "Garde.h"
#include "hurnet/magiclist.h"
#include "zyl/chargeur/Cloture.h"
#include "zyl/chargeur/FenLVEnCours.h"
#include "zyl/chargeur/Journaux.h"
#include "zyl/except.h"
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
  bool aucune = false;
  sousAttente([this, &aucune](zyl::ihm::Attendre& attente) {
    aucune = !clotureSelection(attente);
    // Shows its own failure, after which the closing ends normally.
    rafraichit();
  });
  if (aucune) zyl::ihm::Dialogues::Message(this, L"Clôture", zyl::chargeur::texteAucuneACloturer, vcl::TNotifyEvent());
}

bool TFLVEnCours::clotureSelection(zyl::ihm::Attendre& attente) {
  namespace reglages = zyl::params::chargeur;
  zyl::ObjetsMetier lvs;
  zyl::ListeObjetsSelectionnes(lvs, Liste);
  zyl::chargeur::BilanEnvoi bilan;
  try {
    bilan = zyl::chargeur::clotureEtEnvoi(lvs, &attente);
  } catch (zyl::except::ZYLException const& e) {
    // Whatever the closing did stays done: the clerk learns where it goes.
    throw zyl::except::ZYLException(e.getTitre(),
                                    e.getMessage() + std::wstring(L"\n\nLes lettres de voiture que cette clôture a pu "
                                                                  L"clôturer seront envoyées et imprimées par la "
                                                                  L"prochaine clôture."),
                                    e.getDebug());
  }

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
  return remis;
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
