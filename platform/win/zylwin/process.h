// Child processes: started from an argument vector (never through a shell
// string built by us), standard input from /dev/null, standard output and
// error captured through pipes or inherited.
//
// Captured output is kept as raw bytes: turning them into text (the console
// code page) is the caller's business.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zylwin/types.h"

namespace zylwin {

// What happens to the child's standard output and error.
enum class Sorties { Capturees, Heritees };

// The outcome of waiting for a child.
enum class Attente { Terminee, DelaiEcoule, Echec };

// Why a child could not be started.
enum class EchecLancement { Aucun, Pipes, Creation };

// One child process. The program (arguments[0]) is searched in PATH when it
// holds no '/'. While it waits, the object drains the capture pipes into its
// own buffers, so a child that writes a lot never blocks on a full pipe.
// Destroying the object while the child still runs kills the child (SIGKILL)
// and reaps it.
class Processus {
 public:
  Processus() = default;
  explicit Processus(const std::vector<std::wstring>& arguments,
                     Sorties sorties = Sorties::Capturees);
  ~Processus();
  Processus(Processus&& autre) noexcept;
  Processus& operator=(Processus&& autre) noexcept;
  Processus(const Processus&) = delete;
  Processus& operator=(const Processus&) = delete;

  bool demarre() const { return pid_ > 0; }
  // What failed when the child did not start; the errno value is the last
  // error of the thread that built the object, and is kept in erreur().
  EchecLancement echec() const { return echec_; }
  DWORD erreur() const { return erreur_; }
  pid_t pid() const { return pid_; }

  // Waits for the end of the child, at most delai; Terminee at once when it
  // has already ended, Echec when it did not start or cannot be waited for.
  Attente attends(std::chrono::milliseconds delai);
  // Waits without limit.
  Attente attends();

  // Takes the bytes that the child wrote on its standard output / error and
  // nobody took yet, reading first what is waiting in the pipe (never
  // blocking). Empty when the outputs are inherited.
  std::string litSortie();
  std::string litErreurs();

  bool termine() const { return statut_.has_value(); }

  // Keeps at most this many bytes of each output waiting (0, the default:
  // no limit). Beyond it the child waits on its full pipe until the bytes
  // are taken, and attends returns early (DelaiEcoule) so that they can be.
  void limiteAttente(std::size_t octets) { limite_ = octets; }
  // The exit code once ended: the child's own, or 128 + the signal that
  // ended it (as shells report it). Empty while it runs.
  std::optional<int> codeSortie() const;

 private:
  struct Tube {
    int fd = -1;
    std::string attente;  // read from the pipe, not yet taken
  };

  void draine(Tube& tube);
  // Terminee once reaped, DelaiEcoule while it runs, Echec when it cannot
  // be waited for.
  Attente recolte(bool bloquant);
  void ferme();

  pid_t pid_ = -1;
  int pidfd_ = -1;
  Tube sortie_;
  Tube erreurs_;
  std::optional<int> statut_;  // raw wait status
  std::size_t limite_ = 0;     // see limiteAttente
  bool plein() const;
  EchecLancement echec_ = EchecLancement::Aucun;
  DWORD erreur_ = 0;
};

// The argument vector that runs a command line through the interpreter:
// {interpreteur, "-c", commande}. The command is one argument, unquoted.
std::vector<std::wstring> ArgumentsCommande(const std::wstring& commande,
                                            const std::wstring& interpreteur = L"/bin/sh");

// What the text of a command is for ExecuteCommande and ExecuteEtRelaie.
enum class FormeCommande {
  // A command line, read by the interpreter (ArgumentsCommande).
  Ligne,
  // The path of a program file, started by itself with no argument: no
  // shell reads the path, whatever blanks, quotes or '$' it holds (a path
  // without '/' is taken in the current folder, never searched in PATH). A
  // file the system cannot start by itself (ENOEXEC: a script without a
  // "#!" line) is handed to the interpreter as the script to read, as the
  // shells and execvp do.
  Programme,
};

// The end of a command run by ExecuteCommande or ExecuteEtRelaie.
struct FinCommande {
  EchecLancement echec = EchecLancement::Aucun;  // what failed at start
  DWORD erreur = 0;                              // its errno value
  std::optional<int> codeSortie;                 // as Processus::codeSortie
  // The interpreter, or the program, could be started.
  bool demarree() const { return echec == EchecLancement::Aucun; }
};

// Runs a command with standard input from /dev/null and the caller's own
// standard output and error, and waits for its end without limit.
FinCommande ExecuteCommande(const std::wstring& commande,
                            const std::wstring& interpreteur = L"/bin/sh",
                            FormeCommande forme = FormeCommande::Ligne);

// Which output a relayed chunk comes from.
enum class Flux { Sortie, Erreur };
using RelaisSorties = std::function<void(Flux flux, std::string_view morceau)>;

// Runs a command (a command line through the interpreter, or a program
// file: FormeCommande) with standard input from /dev/null and both outputs
// captured. At every period until the child ends, and after its end, hands
// the relay what each output holds (the standard output's chunk first;
// empty chunks are not handed), in chunks of at most kMorceauRelais bytes:
// a chunk that fills is handed at once, and a child that writes faster
// waits for the relay. A null relay still drains and waits. Returns at once
// when the child cannot be waited for (codeSortie then stays empty). An
// exception out of the relay passes through, and the child is killed.
inline constexpr std::size_t kMorceauRelais = 64 * 1024;
FinCommande ExecuteEtRelaie(const std::wstring& commande, const RelaisSorties& relais,
                            std::chrono::milliseconds periode = std::chrono::milliseconds(50),
                            const std::wstring& interpreteur = L"/bin/sh",
                            FormeCommande forme = FormeCommande::Ligne);

// Starts a program and returns without waiting: standard input from
// /dev/null, outputs inherited, in a session of its own (it outlives us and
// gets none of our terminal's signals), in the folder dossier when one is
// given. Its end is collected in the background. False (last error = errno)
// when it could not be started.
bool LanceDetache(const std::vector<std::wstring>& arguments, const std::wstring& dossier = {});

}  // namespace zylwin
