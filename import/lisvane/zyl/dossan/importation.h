// The depot's import of a folder of shipment files: each file made a CSV
// file of the suite (copied when it is one, converted by the plug-ins of
// the folder "filtres" otherwise), then imported as consignment notes (type
// "lv") or parcels (any other type). The rows imported and refused go to
// two result files named after the file's temporary copy, in "ImportsOK"
// and "ImportsRates" of the named folder "imports" (created when missing):
// the header block as read, an empty line, then the rows, UTF-8, CR LF.
#pragma once

#include <string>

namespace zyl {
class observateur;
}

namespace zyl::dossan::importation {

// Imports every file of the folder (not its sub-folders), in name order,
// and deletes each one whose import went through. Adds one to correct for
// a file without refused row, to partiel for one with rows imported and
// refused, to rate for one whose rows were all refused. A file whose
// conversion, reading or import failed is not counted and stays for the
// next pass; such failures do not escape. A folder that is empty, relative
// or missing throws except::ZYLException ("Erreur", "Dossier d'import
// invalide : " + dossier) before anything is touched.
void importeDossier(std::wstring const& dossier, observateur* obs, int& correct, int& partiel, int& rate);

// Imports one file; nbOk and nbKo are set to its rows imported and refused.
// Returns "Importation de <fichier> terminé (Réussite(s) : <nbOk>,
// échec(s) : <nbKo>)". Throws except::ZYLException ("Erreur inconnue lors
// de la traduction de " + fichier, "?") when no plug-in converts it, and
// when it is not a regular file or a result file cannot be written; the
// failures of the reading and of the import pass through.
std::wstring importeFichier(std::wstring const& fichier, observateur* obs, int& nbOk, int& nbKo);

// Whether the file is a CSV file of the suite: extension "csv" (any case)
// and a first line that is exactly "FORMAT CSV ZYL3".
bool estUnFichierCSVZYL3(std::wstring const& fichier);

}  // namespace zyl::dossan::importation
