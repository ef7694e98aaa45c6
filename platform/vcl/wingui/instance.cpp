#include "vcl/wingui/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "zylwin/except.h"
#include "zylwin/text.h"

namespace zylwin {

namespace {

// File names keep letters (in lower case: names are compared ignoring
// case, as window classes are), digits, '-' and '_'.
std::string nomDeFichier(const std::wstring& nom) {
  std::string r;
  for (wchar_t c : nom) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    const bool sur = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
                     c == L'_';
    r += sur ? static_cast<char>(c) : '_';
  }
  return r.empty() ? std::string("_") : r;
}

class Descripteur {
 public:
  explicit Descripteur(int fd = -1) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }
  int libere() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

bool adresse(const std::filesystem::path& chemin, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  const std::string s = chemin.string();
  if (s.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, s.c_str(), s.size() + 1);
  return true;
}

std::filesystem::path verrouDe(const std::wstring& nom) { return DossierNoms() / (nomDeFichier(nom) + ".lock"); }
std::filesystem::path socketDe(const std::wstring& nom) { return DossierNoms() / (nomDeFichier(nom) + ".sock"); }

}  // namespace

std::filesystem::path DossierNoms() {
  std::filesystem::path dossier;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') {
    dossier = std::filesystem::path(runtime) / "zyl";
  } else {
    dossier = std::filesystem::path("/tmp") / ("zyl-" + std::to_string(::getuid()));
  }
  if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) {
    throw erreurSysteme(L"Impossible de créer le dossier", utf8VersWide(dossier.string()), errno);
  }
  struct stat st {};
  if (::lstat(dossier.c_str(), &st) != 0) {
    throw erreurSysteme(L"Impossible de lire le dossier", utf8VersWide(dossier.string()), errno);
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    throw vcl::Exception(L"Le dossier " + utf8VersWide(dossier.string()) +
                         L" n'est pas un dossier privé de l'utilisateur");
  }
  return dossier;
}

NomPartage::NomPartage(std::wstring nom, int verrou, int ecoute, std::filesystem::path socket)
    : nom_(std::move(nom)), verrou_(verrou), ecoute_(ecoute), socket_(std::move(socket)) {}

std::unique_ptr<NomPartage> NomPartage::Prends(const std::wstring& nom) {
  const std::filesystem::path cheminVerrou = verrouDe(nom);
  Descripteur verrou(::open(cheminVerrou.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (verrou.get() < 0) throw erreurSysteme(L"Impossible d'ouvrir", utf8VersWide(cheminVerrou.string()), errno);
  if (::flock(verrou.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return nullptr;
    throw erreurSysteme(L"Impossible de verrouiller", utf8VersWide(cheminVerrou.string()), errno);
  }
  // The lock is ours: a socket left by a process that died is stale.
  const std::filesystem::path cheminSocket = socketDe(nom);
  ::unlink(cheminSocket.c_str());
  sockaddr_un a{};
  if (!adresse(cheminSocket, a)) {
    throw vcl::Exception(L"Chemin de socket trop long : " + utf8VersWide(cheminSocket.string()));
  }
  Descripteur ecoute(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (ecoute.get() < 0) throw erreurSysteme(L"Impossible de créer la socket", utf8VersWide(cheminSocket.string()), errno);
  if (::bind(ecoute.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ecoute.get(), 8) != 0) {
    throw erreurSysteme(L"Impossible d'écouter sur", utf8VersWide(cheminSocket.string()), errno);
  }
  return std::unique_ptr<NomPartage>(new NomPartage(nom, verrou.libere(), ecoute.libere(), cheminSocket));
}

NomPartage::~NomPartage() {
  // The socket goes while the lock still guards it.
  ::unlink(socket_.c_str());
  ::close(ecoute_);
  ::close(verrou_);
}

std::optional<std::string> NomPartage::Accepte() {
  Descripteur c(::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC));
  if (c.get() < 0) return std::nullopt;
  ucred pair{};
  socklen_t taille = sizeof pair;
  if (::getsockopt(c.get(), SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || pair.uid != ::getuid()) {
    return std::string();
  }
  // The peer writes its request as soon as it is connected.
  pollfd p{c.get(), POLLIN, 0};
  if (::poll(&p, 1, 500) <= 0) return std::string();
  char tampon[128];
  const ssize_t n = ::read(c.get(), tampon, sizeof tampon);
  if (n <= 0) return std::string();
  std::string requete(tampon, static_cast<std::size_t>(n));
  if (const auto fin = requete.find('\n'); fin != std::string::npos) requete.erase(fin);
  return requete;
}

bool NomPrisAilleurs(const std::wstring& nom) {
  std::filesystem::path chemin;
  try {
    chemin = verrouDe(nom);
  } catch (const vcl::Exception&) {
    return false;
  }
  Descripteur verrou(::open(chemin.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (verrou.get() < 0) return false;
  if (::flock(verrou.get(), LOCK_EX | LOCK_NB) == 0) {
    ::flock(verrou.get(), LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

bool EnvoieAuDetenteur(const std::wstring& nom, const std::string& requete) {
  if (!NomPrisAilleurs(nom)) return false;
  sockaddr_un a{};
  if (!adresse(socketDe(nom), a)) return false;
  Descripteur s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.get() < 0 || ::connect(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  const std::string ligne = requete + "\n";
  return ::send(s.get(), ligne.data(), ligne.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ligne.size());
}

}  // namespace zylwin
