#include "zylwin/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "zylwin/kernel.h"
#include "zylwin/text.h"

extern char** environ;

namespace zylwin {

namespace {

using Horloge = std::chrono::steady_clock;

// Without a process descriptor to poll, the end of the child is checked at
// this interval.
constexpr int intervalleSansPidfd = 10;  // ms

void fermeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// How a child starts: its argument vector, standard input from /dev/null,
// none of our other descriptors and none of our blocked or ignored signals.
class Lancement {
 public:
  explicit Lancement(const std::vector<std::wstring>& arguments) {
    textes_.reserve(arguments.size());
    for (const auto& a : arguments) textes_.push_back(wideVersNomSysteme(a));
    for (auto& t : textes_) argv_.push_back(t.data());
    argv_.push_back(nullptr);
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributs_);
    ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    sigset_t masque;
    sigemptyset(&masque);
    ::posix_spawnattr_setsigmask(&attributs_, &masque);
    sigset_t parDefaut;
    sigemptyset(&parDefaut);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
      sigaddset(&parDefaut, s);
    ::posix_spawnattr_setsigdefault(&attributs_, &parDefaut);
  }
  ~Lancement() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributs_);
  }
  Lancement(const Lancement&) = delete;
  Lancement& operator=(const Lancement&) = delete;

  void redirige(int fd, int cible) { ::posix_spawn_file_actions_adddup2(&actions_, fd, cible); }
  void dansLeDossier(const std::string& dossier) {
    dossier_ = dossier;
    ::posix_spawn_file_actions_addchdir_np(&actions_, dossier_.c_str());
  }
  void dansUneSessionAPart() { drapeaux_ |= POSIX_SPAWN_SETSID; }

  // Starts the program (searched in PATH when it holds no '/'): 0, or the
  // errno value of the failure.
  int lance(pid_t& pid) {
    // Last, after the redirections: whatever else is open, even without
    // close-on-exec, stays ours.
    ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    ::posix_spawnattr_setflags(&attributs_, drapeaux_);
    return ::posix_spawnp(&pid, argv_[0], &actions_, &attributs_, argv_.data(), environ);
  }

 private:
  std::vector<std::string> textes_;
  std::vector<char*> argv_;
  std::string dossier_;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributs_;
  short drapeaux_ = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
};

bool argumentsValides(const std::vector<std::wstring>& arguments) {
  if (!arguments.empty() && !arguments.front().empty()) return true;
  SetLastError(EINVAL);
  return false;
}

}  // namespace

Processus::Processus(const std::vector<std::wstring>& arguments, Sorties sorties) {
  auto refuse = [this](EchecLancement echec, int code) {
    echec_ = echec;
    erreur_ = static_cast<DWORD>(code);
    SetLastError(erreur_);
  };
  if (!argumentsValides(arguments)) {
    refuse(EchecLancement::Creation, EINVAL);
    return;
  }
  Lancement lancement(arguments);

  int tubeSortie[2] = {-1, -1};
  int tubeErreurs[2] = {-1, -1};
  auto fermeTubes = [&] {
    for (int* fd : {&tubeSortie[0], &tubeSortie[1], &tubeErreurs[0], &tubeErreurs[1]}) fermeFd(*fd);
  };
  if (sorties == Sorties::Capturees) {
    if (::pipe2(tubeSortie, O_CLOEXEC) != 0 || ::pipe2(tubeErreurs, O_CLOEXEC) != 0) {
      const int code = errno;
      fermeTubes();
      refuse(EchecLancement::Pipes, code);
      return;
    }
    lancement.redirige(tubeSortie[1], STDOUT_FILENO);
    lancement.redirige(tubeErreurs[1], STDERR_FILENO);
  }

  pid_t pid = -1;
  const int r = lancement.lance(pid);
  fermeFd(tubeSortie[1]);
  fermeFd(tubeErreurs[1]);
  if (r != 0) {
    fermeTubes();
    refuse(EchecLancement::Creation, r);
    return;
  }
  pid_ = pid;
  sortie_.fd = tubeSortie[0];
  erreurs_.fd = tubeErreurs[0];
  for (int fd : {sortie_.fd, erreurs_.fd})
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // A process descriptor lets poll wake at the child's end; older kernels
  // have none, and the end is then checked at short intervals. (A direct
  // system call: the C library's wrapper is not usable from C++ here.)
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

Processus::~Processus() {
  if (demarre() && !statut_) {
    ::kill(pid_, SIGKILL);
    recolte(true);
  }
  ferme();
}

Processus::Processus(Processus&& autre) noexcept
    : pid_(std::exchange(autre.pid_, -1)),
      pidfd_(std::exchange(autre.pidfd_, -1)),
      sortie_(std::exchange(autre.sortie_, {})),
      erreurs_(std::exchange(autre.erreurs_, {})),
      statut_(std::exchange(autre.statut_, std::nullopt)),
      limite_(autre.limite_),
      echec_(autre.echec_),
      erreur_(autre.erreur_) {}

Processus& Processus::operator=(Processus&& autre) noexcept {
  if (this != &autre) {
    Processus ancien(std::move(*this));
    pid_ = std::exchange(autre.pid_, -1);
    pidfd_ = std::exchange(autre.pidfd_, -1);
    sortie_ = std::exchange(autre.sortie_, {});
    erreurs_ = std::exchange(autre.erreurs_, {});
    statut_ = std::exchange(autre.statut_, std::nullopt);
    limite_ = autre.limite_;
    echec_ = autre.echec_;
    erreur_ = autre.erreur_;
  }
  return *this;
}

void Processus::ferme() {
  fermeFd(pidfd_);
  fermeFd(sortie_.fd);
  fermeFd(erreurs_.fd);
}

bool Processus::plein() const {
  return limite_ != 0 && (sortie_.attente.size() >= limite_ || erreurs_.attente.size() >= limite_);
}

void Processus::draine(Tube& tube) {
  char tampon[65536];
  while (tube.fd >= 0) {
    std::size_t voulus = sizeof tampon;
    if (limite_ != 0) {
      if (tube.attente.size() >= limite_) break;  // left in the pipe until taken
      voulus = std::min(voulus, limite_ - tube.attente.size());
    }
    const ssize_t lus = ::read(tube.fd, tampon, voulus);
    if (lus > 0) {
      tube.attente.append(tampon, static_cast<std::size_t>(lus));
    } else if (lus < 0 && errno == EINTR) {
      continue;
    } else if (lus < 0 && errno == EAGAIN) {
      break;
    } else {
      // End of the pipe (every writer closed it) or a read error.
      fermeFd(tube.fd);
    }
  }
}

Attente Processus::recolte(bool bloquant) {
  if (statut_) return Attente::Terminee;
  for (;;) {
    int statut = 0;
    const pid_t r = ::waitpid(pid_, &statut, bloquant ? 0 : WNOHANG);
    if (r == pid_) {
      statut_ = statut;
      fermeFd(pidfd_);
      return Attente::Terminee;
    }
    if (r == 0) return Attente::DelaiEcoule;
    if (errno != EINTR) return Attente::Echec;
  }
}

Attente Processus::attends(std::chrono::milliseconds delai) {
  if (!demarre()) return Attente::Echec;
  const auto echeance = Horloge::now() + delai;
  for (;;) {
    // What the child wrote is taken at every turn, a wait of no delay
    // included: a child whose pipe is full cannot go on, and a caller that
    // only polls would otherwise wait for it forever.
    draine(sortie_);
    draine(erreurs_);
    if (const Attente etat = recolte(false); etat != Attente::DelaiEcoule) return etat;
    // A full output must be taken before the child can go on.
    if (plein()) return Attente::DelaiEcoule;
    const auto reste = std::chrono::ceil<std::chrono::milliseconds>(echeance - Horloge::now());
    if (reste.count() <= 0) return Attente::DelaiEcoule;

    pollfd attentes[3];
    nfds_t n = 0;
    for (int fd : {pidfd_, sortie_.fd, erreurs_.fd})
      if (fd >= 0) attentes[n++] = pollfd{fd, POLLIN, 0};
    int duree = static_cast<int>(std::min<std::chrono::milliseconds::rep>(reste.count(), 60000));
    if (pidfd_ < 0) duree = std::min(duree, intervalleSansPidfd);
    if (::poll(attentes, n, duree) < 0 && errno != EINTR) return Attente::Echec;
  }
}

Attente Processus::attends() {
  for (;;) {
    const Attente a = attends(std::chrono::hours(1));
    if (a != Attente::DelaiEcoule) return a;
  }
}

std::string Processus::litSortie() {
  draine(sortie_);
  return std::exchange(sortie_.attente, {});
}

std::string Processus::litErreurs() {
  draine(erreurs_);
  return std::exchange(erreurs_.attente, {});
}

std::optional<int> Processus::codeSortie() const {
  if (!statut_) return std::nullopt;
  if (WIFEXITED(*statut_)) return WEXITSTATUS(*statut_);
  if (WIFSIGNALED(*statut_)) return 128 + WTERMSIG(*statut_);
  return std::nullopt;
}

std::vector<std::wstring> ArgumentsCommande(const std::wstring& commande,
                                            const std::wstring& interpreteur) {
  return {interpreteur, L"-c", commande};
}

namespace {

// The child of a command, started as its form says (FormeCommande).
Processus lanceCommande(const std::wstring& commande, const std::wstring& interpreteur, FormeCommande forme,
                        Sorties sorties) {
  if (forme == FormeCommande::Ligne) return Processus(ArgumentsCommande(commande, interpreteur), sorties);
  // A name without '/' would be searched in PATH.
  const std::wstring programme = commande.find(L'/') == std::wstring::npos ? L"./" + commande : commande;
  Processus enfant({programme}, sorties);
  if (enfant.demarre() || enfant.echec() != EchecLancement::Creation || enfant.erreur() != ENOEXEC) return enfant;
  return Processus({interpreteur, programme}, sorties);
}

FinCommande echecDe(const Processus& enfant) { return {enfant.echec(), enfant.erreur(), std::nullopt}; }

}  // namespace

FinCommande ExecuteCommande(const std::wstring& commande, const std::wstring& interpreteur, FormeCommande forme) {
  Processus enfant = lanceCommande(commande, interpreteur, forme, Sorties::Heritees);
  if (!enfant.demarre()) return echecDe(enfant);
  enfant.attends();
  return {EchecLancement::Aucun, 0, enfant.codeSortie()};
}

FinCommande ExecuteEtRelaie(const std::wstring& commande, const RelaisSorties& relais,
                            std::chrono::milliseconds periode, const std::wstring& interpreteur,
                            FormeCommande forme) {
  Processus enfant = lanceCommande(commande, interpreteur, forme, Sorties::Capturees);
  if (!enfant.demarre()) return echecDe(enfant);
  enfant.limiteAttente(kMorceauRelais);
  // Both pipes are emptied at every step, relay or not. True when a chunk
  // was full: more may wait in its pipe.
  auto relaie = [&] {
    const std::string sortie = enfant.litSortie();
    const std::string erreurs = enfant.litErreurs();
    if (relais) {
      if (!sortie.empty()) relais(Flux::Sortie, sortie);
      if (!erreurs.empty()) relais(Flux::Erreur, erreurs);
    }
    return sortie.size() >= kMorceauRelais || erreurs.size() >= kMorceauRelais;
  };
  for (;;) {
    const Attente a = enfant.attends(periode);
    if (a == Attente::Echec) break;
    const bool suite = relaie();
    if (a == Attente::Terminee) {
      // What the pipes still hold; a left-over grandchild that keeps
      // writing is not waited for beyond a pipe's worth or so.
      for (int n = 0; suite && n < 256 && relaie(); ++n) {
      }
      break;
    }
  }
  return {EchecLancement::Aucun, 0, enfant.codeSortie()};
}

bool LanceDetache(const std::vector<std::wstring>& arguments, const std::wstring& dossier) {
  if (!argumentsValides(arguments)) return false;
  Lancement lancement(arguments);
  if (!dossier.empty()) lancement.dansLeDossier(wideVersNomSysteme(dossier));
  lancement.dansUneSessionAPart();
  pid_t pid = -1;
  if (const int r = lancement.lance(pid); r != 0) {
    SetLastError(static_cast<DWORD>(r));
    return false;
  }
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child stays a zombie until we exit.
  }
  return true;
}

}  // namespace zylwin
