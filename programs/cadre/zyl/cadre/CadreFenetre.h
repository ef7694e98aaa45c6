// The shared sequence of the window programs (tarvik, solmek): start-up,
// the main form created by the program, the message loop until that form
// closes, shutdown.
//
// The program has no task-bar button and its main form is never shown. A
// program with a single-instance class takes that class's name as soon as
// its settings are read and holds it for the whole run; it stops when
// another process of the user holds the name (a form of that class, or a
// program still starting): it sends "Une autre instance est déjà lancée.
// Arrêt." at ERREUR FATALE, before any database work, and ends with 1. A failure anywhere ends the program with 1 after its
// message: the connection's ("Impossible de se connecter à la base de
// donnée"), the window layer's box (an unreadable settings file among
// others), the framework's title and message, or "Une erreur inconnue s'est
// produite". Without a display the boxes go to the log and never wait.
#pragma once

#include <functional>
#include <string>

#include "zyl/cadre/Cadre.h"

namespace zyl::cadre {

// instanceUnique: the class name of the program's main form when it must
// run once only ("TFTarvik"), empty otherwise. creeFiche creates the main
// form (Application->CreateForm); the city list is loaded after it. Returns
// the exit code.
int lanceFenetre(Programme const& programme, std::wstring const& ligneCommande, std::wstring const& instanceUnique,
                 std::function<void(Cadre&)> const& creeFiche);

}  // namespace zyl::cadre
