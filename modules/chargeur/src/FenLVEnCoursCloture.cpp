// The closing of the notes in progress (FenLVEnCours.h).
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "Garde.h"
#include "hurnet/magiclist.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chargeur/FenLVEnCours.h"
#include "zyl/chargeur/Journaux.h"
#include "zyl/datetime.h"
#include "zyl/dispor/dispor.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/log.h"
#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/observateur.h"
#include "zyl/params/chargeur.h"
#include "zyl/processus.h"
#include "zylwin/paths.h"

namespace zyl::chargeur {

namespace {

std::wstring const texteAucuneACloturer = L"Aucune lettre de voiture à clôturer.";

}  // namespace

std::wstring nomFichierDispor(std::wstring const& dossier) {
  using namespace std::chrono_literals;
  // The carrier picks the files up by name: a closing never replaces an
  // earlier one's file, it takes a later second instead.
  constexpr int kEssais = 100;
  std::wstring nom;
  for (int essai = 0; essai < kEssais; ++essai) {
    nom = zylwin::joinPath(dossier, L"dispor" + datetime().PourSuffixeFichier() + L".edi");
    std::error_code erreur;
    if (!std::filesystem::exists(std::filesystem::symlink_status(zylwin::nativePathUtf8(nom), erreur))) return nom;
    std::this_thread::sleep_for(100ms);
  }
  throw except::ZYLException(L"Erreur", L"Impossible d'écrire le fichier DISPOR " + nom + L" : le nom est pris.",
                             L"");
}

}  // namespace zyl::chargeur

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
  auto message = [&attente](std::wstring const& texte) { attente.Message(zyl::MsgObs(texte, zyl::Variant())); };

  message(L"Clôture des lettres de voiture...");
  zyl::ObjetsMetier lvs;
  zyl::ListeObjetsSelectionnes(lvs, Liste);
  auto const bilan = zyl::bavrin::lv::cloture(lvs);
  // What this closing closed, and that only, goes on: a note another
  // workstation or window closed since the list was read went with its own
  // closing, and sent again the carrier would take it twice.
  std::erase_if(lvs, [&bilan](auto const& note) { return bilan.cloturees.count(note->get(L"id").Entier()) == 0; });
  if (std::size_t const ailleurs = bilan.dejaCloturees.size(); ailleurs == 1) {
    zyl::log::warning(L"1 lettre de voiture de la sélection était déjà clôturée ailleurs : elle n'est ni envoyée ni "
                      L"imprimée par cette clôture.");
  } else if (ailleurs > 1) {
    zyl::log::warning(std::to_wstring(ailleurs) +
                      L" lettres de voiture de la sélection étaient déjà clôturées ailleurs : elles ne sont ni "
                      L"envoyées ni imprimées par cette clôture.");
  }
  if (lvs.empty()) zyl::log::info(zyl::chargeur::texteAucuneACloturer);

  attente.Avancement(33);
  message(L"Rechargement des lettres de voiture...");
  // The notes are closed: a print order the server refuses gives way to
  // the library's, and the closing goes on.
  auto const base = zyl::bd::Bdd::BD();
  zyl::metier::tri::OrdreDeReglage const ordre = reglages::ordreCleTriImpression();
  zyl::metier::tri::AvecOrdreDeReglage(*base, ordre, [&](bool avecReglage) {
    zyl::bavrin::lv::rechargeCloturees(base, lvs, avecReglage ? ordre.texte : ordre.parDefaut);
  });

  attente.Avancement(66);
  message(L"Impression des lettres de voiture...");
  Groupes groupes;
  groupesCloture(groupes, lvs);

  if (reglages::disporGenerationCloture()) {
    attente.Avancement(77);
    message(L"Création du fichier dispor...");
    zyl::dispor::genere(groupes, zyl::chargeur::nomFichierDispor(reglages::disporDossier()));
    attente.Avancement(88);
    message(L"Script postcréation dispor...");
    // An empty setting means no command, as for the host's own commands.
    std::wstring const script = reglages::disporScript();
    if (!script.empty()) zyl::utils::ExecuteEtEspionne(script, &attente);
  }

  imprimeGroupes(groupes);
  return !lvs.empty();
}

void TFLVEnCours::groupesCloture(Groupes& groupes, zyl::ObjetsMetier const& lvs) {
  for (auto const& note : lvs) {
    auto const cle = std::make_pair(static_cast<int>(note->get(L"idflux").Entier()),
                                    static_cast<int>(note->get(L"idadresseexpedition").Entier()));
    groupes[cle].push_back(note);
  }
}

void TFLVEnCours::imprimeGroupes(Groupes const& groupes) {
  for (auto const& [cle, notes] : groupes) {
    zyl::chargeur::imprimeJournaux(notes);
    if (zyl::params::chargeur::impressionJournalEnPlus() && notes.front()->get(L"impression").Chaine() == L"Locale") {
      zyl::chargeur::imprimeJournalProforma(notes);
    }
  }
}
