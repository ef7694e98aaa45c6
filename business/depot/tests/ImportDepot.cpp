/*
 * Helpers for the import tests. ligneCSV builds CSV rows from a column list, ecritReglages writes
 * the import settings file, and lignesCommencant counts log lines by their prefix.
 */
#include "ImportDepot.h"

#include <algorithm>
#include <sstream>

#include "zyl/chemins.h"
#include "zyl/importcsv.h"
#include "zyl/params/parametres.h"

namespace zyl::test {

// Each cell takes its value, else its default, else nothing. With columns "a;b;c", defaults {a:1,
// b:2} and values {b:9}, the row is "1;9;".
std::string ligneCSV(std::string const& colonnes, std::map<std::string, std::string> const& defauts,
                     std::map<std::string, std::string> const& valeurs) {
  std::string resultat;
  std::istringstream noms(colonnes);
  bool premier = true;
  // premier turns false only after the first pass, so every cell but the first gets a ";" before
  // it.
  for (std::string nom; std::getline(noms, nom, ';'); premier = false) {
    if (!premier) resultat += ";";
    auto const donnee = valeurs.find(nom);
    auto const defaut = defauts.find(nom);
    resultat += donnee != valeurs.end() ? donnee->second : defaut != defauts.end() ? defaut->second : "";
  }
  return resultat;
}

void ecritReglages(std::optional<std::string> const& utiliseBAN) {
  params::Parametres::reinitialisePourTest();
  std::filesystem::path const fichier = toUtf8(chemins::fichierConfiguration(L"depot_import.xml"));
  // Creates the configuration folder if it is missing, so the stream can open the file.
  std::filesystem::create_directories(fichier.parent_path());
  // The temporary stream overwrites the file. A value "1" is written as <utiliseBAN>1</utiliseBAN>
  // without escaping, and nullopt writes only the root element.
  std::ofstream(fichier) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<depot_import.xml>"
                         << (utiliseBAN ? "<utiliseBAN>" + *utiliseBAN + "</utiliseBAN>" : std::string())
                         << "</depot_import.xml>\n";
}

int lignesCommencant(JournalDeTest const& journal, std::wstring const& debut) {
  int n = 0;
  for (std::wstring const& ligne : journal.lignes()) {
    if (commencePar(ligne, debut)) ++n;
  }
  return n;
}

}  // namespace zyl::test
