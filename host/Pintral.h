// The host program's run, from start-up to shut-down: the named folders,
// the main parameter file, the single-instance check, the log, the opening
// command, the splash while the default database connects and the modules
// load, the main window and the message loop; then the closing line, the
// default base disconnected and the registries released.
//
// The single-instance check takes the main window's name as soon as the
// general settings are read, before the log, the splash and the connection,
// and holds it for the whole run.
//
// Exit codes: 0 after a normal end; 1 when another host holds that name
// (and "MultiInstances" is not "1") or when the start-up fails (the
// parameter file, the database, its connection time-out, a module's
// database), each failure shown with its own message.
#pragma once

#include <string>

namespace pintral {

// `dossierProgramme`: the program file's folder; `ligneCommande`: the
// arguments joined by blanks (the data root, empty for the default).
int Entree(std::wstring const& dossierProgramme, std::wstring const& ligneCommande);

}  // namespace pintral
