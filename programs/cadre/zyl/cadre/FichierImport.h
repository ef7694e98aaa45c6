// The file-by-file contract of the import programs' folder passes.
//
// A shipment file is imported from a private temporary copy that is a CSV
// file of the suite: the file itself copied when it is one, converted by
// the plug-ins of the named folder "filtres" otherwise. The rows imported
// and refused go to two result files named after that copy, in
// "ImportsOK" and "ImportsRates" of the named folder "imports" (created
// when missing): the header block as read, an empty line, then the rows in
// UTF-8, every line ended by CR LF.
//
// A folder pass imports each file of the folder (not its sub-folders), in
// name order, counts it by its rows and deletes it once imported; a file
// whose import failed is neither counted nor deleted and stays for the next
// pass, and its failure does not escape.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace zyl::bd {
class VueCSV;
}

namespace zyl::cadre {

class FichierImport {
 public:
  // Makes the copy, reads it as a CSV view (';') and writes the header of
  // both result files. Throws except::ZYLException when the file is not a
  // regular file (a link is never followed), when no plug-in converts it
  // ("Erreur inconnue lors de la traduction de " + fichier, "?"), and when
  // a result file cannot be written; the reading's failures pass through.
  // A converted file is logged at INFO: fichier + " converti en " + copy.
  explicit FichierImport(std::wstring const& fichier);
  // Deletes the temporary copy.
  ~FichierImport();
  FichierImport(FichierImport const&) = delete;
  FichierImport& operator=(FichierImport const&) = delete;

  bd::VueCSV& vue();
  // The streams of the rows imported and refused.
  std::wostream& importes();
  std::wostream& rejetes();
  // Writes what is pending and closes both result files; throws as the
  // constructor when a write failed.
  void ferme();

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

// Whether the file is a CSV file of the suite: extension "csv" (any case)
// and a first line that is exactly "FORMAT CSV ZYL3".
bool estUnFichierCSVZYL3(std::wstring const& fichier);

// A folder a pass may empty must be an absolute path to an existing
// folder: otherwise except::ZYLException ("Erreur", "Dossier d'import
// invalide : " + dossier).
void verifieDossier(std::wstring const& dossier);

// The folder pass: for each file, avant (when given) then importe, which
// sets the file's rows imported and refused. Adds one to correct for a
// file without refused row, to partiel for one with rows imported and
// refused, to rate for one whose rows were all refused, then deletes it.
// A failure of avant or importe leaves the file uncounted (an exception of
// the framework has logged itself; any other is logged at ERREUR).
using ImportUnFichier = std::function<void(std::wstring const& fichier, int& nbOk, int& nbKo)>;
void importeFichiers(std::wstring const& dossier, ImportUnFichier const& importe, int& correct, int& partiel,
                     int& rate, std::function<void(std::wstring const& fichier)> const& avant = {});

}  // namespace zyl::cadre
