#include "vcl/wingui/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zylwin/except.h"
#include "zylwin/text.h"

namespace zylwin {

namespace {

// A peer that has not sent its request by then is dropped, and no more
// than this many wait at once: a silent client never holds the owner up.
constexpr auto kDelaiClient = std::chrono::seconds(2);
constexpr std::size_t kClientsMax = 16;
constexpr std::size_t kRequeteMax = 128;
// Encoded names longer than this end with a digest, to fit a socket path.
constexpr std::size_t kNomMax = 64;

// File names keep letters (in lower case: names are compared ignoring
// case, as window classes are), digits and '-'; every other byte of the
// UTF-8 name, '_' included, becomes '_' and two hexadecimal digits, so
// that two names (ignoring case) never share a file ("a::b" gives
// "a_3a_3ab", "a__b" gives "a_5f_5fb").
std::string nomDeFichier(const std::wstring& nom) {
  std::wstring minuscules = nom;
  for (wchar_t& c : minuscules)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  static constexpr char hexa[] = "0123456789abcdef";
  std::string r;
  for (const char octet : wideVersUtf8(minuscules)) {
    const auto o = static_cast<unsigned char>(octet);
    if ((o >= 'a' && o <= 'z') || (o >= '0' && o <= '9') || o == '-') {
      r += static_cast<char>(o);
    } else {
      r += '_';
      r += hexa[o >> 4];
      r += hexa[o & 0xF];
    }
  }
  if (r.empty()) return "_";
  if (r.size() <= kNomMax) return r;
  // FNV-1a over the whole encoded name, which stays distinct.
  std::uint64_t empreinte = 0xcbf29ce484222325ULL;
  for (const char c : r) empreinte = (empreinte ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  std::string fin = "~";
  for (int i = 60; i >= 0; i -= 4) fin += hexa[(empreinte >> i) & 0xF];
  return r.substr(0, kNomMax - fin.size()) + fin;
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

struct NomPartage::Client {
  int fd;
  std::string recu;
  std::chrono::steady_clock::time_point limite;
};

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
  for (const Client& c : clients_) ::close(c.fd);
  // The socket goes while the lock still guards it.
  ::unlink(socket_.c_str());
  ::close(ecoute_);
  ::close(verrou_);
}

std::vector<std::string> NomPartage::Traite() {
  const auto maintenant = std::chrono::steady_clock::now();
  // Every pending connection, never waiting.
  for (;;) {
    const int fd = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    ucred pair{};
    socklen_t taille = sizeof pair;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || pair.uid != ::getuid()) {
      ::close(fd);
      continue;
    }
    if (clients_.size() == kClientsMax) {
      ::close(clients_.front().fd);
      clients_.erase(clients_.begin());
    }
    clients_.push_back({fd, {}, maintenant + kDelaiClient});
  }
  // What each peer has sent so far: a whole line is a request; the end of
  // the connection, a line too long or the time limit drops the peer.
  std::vector<std::string> requetes;
  for (auto c = clients_.begin(); c != clients_.end();) {
    bool fini = false;
    char tampon[kRequeteMax];
    for (;;) {
      const ssize_t n = ::recv(c->fd, tampon, sizeof tampon, 0);
      if (n > 0) {
        c->recu.append(tampon, static_cast<std::size_t>(n));
        if (c->recu.find('\n') != std::string::npos || c->recu.size() > kRequeteMax) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      fini = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    if (const auto ligne = c->recu.find('\n'); ligne != std::string::npos) {
      requetes.push_back(c->recu.substr(0, ligne));
      fini = true;
    }
    if (fini || c->recu.size() > kRequeteMax || maintenant >= c->limite) {
      ::close(c->fd);
      c = clients_.erase(c);
    } else {
      ++c;
    }
  }
  return requetes;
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
