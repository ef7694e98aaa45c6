// The program's status line as the forms see it. A form says there what it
// has just done for the user ("Lettre de voiture 123 enregistrée."); the
// program that shows a status line (the host) subscribes to it, its log
// too. With nobody subscribed a message goes nowhere.
#pragma once

#include <string>

#include "zyl/observateur.h"

namespace zyl::ihm::statut {

// The subscribers of the program's status line.
sujet& observateurs();

// Sends the text as an INFO log::MsgLog to every subscriber.
void annonce(std::wstring const& texte);

}  // namespace zyl::ihm::statut
