// The multi-carrier automatic import: the folder "chemin" of "tarvik.xml"
// holds one folder per carrier, named by its 14-digit SIRET, whose shipment
// files are imported as handling units of that carrier, file after file,
// under the folder pass of the import programs (zyl/importfichiers/Passe.h:
// files claimed once complete, one transaction per file, nothing stored
// twice). After each file's commit the units of the SIRET still to print
// are counted and, when "impressionEtiquettes" is "1", their labels printed
// and stamped.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zyl {
class observateur;
}
namespace zyl::importfichiers {
class FichierImport;
class Observations;
struct Fichier;
}  // namespace zyl::importfichiers

namespace tarvik {

// A value of the top level of "tarvik.xml" (empty text when missing).
std::wstring reglage(std::wstring const& cle);

// One pass: "Tentative d'importation..." at INFO, then each SIRET folder of
// "chemin", in name order; one reached through a link is left out with its
// line (cibleDeLienSiret). A "chemin" that is empty, relative or missing
// logs "Dossier d'import invalide : " + value at ERREUR and touches
// nothing. Failures of the listing pass through, and so does the stop
// (importcsv::ArretDemande) that arret asks between two files or two rows.
// observations: what the passes of a running program keep from one pass to
// the next (importfichiers::Observations); without them, each folder's
// pass waits the settling delay itself, as a program that passes once.
void passe(std::function<bool()> const& arret = {}, zyl::importfichiers::Observations* observations = nullptr);

// Whether the path is a folder (not a link to one) whose name is 14 ASCII
// digits.
bool estDossierSiret(std::wstring const& chemin);
// The target of a symbolic link to a folder whose name is 14 ASCII digits:
// a SIRET folder a pass leaves out (it never empties a folder through a
// link), saying so in one ATTENTION line ("Dossier SIRET <chemin> ignoré :
// c'est un lien symbolique vers <cible>"), once per target for a running
// program. Nothing for any other path.
std::optional<std::wstring> cibleDeLienSiret(std::wstring const& chemin);

// Imports one SIRET folder and logs its summary at INFO when there is one
// ("<n> fichier importé correctement. "...); a failure is logged at ERREUR
// as "Erreur lors de l'import automatique du dossier " + dossier and goes
// no further. A stop passes through.
void importeDossiers(std::wstring const& dossier, std::function<bool()> const& arret = {},
                     zyl::importfichiers::Observations* observations = nullptr);

// The folder pass over the files of one SIRET folder ("Importation du
// dossier " + dossier at DEBUG first), with the settling delay
// "delaiStabilite" of "tarvik.xml".
void importeDossier(std::wstring const& dossier, zyl::observateur* obs, int& correct, int& partiel, int& rate,
                    std::function<bool()> const& arret = {},
                    zyl::importfichiers::Observations* observations = nullptr);

// The SIRET of a claimed file: the name of the folder it was found in.
std::wstring siretDe(zyl::importfichiers::Fichier const& fichier);

// The line that announces a file the pass imports, before its copy or
// conversion: "Importation de <nom> (<siret>)" at INFO.
void annonceFichier(zyl::importfichiers::Fichier const& fichier);

// The rows of one claimed file under its SIRET, in the caller's
// transaction; nbOk and nbKo are its rows imported and refused. Only files of type "conteneur"
// are imported: another type throws importfichiers::ContenuInimportable
// ("Impossible d'importer " + nom + " car la traduction a créé un fichier
// de type " + type, "?"), and a running pass sets the file aside.
void importeFichier(zyl::importfichiers::Fichier const& fichier, zyl::importfichiers::FichierImport& import,
                    zyl::observateur* obs, int& nbOk, int& nbKo);

// After a file of that SIRET: logs the number of its units still to print
// ("<n> étiquettes à imprimer pour le siret <siret>") and, when
// "impressionEtiquettes" is "1", prints them once (imprimeEtiquettesUm). A
// failure of the printing is logged at ERREUR ("Impression des étiquettes
// impossible pour le siret " + siret) and leaves the units unprinted for
// the next file of that SIRET.
void imprimeApres(std::wstring const& siret);

}  // namespace tarvik
