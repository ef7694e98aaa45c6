// The shipper's automatic import: every file of the folder "chemin" of
// "solmek.xml" is imported under the folder pass of the import programs
// (zyl/importfichiers/Passe.h: files claimed once complete, one
// transaction per file, nothing stored twice), a copy of it first written
// into its sub-folder "backup", as parcels of the sender named by
// "chargeur.xml". When "impressionEtiquettes" is "1" the labels of the
// parcels still to print follow, with the report definition
// "etatEtiquette" of the reports folder: per printer named at the end of
// the parcels' tags ("#P1") when "imprimanteDansConteneurTag" is "1", else
// for the flow "flux".
#pragma once

#include <functional>
#include <string>

namespace zyl {
class observateur;
}
namespace zyl::importfichiers {
class FichierImport;
class Observations;
struct Fichier;
}  // namespace zyl::importfichiers

namespace solmek {

// A value of the top level of "solmek.xml" (empty text when missing).
std::wstring reglage(std::wstring const& cle);

// One pass. A "chemin" that is empty, relative or missing logs "Dossier
// d'import invalide : " + value at ERREUR and touches nothing. Any other
// failure ends the pass with "Erreur lors de l'import automatique du
// dossier " + chemin at ERREUR; only the stop (importcsv::ArretDemande)
// that arret asks between two files, two rows or two printers escapes.
//
// Labels print once: the parcels are claimed by their stamps
// (conteneur::reserveImpression) before they print, in one transaction
// (with, by printer, their tags cleaned) that a failed printing rolls
// back. A printer that fails is logged at ERREUR ("Impression des
// étiquettes impossible sur l'imprimante " + name), keeps its parcels for
// the next pass, and the next printer goes on. A stop asked while a
// printer prints lets it finish and stamp its parcels; the printers after
// it keep theirs for the next run.
//
// The label report "etatEtiquette" is found, or refused, as
// zyl::chemins::etat finds a template (exact name, then lower case, a
// folder counting as missing; a name leaving the reports folder refused).
//
// observations: what the passes of a running program keep from one pass to
// the next (importfichiers::Observations); without them, the pass waits
// the settling delay itself, as a program that passes once.
void passe(std::function<bool()> const& arret = {}, zyl::importfichiers::Observations* observations = nullptr);

// The folder pass, with the settling delay "delaiStabilite" of
// "solmek.xml" and the backup copy of each claimed file before its import:
// "backup/<name>" replaced whole (never written through a link standing
// there); a file that cannot be copied is neither imported nor deleted nor
// counted.
void importeDossier(std::wstring const& dossier, zyl::observateur* obs, int& correct, int& partiel, int& rate,
                    std::function<bool()> const& arret = {},
                    zyl::importfichiers::Observations* observations = nullptr);

// The line that announces a file the pass imports, after its backup copy
// and before its copy or conversion: "Importation de <nom>" at INFO.
void annonceFichier(zyl::importfichiers::Fichier const& fichier);

// The rows of one claimed file, in the caller's transaction; nbOk and nbKo
// are its rows imported and refused. A
// file of another type than "conteneur" throws
// importfichiers::ContenuInimportable ("Impossible d'importer " + nom + " car
// la traduction a créé un fichier de type " + type, "?"), so it stays, set
// aside by a running pass while it does not change.
void importeFichier(zyl::importfichiers::Fichier const& fichier, zyl::importfichiers::FichierImport& import,
                    zyl::observateur* obs, int& nbOk, int& nbKo);

}  // namespace solmek
