// The named folders of the installation: a process-wide table from a short
// name ("logs", "config", "connecteurs"...) to a folder or file, built by
// every program first thing at start.
//
// Names and defaults (dossierProgramme and racine are init's arguments):
//   "root"           racine, or %APPDATA%/ZYL/pintral/ when it is empty
//   "binaires"       dossierProgramme
//   "connecteurs"    dossierProgramme/connecteurs
//   "modules"        dossierProgramme/modules
//   "filtres"        dossierProgramme/filtres
//   "config"         conf
//   "FichierParams"  conf/params.xml (a file)
//   "etats", "images", "imports", "listes", "logs", "scripts"   the same name
//   "villes"         bd
// Relative values lie under the root. The defaults are overridden by a file
// "chemins.xml" in the current folder, then by %APPDATA%/ZYL/pintral/
// chemins.xml or, when that file cannot be read, by the registry key
// "Software\Brenic\3.0\Chemins". Environment variables (%NAME%) are
// expanded last. Paths use '/' as separator; with %APPDATA% unset it is the
// XDG data home.
#pragma once

#include <optional>
#include <string>

namespace zyl {

class chemins {
 public:
  chemins() = delete;

  // Builds the table: defaults, overrides, then expansion. dossierProgramme
  // is the folder of the executable, racine the data root from the command
  // line (empty for the default; a relative one is taken from the current
  // folder). A value naming a variable the environment lacks, or holding a
  // lone '%', throws except::ZYLException. May be called again.
  static void init(std::wstring const& dossierProgramme, std::wstring const& racine);

  // The value of a name, ending with '/' (except "FichierParams", a file).
  // An unknown name gives empty text after a warning line; an empty value
  // gives empty text. Never throws.
  static std::wstring get(std::wstring const& nom);
  // The full path of the main parameter file.
  static std::wstring fichierParams();
  // The path of a settings file of the "config" folder ("chargeur.xml",
  // "depot_import.xml"...). Every reader and writer of such a file builds
  // its path here, so the open parameter file is always named by the same
  // text. nomFichier is a plain name fixed by the code.
  static std::wstring fichierConfiguration(std::wstring const& nomFichier);
  // The path of the report definition `nom` of the folder "etats", found as
  // a file system that ignores case would find it (the settings are written
  // there): the exact name, else its lower-case name, else the one file
  // whose name equals it ignoring case; a folder at one of these names is
  // no template and the lookup goes on (zylwin::trouveFichier). A name that
  // matches no file gives get("etats") + nom as written, which the report
  // then fails to open under that name. Every template named in the
  // settings is found here. A name from the settings must stay in the
  // folder: one that is not a plain name (a folder part, "/" or "\", "."
  // or "..") throws except::ZYLException ("Erreur", "Nom d'état invalide : "
  // + nom); an empty one throws except::EtatInexistant on the folder, as
  // the report would on the folder itself.
  static std::wstring etat(std::wstring const& nom);
  // The same lookup, giving the file only when one matched; nothing
  // otherwise, and for a name that is not a plain name. Never throws.
  static std::optional<std::wstring> etatExistant(std::wstring const& nom);
  // Writes one line per name, in name order, to the log: "Le chemin <nom> a
  // été résolu en <valeur>".
  static void log();

  // Tests only: empties the table.
  static void reinitialisePourTest();
};

}  // namespace zyl
