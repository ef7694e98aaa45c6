// The closing of the notes in progress (FenLVEnCours.h).
#include <algorithm>

#include "Garde.h"
#include "hurnet/magiclist.h"
#include "zyl/chargeur/Cloture.h"
#include "zyl/chargeur/FenLVEnCours.h"
#include "zyl/chargeur/Journaux.h"
#include "zyl/blancs.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/params/chargeur.h"
#include "zyl/processus.h"

void TFLVEnCours::CloturerClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    demandePourSelection(L"Clôture", L"clôturer", vcl::TNotifyEvent(this, &TFLVEnCours::cloture));
  });
}

void TFLVEnCours::cloture(vcl::TObject*) {
  std::wstring message;
  sousAttente([this, &message](zyl::ihm::Attendre& attente) {
    try {
      message = clotureSelection(attente);
    } catch (zyl::except::ZYLException const&) {
      // The notes it closed leave the list whatever stopped it after. Its
      // failure is what the clerk reads: one of the reload (the same lost
      // link, most often) only goes to the log.
      try {
        recharge();
      } catch (zyl::except::ZYLException const& e) {
        zyl::log::error(
            std::wstring(L"La liste des lettres de voiture en cours n'a pu être relue après la clôture : ") +
            e.getMessage());
      }
      throw;
    }
    // Shows its own failure, after which the closing ends normally.
    rafraichit();
  });
  if (!message.empty()) zyl::ihm::Dialogues::Message(this, L"Clôture", message, vcl::TNotifyEvent());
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
    // An empty setting, or one of blanks only, means no command, as for
    // the host's own commands.
    std::wstring const script = reglages::disporScript();
    if (!std::all_of(script.begin(), script.end(), zyl::utils::EstBlanc)) {
      try {
        zyl::utils::ExecuteEtEspionne(script, &attente);
      } catch (zyl::except::ZYLException const& e) {
        // Nothing printed: the clerk learns what is closed, what was not
        // sent and where the documents are.
        throw zyl::except::ZYLException(e.getTitre(), e.getMessage() + zyl::chargeur::suiteCommandeEchouee(bilan),
                                        e.getDebug());
      }
    }
  }

  bool remis = bilan.aClos;
  for (zyl::chargeur::Envoi const& envoi : bilan.envois) {
    imprimeGroupes(envoi.groupes);
    remis = remis || !envoi.groupes.empty();
  }
  std::wstring message = remis ? L"" : bilan.rien;
  for (std::wstring const& avertissement : bilan.avertissements) {
    message += (message.empty() ? L"" : L"\n\n") + avertissement;
  }
  return message;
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
