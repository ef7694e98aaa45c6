// The closing of notes in progress apart from its window (Cloture.h).
#include "zyl/chargeur/Cloture.h"

#include <atomic>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/lv.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/observateur.h"
#include "zyl/params/chargeur.h"

namespace zyl::chargeur {

namespace {

using bavrin::lv;

void message(observateur* suivi, std::wstring const& texte) {
  if (suivi != nullptr) suivi->Message(MsgObs(texte, Variant()));
}

void avancement(observateur* suivi, int valeur) {
  if (suivi != nullptr) suivi->Avancement(valeur);
}

// "1 lettre de voiture ..." or "n lettres de voiture ...".
std::wstring compte(std::size_t n, std::wstring const& un, std::wstring const& plusieurs) {
  return n == 1 ? L"1 lettre de voiture " + un : std::to_wstring(n) + L" lettres de voiture " + plusieurs;
}

// The closing of that mark, held by this session until its notes are
// handed on, or let go for the next closing when anything fails first.
class Tenue {
 public:
  Tenue(boost::shared_ptr<bd::Sgbd> base, long long jeton) : base_(std::move(base)), jeton_(jeton) {}
  ~Tenue() {
    if (jeton_ != 0) lv::relacheCloture(base_, jeton_);
  }
  Tenue(Tenue const&) = delete;
  Tenue& operator=(Tenue const&) = delete;

  // Whether this session still holds it, taken again if a renewed link
  // lost it; false when another closing took the notes over and handed
  // them on.
  bool retient() {
    if (jeton_ == 0 || lv::retientCloture(base_, jeton_)) return true;
    jeton_ = 0;
    return false;
  }
  void remiseFaite() {
    if (jeton_ != 0) lv::remiseFaite(base_, std::exchange(jeton_, 0));
  }

 private:
  boost::shared_ptr<bd::Sgbd> base_;
  long long jeton_;
};

// Where a closing stands, for the clerk's message should it fail.
struct Etat {
  // The DISPOR files written, whose notes the failure leaves unprinted.
  std::vector<std::wstring> fichiers;
  // Whether a closing's notes were handed on and their marks were being
  // cleared: the next closing then takes nothing.
  bool remiseEnCours = false;
};

// Reads the closed notes back in print order, groups them and writes their
// DISPOR file under a provisional name; once this session is known to
// still hold the closing, the file is published and the notes handed on.
Envoi remet(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets lvs, Tenue& tenue, Etat& etat,
            observateur* suivi) {
  namespace reglages = params::chargeur;
  avancement(suivi, 33);
  message(suivi, L"Rechargement des lettres de voiture...");
  // The notes are closed: a print order the server refuses gives way to
  // the library's, and the closing goes on.
  metier::tri::OrdreDeReglage const ordre = reglages::ordreCleTriImpression();
  metier::tri::AvecOrdreDeReglage(*base, ordre, [&](bool avecReglage) {
    lv::rechargeCloturees(base, lvs, avecReglage ? ordre.texte : ordre.parDefaut);
  });

  avancement(suivi, 66);
  message(suivi, L"Impression des lettres de voiture...");
  // A renewed link may have lost the closing, and another closing taken
  // the notes over: they are its to send and print.
  auto const retenue = [&] {
    if (tenue.retient()) return true;
    log::warning(compte(lvs.size(), L"clôturée ici est envoyée et imprimée par une autre clôture.",
                        L"clôturées ici sont envoyées et imprimées par une autre clôture."));
    return false;
  };
  Envoi envoi;
  groupesCloture(envoi.groupes, lvs);
  if (reglages::disporGenerationCloture()) {
    avancement(suivi, 77);
    message(suivi, L"Création du fichier dispor...");
    bool retenu = true;
    envoi.fichierDispor = dispor::genereDansDossier(envoi.groupes, reglages::disporDossier(),
                                                    [&] { return retenu = retenue(); });
    if (!retenu) return {};
    if (!envoi.fichierDispor.empty()) etat.fichiers.push_back(envoi.fichierDispor);
  } else if (!retenue()) {
    return {};
  }
  etat.remiseEnCours = true;
  tenue.remiseFaite();
  etat.remiseEnCours = false;
  return envoi;
}

// What the clerk learns beside a closing's failure: the files written,
// whose notes print from "Réimpressions", and what the next closing does.
std::wstring suiteEchec(Etat const& etat) {
  std::wstring suite;
  for (std::wstring const& fichier : etat.fichiers) {
    suite += L"\n\nLe fichier DISPOR " + fichier +
             L" est écrit : ses lettres de voiture s'impriment depuis « Réimpressions ».";
  }
  if (etat.remiseEnCours) {
    if (etat.fichiers.empty()) {
      suite += L"\n\nLes lettres de voiture de cette clôture sont clôturées : elles s'impriment depuis "
               L"« Réimpressions ».";
    }
  } else {
    suite += L"\n\nLes lettres de voiture que cette clôture a pu clôturer seront envoyées et imprimées par la "
             L"prochaine clôture.";
  }
  return suite;
}

// One closing at a time in a program: the progress window lets another
// window's closing start meanwhile, on the same session, which holds the
// first one's closing and would send its notes a second time.
std::atomic<bool> clotureEnCours{false};

class UneSeuleCloture {
 public:
  UneSeuleCloture() {
    if (clotureEnCours.exchange(true)) {
      throw except::ZYLException(L"Clôture",
                                 L"Une clôture est déjà en cours dans ce programme : attendez qu'elle se termine "
                                 L"avant d'en lancer une autre.",
                                 L"");
    }
  }
  ~UneSeuleCloture() { clotureEnCours = false; }
  UneSeuleCloture(UneSeuleCloture const&) = delete;
  UneSeuleCloture& operator=(UneSeuleCloture const&) = delete;
};

// The schema version whose notes carry a closing's mark.
constexpr int kVersionCloture = 6;

// The closing itself (clotureEtEnvoi), where it stands kept in `etat`.
BilanEnvoi clotureEtRemise(metier::ListeObjets lvs, observateur* suivi, Etat& etat) {
  BilanEnvoi resultat;
  // What an earlier closing closed and never handed on (its link lost, its
  // program stopped before its DISPOR file) goes first, as that closing's
  // own: its batches, its file.
  auto const base = bd::Bdd::BD();
  auto const reprises = lv::cloturesARemettre(base);
  // Each let go for the next closing should one fail first.
  std::deque<Tenue> tenues;
  for (auto const& reprise : reprises) tenues.emplace_back(base, reprise.first);
  auto reprise = reprises.begin();
  for (Tenue& tenue : tenues) {
    std::set<long long> const& ids = (reprise++)->second;
    log::warning(compte(ids.size(), L"clôturée par une clôture interrompue est envoyée et imprimée par celle-ci.",
                        L"clôturées par une clôture interrompue sont envoyées et imprimées par celle-ci."));
    metier::ListeObjets notes;
    for (long long const id : ids) {
      auto note = boost::make_shared<lv>(base, false);
      note->set(L"id", Variant(id));
      notes.push_back(note);
    }
    resultat.envois.push_back(remet(base, notes, tenue, etat, suivi));
  }

  auto const bilan = lv::cloture(lvs, lv::Remise::ParLAppelant);
  Tenue tenue(lvs.empty() ? base : lvs.front()->getBase(), bilan.jeton);
  // What this closing closed, and that only, goes on: a note another
  // workstation or window closed since the list was read went with its own
  // closing, and sent again the carrier would take it twice.
  std::erase_if(lvs,
                [&bilan](auto const& note) { return bilan.cloturees.count(note->get(L"id").Entier()) == 0; });
  if (!bilan.dejaCloturees.empty()) {
    log::warning(compte(bilan.dejaCloturees.size(),
                        L"de la sélection était déjà clôturée ailleurs : elle n'est ni envoyée ni imprimée par "
                        L"cette clôture.",
                        L"de la sélection étaient déjà clôturées ailleurs : elles ne sont ni envoyées ni imprimées "
                        L"par cette clôture."));
  }
  resultat.aClos = !lvs.empty();
  // Closed elsewhere, or by this closing's first run whose notes another
  // closing took over while the link was renewed: sent by that one.
  resultat.clotureesAilleurs = !resultat.aClos && !bilan.dejaCloturees.empty();
  if (!resultat.aClos) log::info(resultat.clotureesAilleurs ? texteClotureesAilleurs : texteAucuneACloturer);
  resultat.envois.push_back(remet(lvs.empty() ? base : lvs.front()->getBase(), lvs, tenue, etat, suivi));
  return resultat;
}

}  // namespace

std::wstring const texteAucuneACloturer = L"Aucune lettre de voiture à clôturer.";

// The usual sentence first: the clerk and whoever reads the log know it;
// the second says why, and who sends them.
std::wstring const texteClotureesAilleurs =
    texteAucuneACloturer +
    L" Celles de la sélection ont été clôturées par un autre poste, qui les envoie et les imprime.";

BilanEnvoi clotureEtEnvoi(metier::ListeObjets lvs, observateur* suivi) {
  UneSeuleCloture const seule;
  int const version = bd::Bdd::BD()->VersionRelease();
  if (version < kVersionCloture) {
    throw except::ZYLException(L"Clôture",
                               L"La base de données est en version " + std::to_wstring(version) +
                                   L" ; la clôture demande la version " + std::to_wstring(kVersionCloture) +
                                   L". Faites mettre la base à jour : rien n'a été clôturé.",
                               L"");
  }
  message(suivi, L"Clôture des lettres de voiture...");
  Etat etat;
  try {
    return clotureEtRemise(std::move(lvs), suivi, etat);
  } catch (except::ZYLException const& e) {
    // Whatever the closing did stays done: the clerk learns where it goes.
    throw except::ZYLException(e.getTitre(), e.getMessage() + suiteEchec(etat), e.getDebug());
  }
}

void groupesCloture(dispor::Groupes& groupes, metier::ListeObjets const& lvs) {
  for (auto const& note : lvs) {
    auto const cle = std::make_pair(static_cast<int>(note->get(L"idflux").Entier()),
                                    static_cast<int>(note->get(L"idadresseexpedition").Entier()));
    groupes[cle].push_back(note);
  }
}

}  // namespace zyl::chargeur
