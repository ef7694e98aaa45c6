// The stop a service manager (SIGTERM) or a terminal (SIGINT) asks of an
// unattended program. The handler only notes the request; the program
// looks at it where it may stop cleanly: between two files and between two
// rows of a file (the folder pass), or from its message loop.
#pragma once

namespace zyl::cadre {

// Puts the handler of SIGTERM and SIGINT in place.
void installeArret();
// Gives both signals their default action again (the process then dies of
// them, as without the handler).
void retireArret();
// Whether a stop was asked since the handler was put in place.
bool arretDemande();

}  // namespace zyl::cadre
