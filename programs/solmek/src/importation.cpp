#include "zyl/solmek/importation.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/conteneur.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/importcsv.h"
#include "zyl/importfichiers/Copie.h"
#include "zyl/importfichiers/FichierImport.h"
#include "zyl/importfichiers/Passe.h"
#include "zyl/importfichiers/Resume.h"
#include "zyl/log.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zylwin/paths.h"

namespace solmek {

namespace {

namespace fs = std::filesystem;
using zyl::log;
using zyl::bavrin::conteneur;

fs::path cheminSysteme(std::wstring const& chemin) { return fs::path(zylwin::nativePathUtf8(chemin)); }

bool reglageVrai(wchar_t const* cle) { return zyl::from_wstring<bool>(reglage(cle)); }

// Prints the parcels no other run printed on that printer (empty: the
// report's own, else the default one). The report is found first; then the
// parcels are claimed by their stamps before they print, in one
// transaction with their tags cleaned (by printer), which a failed
// printing rolls back: their tags then keep their printer for the next
// pass, and nothing is stamped that did not print. The transaction sits
// idle at most as long as an import's ("zyl.inactivite_import"), the
// session kept clear of it label by label and checked before the job goes
// to the printer: a run frozen or cut off while it prints loses its
// session, its stamps are undone and its parcels free, and the labels
// print at the next pass; the job it drew is never sent. Only a run frozen
// after the job went to the printer, before its commit, prints them twice.
void imprime(zyl::metier::ListeObjets const& selection, std::wstring const& imprimante, bool parImprimante) {
  if (selection.empty()) return;
  zyl::etats::EtatVCL etat(zyl::chemins::etat(reglage(L"etatEtiquette")), nullptr);
  boost::shared_ptr<zyl::bd::Sgbd> const base = zyl::bd::Bdd::BD();
  base->BeginTransaction();
  try {
    zyl::importcsv::SigneDeVie signeDeVie(*base, zyl::importcsv::borneInactivite(*base));
    zyl::metier::ListeObjets const colis = conteneur::reserveImpression(selection);
    if (!colis.empty()) {
      etat.SetVue(boost::make_shared<zyl::metier::VueObjetsMetier>(colis));
      if (parImprimante) conteneur::nettoyerTag(colis);
      etat.setSuivi(signeDeVie.suiviImpression());
      etat.Imprime(imprimante);
    }
    base->Commit();
  } catch (...) {
    base->Rollback();
    throw;
  }
}

// The stop is looked at between printers: the printer under way has
// printed and stamped its parcels, the others keep theirs for the next run.
void imprimeParImprimante(std::function<bool()> const& arret) {
  boost::shared_ptr<zyl::bd::Sgbd> const base = zyl::bd::Bdd::BD();
  for (std::wstring const& imprimante : conteneur::ListeImprimantes(base)) {
    if (arret && arret()) throw zyl::importcsv::ArretDemande();
    // A printer that fails keeps its parcels and stops no other printer.
    try {
      zyl::metier::ListeObjets const colis = conteneur::conteneursNonimprimes(base, imprimante);
      log::info(std::to_wstring(colis.size()) + L" étiquettes à imprimer sur l'imprimante " + imprimante);
      imprime(colis, imprimante, true);
    } catch (...) {
      log::error(L"Impression des étiquettes impossible sur l'imprimante " + imprimante);
    }
  }
}

void imprimeParFlux() {
  zyl::metier::ListeObjets const colis = conteneur::nonImprimes(zyl::bd::Bdd::BD(), reglage(L"flux"));
  log::info(std::to_wstring(colis.size()) + L" étiquettes à imprimer.");
  if (colis.empty()) return;
  imprime(colis, L"", false);
}

// Brings the statistics of the labels' tables up to date, those this role
// may analyse only (their owner's rights, or the database owner's): the
// server would warn of each other one at every pass, and the suite's login
// role owns none of them.
void metAJourStatistiques() {
  boost::shared_ptr<zyl::bd::Sgbd> const base = zyl::bd::Bdd::BD();
  boost::shared_ptr<zyl::bd::Vue> const tables = base->OpenSQL(
      L"SELECT coalesce(string_agg(t::text, ', '), '') AS tables "
      L"FROM unnest(ARRAY['lv'::regclass, 'conteneur'::regclass]) AS t JOIN pg_class c ON c.oid = t "
      L"WHERE pg_has_role(c.relowner, 'USAGE') "
      L"OR pg_has_role((SELECT datdba FROM pg_database WHERE datname = current_database()), 'USAGE')");
  tables->Premier();
  std::wstring const liste = tables->ValeurColonne(L"tables").Chaine();
  if (!liste.empty()) base->ExecSQL(L"ANALYZE " + liste);
}

// The backup copy of a claimed file: backup/<its name>, replaced whole, so
// that a link standing at that name is replaced and never written through,
// and a reader never sees half a copy.
void copieDeSecours(zyl::importfichiers::Fichier const& fichier, std::wstring const& backup) {
  std::error_code erreur;
  if (!fs::is_directory(fs::symlink_status(cheminSysteme(backup), erreur)) ||
      !zyl::importfichiers::remplaceParCopie(fichier.reclame, backup + zyl::FileUtils::Nom(fichier.nom)))
    throw zyl::except::ZYLException(L"Erreur", L"Impossible de copier " + fichier.nom + L" dans " + backup, L"");
}

// The shipper import of the files of "chemin".
class Expediteur : public zyl::importfichiers::Programme {
 public:
  Expediteur(zyl::observateur* obs, std::wstring backup) : obs_(obs), backup_(std::move(backup)) {}

  std::wstring nom() const override { return L"solmek"; }
  void avant(zyl::importfichiers::Fichier const& fichier) override { copieDeSecours(fichier, backup_); }
  void annonce(zyl::importfichiers::Fichier const& fichier) override { annonceFichier(fichier); }
  void importe(zyl::importfichiers::Fichier const& fichier, zyl::importfichiers::FichierImport& import, int& nbOk,
               int& nbKo) override {
    importeFichier(fichier, import, obs_, nbOk, nbKo);
  }
  void apres(zyl::importfichiers::Fichier const& fichier, int nbOk, int nbKo) override {
    log::info(L"Importation de " + fichier.nom + L" terminé (Réussite(s) : " + std::to_wstring(nbOk) +
              L", échec(s) : " + std::to_wstring(nbKo) + L")");
  }

 private:
  zyl::observateur* obs_;
  std::wstring backup_;
};

}  // namespace

std::wstring reglage(std::wstring const& cle) {
  return zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"solmek.xml"))->ReadValue(cle);
}

void passe(std::function<bool()> const& arret, zyl::importfichiers::Observations* observations) {
  std::wstring const chemin = reglage(L"chemin");
  log::info(L"Tentative d'importation automatique du dossier " + chemin + L"...");
  std::error_code erreur;
  // An empty or relative value would copy, import and delete the files of
  // whatever folder the program stands in.
  if (chemin.empty() || !zyl::FileUtils::EstCheminAbsolu(chemin) ||
      !fs::is_directory(cheminSysteme(chemin), erreur)) {
    log::error(L"Dossier d'import invalide : " + chemin);
    return;
  }
  try {
    int correct = 0;
    int partiel = 0;
    int rate = 0;
    importeDossier(chemin, log::get(), correct, partiel, rate, arret, observations);
    log::info(zyl::importfichiers::resumeImport(correct, partiel, rate, L" ", L"Rien n'a été importé. "));
    if (reglageVrai(L"impressionEtiquettes")) {
      log::info(L"Impression automatique des étiquettes...");
      // A file's rows arrive all at once at its commit: the selection of
      // the labels would be planned on the tables as they were before it
      // (a plan made for empty tables can take minutes over a few thousand
      // new parcels). Their statistics are brought up to date first.
      if (correct + partiel > 0) metAJourStatistiques();
      if (reglageVrai(L"imprimanteDansConteneurTag"))
        imprimeParImprimante(arret);
      else
        imprimeParFlux();
      log::info(L"Impression terminée.");
    }
  } catch (zyl::importcsv::ArretDemande const&) {
    throw;
  } catch (...) {
    log::error(L"Erreur lors de l'import automatique du dossier " + chemin);
  }
}

void importeDossier(std::wstring const& dossier, zyl::observateur* obs, int& correct, int& partiel, int& rate,
                    std::function<bool()> const& arret, zyl::importfichiers::Observations* observations) {
  log::info(L"Importation du dossier " + dossier);
  zyl::importfichiers::verifieDossier(dossier);
  int const delai = zyl::importfichiers::delaiStabilite(
      *zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"solmek.xml")));
  Expediteur programme(obs, dossier + (dossier.back() == L'/' ? L"" : L"/") + L"backup/");
  zyl::importfichiers::importeDossier(zyl::importfichiers::reglagesPour(dossier, delai, arret, observations),
                                      programme, correct, partiel, rate);
}

void annonceFichier(zyl::importfichiers::Fichier const& fichier) { log::info(L"Importation de " + fichier.nom); }

void importeFichier(zyl::importfichiers::Fichier const& fichier, zyl::importfichiers::FichierImport& import,
                    zyl::observateur* obs, int& nbOk, int& nbKo) {
  nbOk = 0;
  nbKo = 0;
  std::wstring const type = zyl::StringUtils::LowerString(import.vue().NomType());
  // A file of another type would be counted and deleted with nothing of it
  // imported.
  if (type != L"conteneur")
    throw zyl::importfichiers::ContenuInimportable(
        L"Impossible d'importer " + fichier.nom + L" car la traduction a créé un fichier de type " + type, L"?", L"");
  conteneur::importe(zyl::bd::Bdd::BD(), &import.vue(), nbOk, nbKo, import.importes(), import.rejetes(), obs);
}

}  // namespace solmek
