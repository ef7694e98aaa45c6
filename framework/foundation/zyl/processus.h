// Running other programs: configured command lines (scripts run when the
// host opens and closes, the command run after an interchange file is
// written) and documents opened with the desktop's opener.
//
// Command lines run through the system's command interpreter, /bin/sh -c,
// as one argument: running what the configuration says is their purpose.
// Everything runs on the calling thread and blocks it until the child ends;
// the child's exit code is not looked at.
#pragma once

#include <string>

namespace zyl {
class observateur;
}

namespace zyl::utils {

// Runs the command through the interpreter, standard input from /dev/null,
// and waits for its end without limit. First expands %NAME% of the defined
// environment variables as the Windows interpreter did, again while values
// name variables; an undefined name or a lone "%" stays as written, and the
// values are not quoted (the command is the administrator's own text). Logs
// at INFO level
//   Exécution de <commande>...
//   Exécution de /bin/sh -c "<commande expanded>"...
//   Exécution terminée - valeur de retour : 1      (0 when it did not start)
// and returns whether the interpreter could be started. Variables that name
// each other without end are logged as an error; nothing is run (0).
bool ExecuteCmd(std::wstring const& commande);

// Opens a file, folder or address with the desktop's opener and returns at
// once; the target is handed over as one argument, never read by a shell.
// Failures are not reported.
void Execute(std::wstring const& chemin);

// Whether the text is a web address the suite may hand to the opener: it
// starts with "http://" or "https://", in any case, and goes on after
// that. Addresses read from the database or the settings are opened only
// then: the opener would run a program or open a local file as well.
bool EstAdresseWeb(std::wstring const& adresse);

// Expands the %NAME% environment variables of the command (again and again
// while the values bring new ones), runs it through the interpreter with
// standard input from /dev/null, and every 50 ms, then once more after its
// end, relays what it wrote on its standard output and error: each chunk,
// cut at its first NUL byte and read as UTF-8 (Latin-1 for bytes that are
// not), goes to the observer as a MsgObs and to the log at INFO level. A
// character split between two chunks waits for the rest of its bytes. With
// a null observer the command still runs to its end but nothing is relayed.
// Returns when the command has ended.
//
// Throws except::ZYLException titled "Erreur", with the message
// "Impossible d'exécuter <commande> car la création des pipes a échoué."
// or "... car CreateProcess a échoué." (an empty command included); and
// passes on the exceptions of the variable expansion and of the observer.
void ExecuteEtEspionne(std::wstring const& commande, observateur* obs);

}  // namespace zyl::utils
