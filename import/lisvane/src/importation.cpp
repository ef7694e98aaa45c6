/*
 * Runs the depot's folder import through the shared folder pass, under the program name "kaldun".
 * importeDossier checks the folder, builds the pass settings from the options and hands the pass a
 * Depot. For each file it takes, the pass calls Depot, which announces the file and imports its
 * rows through importeFichier. After the commit, Depot logs the same summary that importeFichier
 * returns.
 */
#include "zyl/dossan/importation.h"

#include <string>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/dossan/lv.h"
#include "zyl/importfichiers/FichierImport.h"
#include "zyl/importfichiers/Passe.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"

namespace zyl::dossan::importation {

namespace {

// For nom "a.csv", 2 and 1 this gives "Importation de a.csv terminé (Réussite(s) : 2, échec(s) :
// 1)".
std::wstring resume(std::wstring const& nom, int nbOk, int nbKo) {
  return L"Importation de " + nom + L" terminé (Réussite(s) : " + std::to_wstring(nbOk) + L", échec(s) : " +
         std::to_wstring(nbKo) + L")";
}

class Depot : public importfichiers::Programme {
 public:
  explicit Depot(observateur* obs) : obs_(obs) {}

  std::wstring nom() const override { return L"kaldun"; }
  void annonce(importfichiers::Fichier const& fichier) override { annonceFichier(fichier); }
  void importe(importfichiers::Fichier const& fichier, importfichiers::FichierImport& import, int& nbOk,
               int& nbKo) override {
    importeFichier(fichier, import, obs_, nbOk, nbKo);
  }
  void apres(importfichiers::Fichier const& fichier, int nbOk, int nbKo) override {
    log::info(resume(fichier.nom, nbOk, nbKo));
  }

 private:
  observateur* obs_;
};

}  // namespace

bool estUnFichierCSVZYL3(std::wstring const& fichier) { return importfichiers::estUnFichierCSVZYL3(fichier); }

void annonceFichier(importfichiers::Fichier const& fichier) { log::info(L"Importation de " + fichier.nom); }

std::wstring importeFichier(importfichiers::Fichier const& fichier, importfichiers::FichierImport& import,
                            observateur* obs, int& nbOk, int& nbKo) {
  nbOk = 0;
  nbKo = 0;
  // The city list is loaded at every file, before either importer runs.
  utils::ListeVilles::get()->Charge(chemins::get(L"villes") + L"fr.villes");
  bd::VueCSV* const vue = &import.vue();
  // Any case of "lv" goes to the lv importer; every other type name, empty included, goes to the
  // container importer.
  if (StringUtils::LowerString(vue->NomType()) == L"lv")
    lv::importe(bd::Bdd::BD(), vue, nbOk, nbKo, import.importes(), import.rejetes(), obs);
  else
    conteneur::importe(bd::Bdd::BD(), vue, nbOk, nbKo, import.importes(), import.rejetes(), obs);
  return resume(fichier.nom, nbOk, nbKo);
}

void importeDossier(std::wstring const& dossier, observateur* obs, int& correct, int& partiel, int& rate,
                    Options const& options) {
  // Checked here too, so that a bad folder throws before the "Importation du dossier" line is
  // logged.
  importfichiers::verifieDossier(dossier);
  log::info(L"Importation du dossier " + dossier);
  Depot depot(obs);
  importfichiers::Reglages reglages = importfichiers::reglagesPour(dossier, options.delaiStabilite, options.arret);
  // When set, the pass counts the files it could not take or had to keep in "ImportsRates".
  reglages.echecs = options.echecs;
  importfichiers::importeDossier(reglages, depot, correct, partiel, rate);
}

}  // namespace zyl::dossan::importation
