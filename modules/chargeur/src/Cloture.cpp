// The closing of notes in progress apart from its window (Cloture.h).
#include "zyl/chargeur/Cloture.h"

#include "zyl/bavrin/lv.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/log.h"
#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/observateur.h"
#include "zyl/params/chargeur.h"

namespace zyl::chargeur {

namespace {

void message(observateur* suivi, std::wstring const& texte) {
  if (suivi != nullptr) suivi->Message(MsgObs(texte, Variant()));
}

void avancement(observateur* suivi, int valeur) {
  if (suivi != nullptr) suivi->Avancement(valeur);
}

}  // namespace

std::wstring const texteAucuneACloturer = L"Aucune lettre de voiture à clôturer.";

BilanEnvoi clotureEtEnvoi(metier::ListeObjets lvs, observateur* suivi) {
  namespace reglages = params::chargeur;
  message(suivi, L"Clôture des lettres de voiture...");
  auto const bilan = bavrin::lv::cloture(lvs);
  // What this closing closed, and that only, goes on: a note another
  // workstation or window closed since the list was read went with its own
  // closing, and sent again the carrier would take it twice.
  std::erase_if(lvs, [&bilan](auto const& note) { return bilan.cloturees.count(note->get(L"id").Entier()) == 0; });
  if (std::size_t const ailleurs = bilan.dejaCloturees.size(); ailleurs == 1) {
    log::warning(L"1 lettre de voiture de la sélection était déjà clôturée ailleurs : elle n'est ni envoyée ni "
                 L"imprimée par cette clôture.");
  } else if (ailleurs > 1) {
    log::warning(std::to_wstring(ailleurs) +
                 L" lettres de voiture de la sélection étaient déjà clôturées ailleurs : elles ne sont ni "
                 L"envoyées ni imprimées par cette clôture.");
  }
  BilanEnvoi resultat;
  resultat.aClos = !lvs.empty();
  if (!resultat.aClos) log::info(texteAucuneACloturer);

  avancement(suivi, 33);
  message(suivi, L"Rechargement des lettres de voiture...");
  // The notes are closed: a print order the server refuses gives way to
  // the library's, and the closing goes on.
  auto const base = bd::Bdd::BD();
  metier::tri::OrdreDeReglage const ordre = reglages::ordreCleTriImpression();
  metier::tri::AvecOrdreDeReglage(*base, ordre, [&](bool avecReglage) {
    bavrin::lv::rechargeCloturees(base, lvs, avecReglage ? ordre.texte : ordre.parDefaut);
  });

  avancement(suivi, 66);
  message(suivi, L"Impression des lettres de voiture...");
  Envoi envoi;
  groupesCloture(envoi.groupes, lvs);
  if (reglages::disporGenerationCloture()) {
    avancement(suivi, 77);
    message(suivi, L"Création du fichier dispor...");
    envoi.fichierDispor = dispor::genereDansDossier(envoi.groupes, reglages::disporDossier());
  }
  resultat.envois.push_back(std::move(envoi));
  return resultat;
}

void groupesCloture(dispor::Groupes& groupes, metier::ListeObjets const& lvs) {
  for (auto const& note : lvs) {
    auto const cle = std::make_pair(static_cast<int>(note->get(L"idflux").Entier()),
                                    static_cast<int>(note->get(L"idadresseexpedition").Entier()));
    groupes[cle].push_back(note);
  }
}

}  // namespace zyl::chargeur
