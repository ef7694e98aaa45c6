// The depot's import of a folder of shipment files, over the folder pass of
// the import programs (zyl/importfichiers/Passe.h: files claimed once
// complete, one transaction per file, nothing stored twice): each file made
// a CSV file of the suite (copied when it is one, converted by the plug-ins
// of the folder "filtres" otherwise), then imported as consignment notes
// (type "lv") or parcels (any other type). The rows imported and refused go
// to two result files named after the file's temporary copy, in
// "ImportsOK" and "ImportsRates" of the named folder "imports" (created
// when missing): the header block as read, an empty line, then the rows as
// the file held them, CR LF.
#pragma once

#include <functional>
#include <string>

namespace zyl {
class observateur;
}
namespace zyl::importfichiers {
class FichierImport;
struct Fichier;
}  // namespace zyl::importfichiers

namespace zyl::dossan::importation {

// What a pass takes besides its folder.
struct Options {
  // The settling delay of the files, in seconds (kaldun.xml,
  // "delaiStabilite").
  int delaiStabilite = 2;
  // Asked before each file and between two rows: whether to stop.
  std::function<bool()> arret;
  // When set, counts the files the pass could not take or had to keep in
  // "ImportsRates" after they changed (zyl/importfichiers/Passe.h).
  int* echecs = nullptr;
};

// Imports the files of the folder (not its sub-folders), in name order, on
// the default connection, under the pass's contract. Adds one to correct
// for a file without refused row, to partiel for one with rows imported
// and refused, to rate for one whose rows were all refused and for one
// kept in "ImportsRates" (already imported, changed after its import). A file whose conversion, reading or import failed, or
// that the pass could not take, is not counted and stays for the next pass;
// such failures do not escape. A folder that is empty, relative or missing
// throws except::ZYLException ("Erreur", "Dossier d'import invalide : " +
// dossier) before anything is touched, and so does a folder "EnCours" that
// cannot be made; a stop asked throws importcsv::ArretDemande once the file
// under way is rolled back.
void importeDossier(std::wstring const& dossier, observateur* obs, int& correct, int& partiel, int& rate,
                    Options const& options = {});

// The line that announces a file the pass imports, before its copy or
// conversion: "Importation de <nom>" at INFO.
void annonceFichier(importfichiers::Fichier const& fichier);

// The rows of one claimed file, in the caller's transaction; nbOk and nbKo
// are set to its rows imported and refused. Returns "Importation de <nom> terminé (Réussite(s) : <nbOk>,
// échec(s) : <nbKo>)" without logging it.
std::wstring importeFichier(importfichiers::Fichier const& fichier, importfichiers::FichierImport& import,
                            observateur* obs, int& nbOk, int& nbKo);

// Whether the file is a CSV file of the suite: extension "csv" (any case)
// and a first line that is exactly "FORMAT CSV ZYL3".
bool estUnFichierCSVZYL3(std::wstring const& fichier);

}  // namespace zyl::dossan::importation
