#include "zyl/frelis/Documents.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/lv.h"
#include "zyl/dossan/soustraitance.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/except.h"
#include "zyl/frelis/Reglages.h"
#include "zyl/importcsv.h"
#include "zyl/log.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/textes.h"
#include "zylwin/paths.h"

namespace frelis {

namespace {

using zyl::log;
using zyl::metier::ListeObjets;

// The objects of a typed list, for the view and the library's list calls.
template <class T>
ListeObjets objets(std::vector<boost::shared_ptr<T>> const& liste) {
  return ListeObjets(liste.begin(), liste.end());
}

std::wstring dansEtats(std::wstring const& nom) { return zylwin::joinPath(zyl::chemins::get(L"etats"), nom); }

// The report of that file, loaded: a template that cannot be found or read
// fails here, before anything it is to print is claimed.
std::unique_ptr<zyl::etats::EtatVCL> modele(std::wstring const& fichier) {
  return std::make_unique<zyl::etats::EtatVCL>(fichier, nullptr);
}

// Prints the report over the objects, on the report's printer, told of
// its steps by the follower of the transaction it prints in.
void imprime(zyl::etats::EtatVCL& etat, ListeObjets const& liste, zyl::etats::SuiviImpression const& suivi) {
  etat.SetVue(boost::make_shared<zyl::metier::VueObjetsMetier>(liste));
  etat.setSuivi(suivi);
  etat.Imprime(L"");
}

// Runs the work in a transaction of the default connection, rolled back
// when the work fails; the work prints under the follower it is given. The
// transaction holds what it stamped (notes, parcels, subcontract records)
// while its reports print, so it sits idle at most as long as an import's
// ("zyl.inactivite_import"), the session kept clear of that bound page by
// page and checked before each job goes to the printer: a run frozen or
// cut off while it prints loses its session and its stamps, which frees
// what it held for the imports and the clerks; the job it drew is never
// sent, and the next run prints it all.
void enTransaction(std::function<void(zyl::etats::SuiviImpression const&)> const& travail) {
  auto const base = zyl::bd::Bdd::BD();
  zyl::bd::DansTransaction(*base, [&] {
    zyl::importcsv::SigneDeVie signeDeVie(*base, zyl::importcsv::borneInactivite(*base));
    travail(signeDeVie.suiviImpression());
  });
}

std::set<unsigned int> ids(ListeObjets const& liste) {
  std::set<unsigned int> resultat;
  for (auto const& objet : liste) resultat.insert(static_cast<unsigned int>(objet->get(L"id").Entier()));
  return resultat;
}

// The template of the class: the variant named after the stem of "EtatLV",
// else "EtatLV" itself. A folder part of "EtatLV" stays in the variant,
// which the lookup then refuses as it refuses "EtatLV".
std::wstring etatClasse(int classe) {
  std::wstring const modele = litImpressionDepot(L"EtatLV");
  boost::filesystem::path const chemin(modele);
  std::wstring const souche = (chemin.parent_path() / chemin.stem()).wstring();
  std::wstring const variante = souche + (classe == 0 ? L"" : L"_" + zyl::to_wstring(classe)) + L".xml";
  std::wstring candidat = dansEtats(variante);
  log::info(L"État déterminé pour la classe " + zyl::to_wstring(classe) + L" : " + candidat);
  if (auto const trouve = zyl::chemins::etatExistant(variante)) return *trouve;
  std::wstring const repli = dansEtats(modele);
  log::warning(L"Le fichier " + candidat + L" n'existe pas, donc on bascule sur " + repli);
  if (auto const trouve = zyl::chemins::etatExistant(modele)) return *trouve;
  throw zyl::except::ZYLException(L"Le fichier " + repli + L" n'existe pas", L"?", L"");
}

// The parcels whose pickup labels go with the notes: those of their pickup
// notes created by the sender, for the senders who ask for them, by note
// then parcel; a parcel printed before only when impressionEtiquettesToujours.
ListeObjets colisEnlevement(ListeObjets const& notes) {
  ListeObjets enlevements;
  for (auto const& note : notes) {
    if (note->get(L"flux").Chaine() == L"Enlèvement" && note->get(L"createur").Chaine() == L"Expéditeur") {
      enlevements.push_back(note);
    }
  }
  auto const base = zyl::bd::Bdd::BD();
  std::set<int> const demandeurs = zyl::dossan::expediteur::doitImprimerEtiquetteEnlevement(
      base, zyl::dossan::expediteur::recupereIdExpediteurs(enlevements));
  ListeObjets retenues;
  for (auto const& note : enlevements) {
    if (demandeurs.count(static_cast<int>(note->get(L"idexpediteur").Entier())) != 0) retenues.push_back(note);
  }
  if (retenues.empty()) return {};

  ListeObjets etiquettes;
  bool toujours = false;
  bool toujoursLu = false;
  for (auto const& colis : zyl::dossan::conteneur::Liste(base, retenues)) {
    if (!colis->get(L"dateimpression").DateTime().EstNulle()) {
      if (!toujoursLu) {
        toujours = impressionEtiquettesToujours();
        toujoursLu = true;
      }
      if (!toujours) continue;
    }
    etiquettes.push_back(colis);
  }
  return etiquettes;
}

// The pickup labels of notes, chosen with their report before the notes
// are claimed: the labels are found through notes not yet printed, so a
// note stamped without its labels would never bring them back.
struct EtiquettesEnlevement {
  bool etatSpecifie = false;
  ListeObjets colis;
  // Loaded when there is a label to print.
  std::unique_ptr<zyl::etats::EtatVCL> etat;
};

EtiquettesEnlevement etiquettesEnlevement(ListeObjets const& notes) {
  EtiquettesEnlevement etiquettes;
  etiquettes.etatSpecifie = !litImpressionDepot(L"EtatEtiquetteEnlevement").empty();
  if (!etiquettes.etatSpecifie) return etiquettes;
  etiquettes.colis = colisEnlevement(notes);
  if (!etiquettes.colis.empty()) etiquettes.etat = modele(etatEtiquetteEnlevement());
  return etiquettes;
}

// Prints the labels chosen that belong to those notes, their parcels
// stamped as printed first, in the caller's transaction: a printing that
// fails rolls the stamps back.
void imprimeEtiquettes(EtiquettesEnlevement const& etiquettes, ListeObjets const& notes,
                       zyl::etats::SuiviImpression const& suivi) {
  if (!etiquettes.etatSpecifie) {
    log::info(L"Impossible d'imprimer d'éventuelles étiquettes d'enlèvement car aucun état n'est spécifié.");
    return;
  }
  std::set<long long> imprimees;
  for (auto const& note : notes) imprimees.insert(note->get(L"id").Entier());
  ListeObjets colis;
  for (auto const& c : etiquettes.colis) {
    if (imprimees.count(c->get(L"idlv").Entier()) != 0) colis.push_back(c);
  }
  if (colis.empty()) return;
  log::info(zyl::to_wstring(static_cast<unsigned long long>(colis.size())) +
            L" étiquette(s) d'enlèvement à imprimer");
  zyl::dossan::conteneur::AffecteDateImpression(colis);
  imprime(*etiquettes.etat, colis, suivi);
  log::info(L"Impression des étiquettes d'enlèvement terminée.");
}

}  // namespace

bool imprimeLv(Arret const& arret) {
  auto const base = zyl::bd::Bdd::BD();
  bool const justificationMQ = false;
  // Sort keys the server refuses give way to the selection's own order.
  std::vector<boost::shared_ptr<zyl::dossan::lv>> notes;
  zyl::metier::tri::AvecOrdreDeReglage(*base, ordreTri(), [&](bool avecReglage) {
    zyl::metier::tri::ClesTri const cles = avecReglage ? clesTri() : zyl::metier::tri::ClesTri();
    notes = zyl::from_wstring<bool>(litImpressionDepot(L"imprimerAvecDepot"))
                ? zyl::dossan::lv::ListeAImprimerDepot(base, depotImpression(), L"", tourneesSansImpression(),
                                                       fluxSansImpression(), zyl::dossan::lv::IndifferentCR,
                                                       justificationMQ, cles)
                : zyl::dossan::lv::ListeAImprimerTournee(base, tournees(), zyl::dossan::lv::IndifferentCR,
                                                         justificationMQ, L"", imprimerVilleSansTournee, cles);
  });

  std::set<int> expediteurs;
  for (auto const& note : notes) expediteurs.insert(static_cast<int>(note->get(L"idexpediteur").Entier()));
  std::map<int, int> classes;
  zyl::dossan::expediteur::chercheClasse(base, expediteurs, classes);

  // Ascending classes; each keeps the order of the selection.
  std::map<int, ListeObjets> parClasse;
  for (auto const& note : notes) {
    auto const classe = classes.find(static_cast<int>(note->get(L"idexpediteur").Entier()));
    parClasse[classe == classes.end() ? 0 : classe->second].push_back(note);
  }
  log::info(zyl::to_wstring(static_cast<unsigned long long>(parClasse.size())) +
            L" classe(s) différente(s) trouvée(s) pour le dépôt " + zyl::to_wstring(depotImpression()));
  for (auto const& [classe, liste] : parClasse) {
    if (arret && arret()) return false;
    imprimeLvClasse(liste, classe);
  }
  return true;
}

bool imprimeLvClasse(ListeObjets const& notes, int classe) {
  ListeObjets lot = notes;
  // Only whole batches, the rest waiting for a later run, unless every
  // note is due now.
  if (!dansPlage(plagesImpressionTotale, zyl::time())) lot.resize(lot.size() - lot.size() % tailleLotImpression);
  if (lot.empty()) return true;

  log::info(L"Impression automatique des LV...");
  log::info(zyl::to_wstring(static_cast<unsigned long long>(lot.size())) +
            L" lettres de voiture à imprimer pour les expéditeurs de classe " + zyl::to_wstring(classe));
  try {
    // Every template of the class is found before its notes are claimed: a
    // template that cannot be found or read stamps nothing, and the class
    // waits for the next run.
    std::unique_ptr<zyl::etats::EtatVCL> const etatNotes = modele(etatClasse(classe));
    EtiquettesEnlevement const etiquettes = etiquettesEnlevement(lot);
    // So is every printer: the notes printed, a label printer missing would
    // roll their stamps back, and every run would print them once more
    // while it stays missing. A printer that fails during its job still
    // rolls back what printed before.
    etatNotes->VerifieImprimante(L"");
    if (etiquettes.etat) etiquettes.etat->VerifieImprimante(L"");
    ListeObjets imprimees;
    enTransaction([&](zyl::etats::SuiviImpression const& suivi) {
      // The notes are claimed by their stamps before they print: a run
      // started at the same time prints none of them, and a failed printing
      // rolls the stamps back.
      std::set<unsigned int> const reservees = zyl::dossan::lv::reserveImpression(zyl::bd::Bdd::BD(), ids(lot));
      for (auto const& note : lot) {
        if (reservees.count(static_cast<unsigned int>(note->get(L"id").Entier())) != 0) imprimees.push_back(note);
      }
      if (imprimees.size() != lot.size()) {
        log::info(zyl::to_wstring(static_cast<unsigned long long>(lot.size() - imprimees.size())) +
                  L" lettre(s) de voiture déjà imprimée(s) entre-temps");
      }
      if (!imprimees.empty()) imprime(*etatNotes, imprimees, suivi);
      log::info(L"Impression des lettres de voiture terminée.");
      // Before the notes' stamps are committed: once they are, no run
      // finds these labels again, so a label printing that fails rolls
      // the notes back with them, for the next run to print both.
      imprimeEtiquettes(etiquettes, imprimees, suivi);
    });
    return true;
  } catch (zyl::except::ZYLException const&) {
    // Its line is written; the next class goes on.
  } catch (std::exception const& e) {
    log::error(L"Erreur lors de l'impression des lettres de voiture de la classe " + zyl::to_wstring(classe) +
               L" : " + zyl::toUtf16(e.what()));
  } catch (...) {
    log::error(L"Erreur inconnue lors de l'impression des lettres de voiture de la classe " +
               zyl::to_wstring(classe));
  }
  return false;
}

void imprimeEtiquettesEnlevement(ListeObjets const& notes) {
  EtiquettesEnlevement const etiquettes = etiquettesEnlevement(notes);
  enTransaction([&](zyl::etats::SuiviImpression const& suivi) { imprimeEtiquettes(etiquettes, notes, suivi); });
}

bool imprimeJournalSoustraitance(Arret const& arret) {
  auto const base = zyl::bd::Bdd::BD();
  for (auto const& enregistrement : zyl::dossan::soustraitance::ListeAImprimer(base)) {
    if (arret && arret()) return false;
    log::info(L"Impression du journal de soustraitance " + enregistrement->get(L"numero").Chaine());
    // Found before the record is claimed.
    std::unique_ptr<zyl::etats::EtatVCL> const etat =
        modele(zyl::chemins::etat(litImpressionDepot(L"EtatJournalSoustraitance")));
    zyl::metier::tri::OrdreDeReglage const ordre = ordreJournalSoustraitance();
    unsigned int const id = static_cast<unsigned int>(enregistrement->get(L"id").Entier());
    // Claimed by its stamp before it prints, as the notes are. An order the
    // server refuses gives way to none, the claim kept.
    enTransaction([&](zyl::etats::SuiviImpression const& suivi) {
      if (!zyl::dossan::soustraitance::reserveImpression(base, id)) return;
      std::vector<boost::shared_ptr<zyl::dossan::lv>> notes;
      zyl::metier::tri::AvecOrdreDeReglage(*base, ordre, [&](bool avecReglage) {
        notes = zyl::dossan::lv::Liste(base, static_cast<int>(id), avecReglage ? ordre.texte : ordre.parDefaut);
      });
      imprime(*etat, objets(notes), suivi);
    });
  }
  return true;
}

}  // namespace frelis
