// The run of frelis: the frame's start-up (folders, "frelis.xml", the log
// "frelis.log"), the settings, the database connection ("Frelis " and the
// file version), then the notes (unless the time of day is in a pause
// window) and the subcontracting journals (when "EtatJournalSoustraitance"
// names a template), and the frame's shutdown.
#pragma once

#include <string>

#include "zyl/cadre/Arret.h"
#include "zyl/frelis/Documents.h"

namespace frelis {

// Runs once and gives the exit code: 0 after a complete run; 1 as soon as
// anything outside the printing of one class of notes fails, without the
// closing line and without releasing the connection nor the settings file.
// A "frelis.xml" that cannot be parsed gives 1 before the log starts. A
// failure from outside the framework is logged at ERREUR once the log has
// started, and said on standard error alone before; the framework's own
// have written their line already. Every ERREUR line of the log is on
// standard error too.
// ligneCommande names the data root; cheminProgramme is the program's file
// (empty: this process's own), whose folder holds the connectors.
// The stop (arret, the stop the system asked by default) is looked at
// before each class of notes and each journal, a document under way being
// finished and stamped first; stopped, the run logs "Arrêt demandé par le
// système." at INFO, then its closing line, and gives 0.
int lance(std::wstring const& ligneCommande, std::wstring const& cheminProgramme = {},
          Arret const& arret = zyl::cadre::arretDemande);

}  // namespace frelis
