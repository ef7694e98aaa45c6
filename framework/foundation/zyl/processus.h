// Running other programs: configured command lines (scripts run when the
// host opens and closes, the command run after an interchange file is
// written) and documents opened with the desktop's opener.
//
// Command lines run through the system's command interpreter, /bin/sh -c,
// as one argument: running what the configuration says is their purpose.
// A command whose text, once its variables are expanded, is the path of an
// existing file as a whole (it holds a '/' and names a regular file, a link
// to one included), or is one once the blanks at its ends are gone
// (utils::EstBlanc; the text as it stands first), runs that file as a
// program, with no argument and no shell reading its name: a script chosen
// in "Mes scripts" or "scripts d'envoi" runs whatever blanks, apostrophes
// or '$' its path holds. A file
// the system cannot start by itself (a script without a "#!" line) is read
// by the interpreter, as a shell runs it. Any other text, "envoi.sh --test"
// included, stays a command line. Everything runs on the calling thread and
// blocks it until the child ends.
#pragma once

#include <string>

namespace zyl {
class observateur;
}

namespace zyl::utils {

// Runs the command (through the interpreter, or the program it names),
// standard input from /dev/null, and waits for its end without limit. First
// expands %NAME% of the defined environment variables as the Windows
// interpreter did, again while values name variables; an undefined name or
// a lone "%" stays as written, and the values are not quoted (the command
// is the administrator's own text). Logs at INFO level
//   Exécution de <commande>...
//   Exécution de /bin/sh -c "<commande expanded>"...   (Exécution de
//                                       "<program>"... for a program file)
//   Exécution terminée - valeur de retour : 1      (0 when it did not start)
// and returns whether the interpreter, or the program, could be started;
// the exit code is not looked at. Variables that name each other without
// end are logged as an error; nothing is run (0).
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
// while the values bring new ones), runs it (through the interpreter, or
// the program it names) with standard input from /dev/null, and every
// 50 ms, then once more after its end, relays what it wrote on its standard
// output and error: each chunk, cut at its first NUL byte and read as UTF-8
// (Latin-1 for bytes that are not), goes to the observer as a MsgObs and to
// the log at INFO level. A character split between two chunks waits for the
// rest of its bytes. With a null observer the command still runs to its end
// but nothing is relayed. Returns when the command has ended; any exit code
// other than 0 (or than the interpreter's 126 and 127 for a line that did
// not start, below) is logged as one ATTENTION line, "La commande
// <commande> s'est terminée avec le code de retour <code>.".
//
// A command that cannot be started throws except::ZYLException titled
// "Erreur", with the message "Impossible d'exécuter <commande> car " and the
// reason: "la création des pipes a échoué.", "CreateProcess a échoué." (an
// empty command included), "le programme n'est pas exécutable." (a program
// file without the right to run, or the interpreter's 126), "le programme
// est introuvable." (the interpreter's 127), "l'interpréteur que demande le
// programme est introuvable." (its "#!" line names none); 126 and 127 are
// told once the output is relayed. A command line whose first word is a
// plain word naming a program that starts (an executable file at that
// path, or found in PATH as execvp finds it, with the interpreter of its
// "#!" line) has started: its 126 or 127 is the code of its last command,
// an ATTENTION line. A first word that cannot be told so (quotes,
// variables, redirections, the interpreter's own words and builtins,
// programs that start another such as env or nohup) leaves 126 and 127
// the reasons above. Passes on the exceptions of the variable expansion
// and of the observer.
void ExecuteEtEspionne(std::wstring const& commande, observateur* obs);

}  // namespace zyl::utils
