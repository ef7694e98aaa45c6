#include "zyl/dossan/importation.h"

#include <string>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/cadre/FichierImport.h"
#include "zyl/chemins.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/dossan/lv.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"

namespace zyl::dossan::importation {

bool estUnFichierCSVZYL3(std::wstring const& fichier) { return cadre::estUnFichierCSVZYL3(fichier); }

std::wstring importeFichier(std::wstring const& fichier, observateur* obs, int& nbOk, int& nbKo) {
  log::info(L"Importation de " + fichier);
  cadre::FichierImport f(fichier);
  nbOk = 0;
  nbKo = 0;
  utils::ListeVilles::get()->Charge(chemins::get(L"villes") + L"fr.villes");
  bd::VueCSV* const vue = &f.vue();
  if (StringUtils::LowerString(vue->NomType()) == L"lv")
    lv::importe(bd::Bdd::BD(), vue, nbOk, nbKo, f.importes(), f.rejetes(), obs);
  else
    conteneur::importe(bd::Bdd::BD(), vue, nbOk, nbKo, f.importes(), f.rejetes(), obs);
  f.ferme();
  std::wstring const resume = L"Importation de " + fichier + L" terminé (Réussite(s) : " + std::to_wstring(nbOk) +
                              L", échec(s) : " + std::to_wstring(nbKo) + L")";
  log::info(resume);
  return resume;
}

void importeDossier(std::wstring const& dossier, observateur* obs, int& correct, int& partiel, int& rate) {
  cadre::verifieDossier(dossier);
  log::info(L"Importation du dossier " + dossier);
  cadre::importeFichiers(
      dossier, [obs](std::wstring const& fichier, int& nbOk, int& nbKo) { importeFichier(fichier, obs, nbOk, nbKo); },
      correct, partiel, rate);
}

}  // namespace zyl::dossan::importation
