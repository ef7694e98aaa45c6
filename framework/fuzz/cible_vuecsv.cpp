// The CSV exchange file as a row set, walked as the imports walk it: the
// header block, every row and column by position and by name, and the
// import helpers on each row.
#include <sstream>
#include <stdexcept>

#include "zyl/bd/VueCSV.h"
#include "zyl/except.h"
#include "zyl/fuzz/cible.h"
#include "zyl/importcsv.h"
#include "zyl/nombrecellule.h"

ZYL_FUZZ_CIBLE(vuecsv) {
  zyl::fuzz::logDiscret();
  static zyl::fuzz::Fichier const fichier(".csv");
  fichier.ecrit(octets, taille);
  try {
    zyl::bd::VueCSV const vue(fichier.large(), L';');
    int const colonnes = vue.NombreColonnesEnTete();
    zyl::fuzz::exige(colonnes >= 0 && static_cast<std::size_t>(colonnes) <= taille, "des colonnes lues");
    std::vector<std::wstring> noms;
    for (int c = 0; c < colonnes; ++c) {
      try {
        noms.push_back(vue.NomColonne(c));
      } catch (std::out_of_range const&) {
        // A header with more names than the first row has cells.
      }
    }
    try {
      zyl::importcsv::verifieColonnesColis(vue);
    } catch (zyl::except::ZYLException const&) {
    }
    for (vue.Premier(); !vue.EstFini(); vue.Suivant()) {
      zyl::fuzz::exige(vue.NombreCellulesLigneCourante() >= 0, "une ligne a ses cellules");
      zyl::fuzz::exige(vue.NumeroLigneFichierCourante() > 7 && vue.OctetsLigneCourante().size() <= taille,
                       "une ligne a sa place dans le fichier");
      std::wostringstream copie;
      zyl::importcsv::copieLigne(vue, copie);
      (void)vue.LigneCouranteCompletee();
      bool complete = true;
      try {
        zyl::importcsv::verifieLigne(vue);
      } catch (zyl::except::ZYLException const&) {
        complete = false;
      }
      for (std::wstring const& nom : noms) {
        try {
          // A short row's cells are read only through celluleOuVide.
          if (complete) (void)vue.ValeurColonne(nom).Chaine();
          std::wstring const cellule = zyl::importcsv::celluleOuVide(vue, nom);
          (void)zyl::importcsv::sansEspaces(cellule);
          (void)zyl::nombreCellule(cellule);
          (void)zyl::grammesCellule(cellule);
        } catch (zyl::except::ZYLException const&) {
        }
      }
    }
  } catch (zyl::except::ZYLException const&) {
  }
}
