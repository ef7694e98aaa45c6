// The closing of notes in progress apart from its window (Cloture.h).
#include "zyl/chargeur/Cloture.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "zyl/bavrin/lv.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/observateur.h"
#include "zyl/pannes.h"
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
  // lost it; Non when another closing took the notes over and handed them
  // on. Held, the notes record the DISPOR file given, if any, with the
  // identity of its folder, unless its name went out before.
  //
  // A held answer is trusted only from a request the link was not renewed
  // during: one whose COMMIT's answer was lost and asked of the server
  // came from a session the renewal ended, and the closing went with it.
  // It is then asked again (its file recorded already), which takes the
  // closing back, or learns that another closing took the notes over.
  lv::Retenue retient(std::wstring const& fichier = {}, std::wstring const& dossier = {}) {
    if (jeton_ == 0) return lv::Retenue::Oui;
    std::wstring aNommer = fichier;
    for (int essai = 0;; ++essai) {
      unsigned long long const renouvellements = base_->Renouvellements();
      lv::Retenue const retenue = lv::retientCloture(base_, jeton_, aNommer, dossier);
      if (retenue == lv::Retenue::Non) {
        jeton_ = 0;
        return retenue;
      }
      if (retenue == lv::Retenue::NomDejaUtilise || base_->Renouvellements() == renouvellements) return retenue;
      if (!aNommer.empty()) nomEnregistre_ = true;
      aNommer.clear();
      if (essai == kEssais) {
        throw except::ZYLException(L"Clôture",
                                   L"Le lien avec le serveur a été renouvelé à chaque demande : la clôture ne peut "
                                   L"s'assurer qu'elle tient encore ses lettres de voiture.",
                                   L"");
      }
    }
  }
  // Whether a request recorded the file given to retient, its answer seen:
  // a failure after that leaves the name recorded.
  bool nomEnregistre() const { return nomEnregistre_; }

  // Hands the notes on (lv::remiseFaite); false when another closing took
  // them over meanwhile and handed them on. A failure keeps the closing
  // held, until the object lets it go.
  bool remiseFaite() {
    if (jeton_ == 0) return true;
    bool const faite = lv::remiseFaite(base_, jeton_);
    jeton_ = 0;
    return faite;
  }
  // Lets the closing go with its notes still marked, for a closing that
  // can hand them on.
  void laisse() {
    if (jeton_ != 0) lv::relacheCloture(base_, std::exchange(jeton_, 0));
  }

 private:
  // The requests a closing asks again in a row, each one's link renewed.
  static constexpr int kEssais = 3;

  boost::shared_ptr<bd::Sgbd> base_;
  long long jeton_;
  bool nomEnregistre_ = false;
};

// The notes this workstation's closings handed on, by connection (one
// connection per workstation), each with the DISPOR file it went into
// (empty: none): a stale selection that meets them closed learns that
// they were closed here, not by another workstation.
class ClotureesIci {
 public:
  void ajoute(boost::shared_ptr<bd::Sgbd> const& base, std::set<long long> const& ids, std::wstring const& fichier) {
    std::lock_guard const garde(verrou_);
    std::erase_if(parBase_, [](auto const& entree) { return entree.first.expired(); });
    auto& notes = de(base);
    for (long long const id : ids) notes[id] = fichier;
  }
  // Those of the ids, with their file.
  std::map<long long, std::wstring> parmi(boost::shared_ptr<bd::Sgbd> const& base, std::set<long long> const& ids) {
    std::lock_guard const garde(verrou_);
    std::map<long long, std::wstring> trouvees;
    auto const& notes = de(base);
    for (long long const id : ids) {
      if (auto const note = notes.find(id); note != notes.end()) trouvees.insert(*note);
    }
    return trouvees;
  }

 private:
  std::map<long long, std::wstring>& de(boost::shared_ptr<bd::Sgbd> const& base) {
    for (auto& [connexion, notes] : parBase_) {
      if (connexion.lock() == base) return notes;
    }
    return parBase_.emplace_back(base, std::map<long long, std::wstring>{}).second;
  }

  std::mutex verrou_;
  std::vector<std::pair<boost::weak_ptr<bd::Sgbd>, std::map<long long, std::wstring>>> parBase_;
};

ClotureesIci& clotureesIci() {
  static ClotureesIci memoire;
  return memoire;
}

// Where a closing stands, for the clerk's message should it fail.
struct Etat {
  // The DISPOR files written whose notes were handed on: the failure
  // leaves them unprinted.
  std::vector<std::wstring> fichiers;
  // Whether a closing's notes were being handed on (their marks cleared),
  // and its file (empty: none): should the clearing fail, the next closing
  // may take them over and print them, never write them again.
  bool remiseEnCours = false;
  std::wstring fichierEnCours;
  // What the clerk reads besides, each a sentence: notes left to another
  // session, or to the workstation that sees their file, or sent by
  // another closing.
  std::vector<std::wstring> avertissements;
  // Whether this closing's own script may have closed notes: sent, and
  // not refused by the server (a note another session held past the
  // bound, say: the script is one transaction, so it closed nothing).
  // Before it is sent nothing is closed, and the next closing is given
  // nothing of this one.
  bool peutAvoirClos = false;
};

// Tells the clerk, and the log, a sentence of what the closing leaves.
void avertit(Etat& etat, std::wstring const& texte) {
  log::warning(texte);
  etat.avertissements.push_back(texte);
}

// What the clerk reads of the notes of an interrupted closing whose DISPOR
// file waits in a folder this workstation does not see, or cannot tell for
// the one it was claimed in: only a workstation that does can send them,
// and there may be none (the folder gone, or its identity lost).
std::wstring texteHorsDeVue(std::size_t n, std::wstring const& fichier) {
  return n == 1 ? L"1 lettre de voiture clôturée par une clôture interrompue attend son fichier DISPOR " + fichier +
                      L" dans un dossier que ce poste ne voit pas ou ne reconnaît pas : elle n'est ni envoyée ni "
                      L"imprimée par cette clôture. Seul un poste qui voit ce dossier peut l'envoyer et l'imprimer, "
                      L"à sa prochaine clôture ; si aucun ne le voit plus, nul ne peut dire si ce fichier est parti, "
                      L"et ses documents s'impriment depuis « Réimpressions »."
                : std::to_wstring(n) + L" lettres de voiture clôturées par une clôture interrompue attendent leur "
                                       L"fichier DISPOR " +
                      fichier +
                      L" dans un dossier que ce poste ne voit pas ou ne reconnaît pas : elles ne sont ni envoyées "
                      L"ni imprimées par cette clôture. Seul un poste qui voit ce dossier peut les envoyer et les "
                      L"imprimer, à sa prochaine clôture ; si aucun ne le voit plus, nul ne peut dire si ce fichier "
                      L"est parti, et leurs documents s'impriment depuis « Réimpressions ».";
}

// What the clerk reads of notes this closing closed that another closing
// took over (this one's link renewed meanwhile) and handed on.
std::wstring texteReprisesAilleurs(std::size_t n) {
  return compte(n, L"clôturée ici est envoyée et imprimée par une autre clôture.",
                L"clôturées ici sont envoyées et imprimées par une autre clôture.");
}

// Reads the closed notes back in print order, groups them and writes their
// DISPOR file under a claimed name; once this session is known to still
// hold the closing and the name is recorded with the notes, the file is
// published and the notes handed on. A closing taken over (`laissee`:
// its notes and the file it claimed) has its file put in place if it
// waits, never written a second time, when this workstation sees the
// folder the file was claimed in (by the recorded path or as its own
// DISPOR folder); otherwise its notes are left, still marked, to a
// workstation that does, and named to the clerk.
Envoi remet(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets lvs, Tenue& tenue, Etat& etat,
            observateur* suivi, lv::ClotureLaissee const* laissee = nullptr) {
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
  auto const retenue = [&](std::wstring const& fichier, std::wstring const& dossier) {
    lv::Retenue const retenue = tenue.retient(fichier, dossier);
    if (retenue == lv::Retenue::Non) avertit(etat, texteReprisesAilleurs(lvs.size()));
    return retenue;
  };
  auto const reprise = [&] {
    log::warning(compte(lvs.size(), L"clôturée par une clôture interrompue est envoyée et imprimée par celle-ci.",
                        L"clôturées par une clôture interrompue sont envoyées et imprimées par celle-ci."));
  };
  Envoi envoi;
  groupesCloture(envoi.groupes, lvs);
  if (laissee != nullptr && !laissee->fichier.empty()) {
    if (retenue({}, {}) == lv::Retenue::Non) return {};
    avancement(suivi, 77);
    message(suivi, L"Création du fichier dispor...");
    // With no folder set, the closing writes into the current one.
    std::wstring const dossierPoste = reglages::disporDossier();
    dispor::Reprise const publication = dispor::publieFichierLaisse(laissee->fichier, laissee->dossier,
                                                                    dossierPoste.empty() ? L"." : dossierPoste);
    switch (publication.issue) {
      case dispor::Reprise::Issue::HorsDeVue:
        // Neither written nor taken for published: a workstation that
        // sees the folder takes them over at its next closing.
        tenue.laisse();
        avertit(etat, texteHorsDeVue(lvs.size(), laissee->fichier));
        return {};
      case dispor::Reprise::Issue::DejaPublie:
        log::info(L"Le fichier DISPOR " + publication.chemin +
                  L" de la clôture interrompue était publié : ses lettres de voiture ne sont pas écrites une "
                  L"seconde fois.");
        envoi.fichierDispor = publication.chemin;
        break;
      case dispor::Reprise::Issue::Publie:
        envoi.fichierDispor = publication.chemin;
        break;
    }
    reprise();
  } else if (reglages::disporGenerationCloture()) {
    if (laissee != nullptr) reprise();
    avancement(suivi, 77);
    message(suivi, L"Création du fichier dispor...");
    // A name that went out before, in a file sent since, is given up for
    // the next free one.
    bool retenu = true;
    // A request the server refused (another session holding the closing
    // past the bound, say) recorded no name: the claim goes, and the
    // closing that takes the notes over writes their file. Any other
    // failure (a link lost before the answer, or once the name was
    // recorded) may have recorded it: the claim then stays for that
    // closing to publish.
    std::exception_ptr refus;
    envoi.fichierDispor = dispor::genereDansDossier(
        envoi.groupes, reglages::disporDossier(), [&](std::wstring const& chemin, std::wstring const& dossier) {
          try {
            switch (retenue(chemin, dossier)) {
              case lv::Retenue::Oui:
                // Test builds: the program stopped once the name is
                // recorded, before the file is published.
                if (panne("cloture-avant-publication")) std::raise(SIGKILL);
                return dispor::Decision::Publier;
              case lv::Retenue::NomDejaUtilise:
                return dispor::Decision::NomDejaUtilise;
              case lv::Retenue::Non:
                break;
            }
          } catch (except::BDException const& e) {
            if (e.getEtatSQL().empty() || tenue.nomEnregistre()) throw;
            refus = std::current_exception();
          } catch (except::ZYLException const&) {
            // A wait past its bound.
            if (tenue.nomEnregistre()) throw;
            refus = std::current_exception();
          }
          retenu = false;
          return dispor::Decision::Renoncer;
        });
    if (refus) std::rethrow_exception(refus);
    if (!retenu) return {};
  } else {
    if (laissee != nullptr) reprise();
    if (retenue({}, {}) == lv::Retenue::Non) return {};
  }
  std::set<long long> ids;
  for (auto const& note : lvs) ids.insert(note->get(L"id").Entier());
  clotureesIci().ajoute(base, ids, envoi.fichierDispor);
  etat.remiseEnCours = true;
  etat.fichierEnCours = envoi.fichierDispor;
  // Test builds: the program stopped once the file is published, before
  // its notes are handed on.
  if (panne("cloture-apres-publication")) std::raise(SIGKILL);
  bool const remise = tenue.remiseFaite();
  etat.remiseEnCours = false;
  if (!remise) {
    // Taken over by another closing while this one's link was renewed:
    // that one prints them (their file was written, once).
    avertit(etat, texteReprisesAilleurs(lvs.size()));
    return {};
  }
  if (!envoi.fichierDispor.empty()) etat.fichiers.push_back(envoi.fichierDispor);
  return envoi;
}

// What the clerk reads of the notes of closings another session holds.
std::wstring texteTenuesAilleurs(std::size_t n) {
  return compte(n,
                L"clôturée par une autre session du serveur est encore tenue par elle (une clôture en cours, ou le "
                L"lien coupé d'un poste, que le serveur garde encore) : elle n'est ni envoyée ni imprimée par cette "
                L"clôture ; elle le sera par celle qui la tient, ou par une prochaine clôture une fois cette "
                L"session fermée.",
                L"clôturées par une autre session du serveur sont encore tenues par elle (une clôture en cours, ou "
                L"le lien coupé d'un poste, que le serveur garde encore) : elles ne sont ni envoyées ni imprimées "
                L"par cette clôture ; elles le seront par celle qui les tient, ou par une prochaine clôture une "
                L"fois cette session fermée.");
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
    // Their marks may stand: the next closing then prints them, and sends
    // nothing again.
    std::wstring const ou =
        L"s'impriment à la prochaine clôture, ou depuis « Réimpressions » si elle ne les imprime pas.";
    suite += etat.fichierEnCours.empty()
                 ? L"\n\nLes lettres de voiture de cette clôture sont clôturées : elles " + ou
                 : L"\n\nLe fichier DISPOR " + etat.fichierEnCours + L" est écrit : ses lettres de voiture " + ou;
  } else if (etat.peutAvoirClos) {
    suite += L"\n\nLes lettres de voiture que cette clôture a pu clôturer seront envoyées et imprimées par la "
             L"prochaine clôture.";
  }
  for (std::wstring const& avertissement : etat.avertissements) suite += L"\n\n" + avertissement;
  return suite;
}

// Where the notes of a selection that earlier closings of this workstation
// closed went: their DISPOR files, and their documents.
std::wstring ouSontElles(std::map<long long, std::wstring> const& ici) {
  std::set<std::wstring> fichiers;
  for (auto const& [id, fichier] : ici) {
    if (!fichier.empty()) fichiers.insert(fichier);
  }
  bool const une = ici.size() == 1;
  std::wstring texte;
  if (fichiers.size() == 1) {
    texte = (une ? L"son fichier DISPOR " : L"leur fichier DISPOR ") + *fichiers.begin() + L" est écrit, et ";
  } else if (!fichiers.empty()) {
    std::wstring liste;
    for (std::wstring const& fichier : fichiers) liste += (liste.empty() ? L"" : L", ") + fichier;
    texte = L"leurs fichiers DISPOR " + liste + L" sont écrits, et ";
  }
  return texte + (une ? L"ses documents s'impriment depuis « Réimpressions »."
                      : L"leurs documents s'impriment depuis « Réimpressions ».");
}

// What a closing that closed nothing says: the notes of its selection
// closed by another workstation, which sends and prints them, and those
// this workstation closed before, with where they are.
std::wstring texteRien(std::size_t ailleurs, std::map<long long, std::wstring> const& ici) {
  if (ici.empty()) return ailleurs == 0 ? texteAucuneACloturer : texteClotureesAilleurs;
  std::wstring texte = texteAucuneACloturer;
  if (ailleurs == 0)
    return texte + L" Celles de la sélection ont été clôturées plus tôt par ce poste : " + ouSontElles(ici);
  texte += L" " + compte(ailleurs, L"de la sélection a été clôturée par un autre poste, qui l'envoie et l'imprime.",
                         L"de la sélection ont été clôturées par un autre poste, qui les envoie et les imprime.");
  texte += ici.size() == 1 ? L" 1 autre a été clôturée plus tôt par ce poste : "
                           : L" " + std::to_wstring(ici.size()) + L" autres ont été clôturées plus tôt par ce poste : ";
  return texte + ouSontElles(ici);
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

// The schema version whose notes carry a closing's mark, the DISPOR file
// it claimed and the identity of that file's folder.
constexpr int kVersionCloture = 8;

// The closing itself (clotureEtEnvoi), where it stands kept in `etat`.
BilanEnvoi clotureEtRemise(metier::ListeObjets lvs, observateur* suivi, Etat& etat) {
  BilanEnvoi resultat;
  // What an earlier closing closed and never handed on (its link lost, its
  // program stopped before its DISPOR file was published or its notes
  // handed on) goes first, as that closing's own: its batches, its file.
  auto const base = bd::Bdd::BD();
  auto const reprises = lv::cloturesARemettre(base);
  if (reprises.tenuesAilleurs > 0) avertit(etat, texteTenuesAilleurs(reprises.tenuesAilleurs));
  // Each let go for the next closing should one fail first.
  std::deque<Tenue> tenues;
  for (auto const& reprise : reprises.prises) tenues.emplace_back(base, reprise.first);
  auto reprise = reprises.prises.begin();
  for (Tenue& tenue : tenues) {
    lv::ClotureLaissee const& laissee = (reprise++)->second;
    metier::ListeObjets notes;
    for (long long const id : laissee.ids) {
      auto note = boost::make_shared<lv>(base, false);
      note->set(L"id", Variant(id));
      notes.push_back(note);
    }
    resultat.envois.push_back(remet(base, notes, tenue, etat, suivi, &laissee));
  }

  lv::BilanCloture bilan;
  // Sent from here on: what it closed goes to the next closing, should
  // this one stop.
  etat.peutAvoirClos = true;
  try {
    bilan = lv::cloture(lvs, lv::Remise::ParLAppelant);
  } catch (except::BDException const& e) {
    // Refused by the server, which answered: nothing of it stays. A link
    // lost before the answer leaves what it did to the next closing.
    etat.peutAvoirClos = e.getEtatSQL().empty();
    throw;
  } catch (except::ZYLException const&) {
    // Refused before it was sent, or past a lock wait's bound.
    etat.peutAvoirClos = false;
    throw;
  }
  auto const sienne = lvs.empty() ? base : lvs.front()->getBase();
  Tenue tenue(sienne, bilan.jeton);
  // What this closing closed, and that only, goes on: a note another
  // workstation or window closed since the list was read went with its own
  // closing, and sent again the carrier would take it twice.
  std::erase_if(lvs,
                [&bilan](auto const& note) { return bilan.cloturees.count(note->get(L"id").Entier()) == 0; });
  // Those found closed: by an earlier closing of this workstation (a list
  // read before it), or elsewhere.
  std::map<long long, std::wstring> const ici = clotureesIci().parmi(sienne, bilan.dejaCloturees);
  std::size_t const ailleurs = bilan.dejaCloturees.size() - ici.size();
  if (ailleurs > 0) {
    log::warning(compte(ailleurs,
                        L"de la sélection était déjà clôturée ailleurs : elle n'est ni envoyée ni imprimée par "
                        L"cette clôture.",
                        L"de la sélection étaient déjà clôturées ailleurs : elles ne sont ni envoyées ni imprimées "
                        L"par cette clôture."));
  }
  if (!ici.empty()) {
    log::warning(compte(ici.size(),
                        L"de la sélection était déjà clôturée plus tôt par ce poste : elle n'est ni envoyée ni "
                        L"imprimée une seconde fois.",
                        L"de la sélection étaient déjà clôturées plus tôt par ce poste : elles ne sont ni envoyées "
                        L"ni imprimées une seconde fois."));
  }
  resultat.aClos = !lvs.empty();
  if (!resultat.aClos) {
    // Closed elsewhere (or by this closing's first run, whose notes another
    // closing took over while the link was renewed: sent by that one), or
    // here before.
    resultat.rien = texteRien(ailleurs, ici);
    log::info(resultat.rien);
  }
  resultat.envois.push_back(remet(sienne, lvs, tenue, etat, suivi));
  resultat.avertissements = etat.avertissements;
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

std::wstring suiteCommandeEchouee(BilanEnvoi const& bilan) {
  std::vector<std::wstring> fichiers;
  bool remises = false;
  for (Envoi const& envoi : bilan.envois) {
    if (envoi.groupes.empty()) continue;
    remises = true;
    if (!envoi.fichierDispor.empty()) fichiers.push_back(envoi.fichierDispor);
  }
  std::wstring suite;
  if (remises) {
    suite = L"\n\nLes lettres de voiture de cette clôture sont clôturées : ";
    if (fichiers.size() == 1) {
      suite += L"le fichier DISPOR " + fichiers.front() + L" est écrit mais n'est pas envoyé ; ";
    } else if (!fichiers.empty()) {
      std::wstring liste;
      for (std::wstring const& fichier : fichiers) liste += (liste.empty() ? L"" : L", ") + fichier;
      suite += L"les fichiers DISPOR " + liste + L" sont écrits mais ne sont pas envoyés ; ";
    }
    suite += L"leurs documents s'impriment depuis « Réimpressions ».";
  }
  for (std::wstring const& avertissement : bilan.avertissements) suite += L"\n\n" + avertissement;
  return suite;
}

void groupesCloture(dispor::Groupes& groupes, metier::ListeObjets const& lvs) {
  for (auto const& note : lvs) {
    auto const cle = std::make_pair(static_cast<int>(note->get(L"idflux").Entier()),
                                    static_cast<int>(note->get(L"idadresseexpedition").Entier()));
    groupes[cle].push_back(note);
  }
}

}  // namespace zyl::chargeur
