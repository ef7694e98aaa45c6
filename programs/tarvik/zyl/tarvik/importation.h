// The multi-carrier automatic import: the folder "chemin" of "tarvik.xml"
// holds one folder per carrier, named by its 14-digit SIRET, whose shipment
// files are imported as handling units of that carrier, file after file,
// under the contract of the import programs (zyl/cadre/FichierImport.h).
// After each file the units of the SIRET still to print are counted and,
// when "impressionEtiquettes" is "1", their labels printed and stamped.
#pragma once

#include <string>

namespace zyl {
class observateur;
}

namespace tarvik {

// A value of the top level of "tarvik.xml" (empty text when missing).
std::wstring reglage(std::wstring const& cle);

// One pass: "Tentative d'importation..." at INFO, then each SIRET folder of
// "chemin", in name order. A "chemin" that is empty, relative or missing
// logs "Dossier d'import invalide : " + value at ERREUR and touches
// nothing. Failures of the listing pass through.
void passe();

// Whether the path is a folder (not a link to one) whose name is 14 ASCII
// digits.
bool estDossierSiret(std::wstring const& chemin);

// Imports one SIRET folder and logs its summary at INFO when there is one
// ("<n> fichier importé correctement. "...); a failure is logged at ERREUR
// as "Erreur lors de l'import automatique du dossier " + dossier and goes
// no further.
void importeDossiers(std::wstring const& dossier);

// The folder pass over the files of one SIRET folder ("Importation du
// dossier " + dossier at DEBUG first).
void importeDossier(std::wstring const& dossier, zyl::observateur* obs, int& correct, int& partiel, int& rate);

// Imports one file under the SIRET of its folder; nbOk and nbKo are its
// rows imported and refused. Only files of type "conteneur" are imported:
// another type throws except::ZYLException ("Impossible d'importer " +
// fichier + " car la traduction a créé un fichier de type " + type, "?").
// A failure of the label printing is logged at ERREUR ("Impression des
// étiquettes impossible pour le siret " + siret) and leaves the units
// unprinted for the next file of that SIRET: the rows are imported all the
// same. Returns and logs "Importation de <fichier> terminée (Réussite(s) :
// <nbOk>, échec(s) : <nbKo>) en <n> ms".
std::wstring importeFichier(std::wstring const& fichier, zyl::observateur* obs, int& nbOk, int& nbKo);

}  // namespace tarvik
