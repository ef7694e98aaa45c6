// The shipper's automatic import: every file of the folder "chemin" of
// "solmek.xml" is first copied into its sub-folder "backup", then imported
// as parcels of the sender named by "chargeur.xml", under the contract of
// the import programs (zyl/cadre/FichierImport.h). When
// "impressionEtiquettes" is "1" the labels of the parcels still to print
// follow, with the report definition "etatEtiquette" of the reports
// folder: per printer named at the end of the parcels' tags ("#P1") when
// "imprimanteDansConteneurTag" is "1", else for the flow "flux".
#pragma once

#include <string>

namespace zyl {
class observateur;
}

namespace solmek {

// A value of the top level of "solmek.xml" (empty text when missing).
std::wstring reglage(std::wstring const& cle);

// One pass. A "chemin" that is empty, relative or missing logs "Dossier
// d'import invalide : " + value at ERREUR and touches nothing. Any other
// failure ends the pass with "Erreur lors de l'import automatique du
// dossier " + chemin at ERREUR; nothing escapes.
//
// Printing by printer runs, for each printer, in one transaction of the
// default connection: the tags cleaned, the labels printed, the parcels
// stamped; a failure rolls it back, so the parcels keep their printer for
// the next pass.
void passe();

// The folder pass with the backup copy before each file: a file that
// cannot be copied is neither imported nor deleted nor counted.
void importeDossier(std::wstring const& dossier, zyl::observateur* obs, int& correct, int& partiel, int& rate);

// Imports one file; nbOk and nbKo are its rows imported and refused. A
// file of another type than "conteneur" throws except::ZYLException
// ("Impossible d'importer " + fichier + " car la traduction a créé un
// fichier de type " + type, "?"), so it stays. Returns and logs
// "Importation de <fichier> terminé (Réussite(s) : <nbOk>, échec(s) :
// <nbKo>)".
std::wstring importeFichier(std::wstring const& fichier, zyl::observateur* obs, int& nbOk, int& nbKo);

}  // namespace solmek
