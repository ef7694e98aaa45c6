#include "zyl/test/Relais.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "Prises.h"

namespace zyl::test {

namespace {

[[noreturn]] void echoue(std::string const& quoi) {
  throw std::runtime_error("relay: " + quoi + ": " + std::strerror(errno));
}

// Sends every byte, or fails quietly (the peer is gone: the link ends).
bool envoie(int fd, char const* octets, std::size_t taille) {
  while (taille > 0) {
    ssize_t const n = ::send(fd, octets, taille, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    octets += n;
    taille -= static_cast<std::size_t>(n);
  }
  return true;
}

// The length of the first whole message of the buffer (type byte, then a
// 32-bit big-endian length that counts itself), 0 while it is incomplete.
std::size_t messageComplet(std::string const& tampon) {
  if (tampon.size() < 5) return 0;
  std::uint32_t longueur = 0;
  std::memcpy(&longueur, tampon.data() + 1, 4);
  longueur = ntohl(longueur);
  if (longueur < 4) throw std::runtime_error("relay: malformed protocol message");
  std::size_t const total = 1 + static_cast<std::size_t>(longueur);
  return tampon.size() >= total ? total : 0;
}

struct Lien {
  int client = -1;
  int serveur = -1;
  // The protocol is read on this link (it was open when a loss was armed).
  bool analyse = false;
  // The reply to the marked statement is being swallowed.
  bool perte = false;
  std::string duClient, duServeur;

  void ferme() {
    if (client >= 0) ::close(client);
    if (serveur >= 0) ::close(serveur);
    client = serveur = -1;
  }
};

}  // namespace

struct Relais::Etat {
  prises::Cible cible;
  int ecoute = -1;
  int port = 0;
  int reveil[2] = {-1, -1};
  std::thread fil;
  std::atomic<bool> fin{false};
  std::atomic<int> pertes{0};

  std::mutex verrou;  // what follows
  std::list<Lien> liens;
  bool arme = false;
  // The marked statement is cut before the server gets it.
  bool avant = false;
  std::string marque;
  // A statement that must pass before the marked one.
  std::string apres;
  std::function<void()> pendant;
  bool fermer = false;
  bool serveurArrete = false;  // no link while it stands for a stopped server
  bool garder = false;
  std::vector<int> gardees;

  void armePerte(std::string marqueArmee, std::function<void()> action, bool fermeture, bool avantServeur,
                 std::string apresArme = {}) {
    std::lock_guard const garde(verrou);
    arme = true;
    avant = avantServeur;
    marque = std::move(marqueArmee);
    apres = std::move(apresArme);
    pendant = std::move(action);
    fermer = fermeture;
    for (Lien& lien : liens) {
      lien.analyse = true;
      lien.duClient.clear();
    }
  }

  void demarre() {
    ecoute = prises::ecoute(0, port);
    if (::pipe2(reveil, O_CLOEXEC) != 0) echoue("pipe");
    fil = std::thread([this] { boucle(); });
  }

  void arrete() {
    fin = true;
    if (reveil[1] >= 0) (void)!::write(reveil[1], "x", 1);
    if (fil.joinable()) fil.join();
    for (Lien& lien : liens) lien.ferme();
    liens.clear();
    for (int fd : gardees) ::close(fd);
    gardees.clear();
    if (ecoute >= 0) ::close(ecoute);
    for (int fd : reveil) {
      if (fd >= 0) ::close(fd);
    }
  }

  void accepte() {
    if (serveurArrete) {
      int const client = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) ::close(client);
      return;
    }
    // The server gone, so is the link.
    auto const [client, serveur] = prises::relie(ecoute, cible, SOCK_CLOEXEC);
    if (client < 0) return;
    Lien lien;
    lien.client = client;
    lien.serveur = serveur;
    liens.push_back(std::move(lien));
  }

  // Bytes from the client; false when the link ends.
  bool duClient(Lien& lien, char const* octets, std::size_t taille) {
    if (!lien.analyse) return envoie(lien.serveur, octets, taille);
    lien.duClient.append(octets, taille);
    while (std::size_t const n = messageComplet(lien.duClient)) {
      // A simple query's text, or a prepared statement's text or values
      // (its Parse or Bind message): the answer lost is the batch's, up to
      // its Sync.
      char const type = lien.duClient[0];
      bool const instruction = type == 'Q' || type == 'P' || type == 'B';
      if (arme && instruction && !apres.empty()) {
        if (lien.duClient.find(apres, 5) < n) apres.clear();
      } else if (arme && instruction && lien.duClient.find(marque, 5) < n) {
        arme = false;
        if (avant) {
          coupe(lien);
          return false;
        }
        lien.perte = true;
        lien.duServeur.clear();
      }
      if (!envoie(lien.serveur, lien.duClient.data(), n)) return false;
      lien.duClient.erase(0, n);
    }
    return true;
  }

  // A link cut on a loss: counted; the relay closed to new links when
  // asked; the server side kept when asked.
  void coupe(Lien& lien) {
    if (fermer && ecoute >= 0) {
      ::close(ecoute);
      ecoute = -1;
    }
    ++pertes;
    if (garder) {
      gardees.push_back(lien.serveur);
      lien.serveur = -1;
    }
  }

  // Bytes from the server; false when the link ends (or is cut).
  bool duServeur(Lien& lien, char const* octets, std::size_t taille, std::unique_lock<std::mutex>& garde) {
    if (!lien.perte) return envoie(lien.client, octets, taille);
    lien.duServeur.append(octets, taille);
    while (std::size_t const n = messageComplet(lien.duServeur)) {
      bool const finReponse = lien.duServeur[0] == 'Z';
      lien.duServeur.erase(0, n);
      if (!finReponse) continue;
      // The statement ran and its answer is complete: it is lost.
      std::function<void()> const action = std::move(pendant);
      pendant = nullptr;
      if (fermer && ecoute >= 0) {
        ::close(ecoute);
        ecoute = -1;
      }
      if (action) {
        garde.unlock();
        action();
        garde.lock();
      }
      coupe(lien);
      return false;
    }
    return true;
  }

  void boucle() {
    std::vector<char> octets(64 * 1024);
    while (!fin) {
      std::vector<pollfd> attente;
      std::vector<std::pair<Lien*, bool>> sources;  // (link, from the client) per entry after the first two
      {
        std::lock_guard const garde(verrou);
        attente.push_back({reveil[0], POLLIN, 0});
        attente.push_back({ecoute, static_cast<short>(ecoute >= 0 ? POLLIN : 0), 0});
        for (Lien& lien : liens) {
          attente.push_back({lien.client, POLLIN, 0});
          sources.emplace_back(&lien, true);
          attente.push_back({lien.serveur, POLLIN, 0});
          sources.emplace_back(&lien, false);
        }
      }
      if (::poll(attente.data(), attente.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fin) return;
      std::unique_lock garde(verrou);
      if (attente[0].revents != 0) {
        char vide[16];
        (void)!::read(reveil[0], vide, sizeof vide);
      }
      if (serveurArrete) {
        for (Lien& lien : liens) lien.ferme();
      }
      if (ecoute >= 0 && (attente[1].revents & POLLIN) != 0) accepte();
      for (std::size_t i = 0; i < sources.size(); ++i) {
        short const evenements = attente[i + 2].revents;
        auto [lien, client] = sources[i];
        if (evenements == 0 || lien->client < 0) continue;
        ssize_t const n = ::recv(client ? lien->client : lien->serveur, octets.data(), octets.size(), 0);
        bool const suite = n > 0 && (client ? duClient(*lien, octets.data(), static_cast<std::size_t>(n))
                                            : duServeur(*lien, octets.data(), static_cast<std::size_t>(n), garde));
        if (!suite) lien->ferme();
      }
      liens.remove_if([](Lien const& lien) { return lien.client < 0; });
    }
  }
};

Relais::Relais(std::unique_ptr<Etat> etat) : etat_(std::move(etat)) { etat_->demarre(); }

Relais::~Relais() { etat_->arrete(); }

std::unique_ptr<Relais> Relais::versSocket(std::string chemin) {
  auto etat = std::make_unique<Etat>();
  etat->cible = prises::versSocket(chemin);
  return std::unique_ptr<Relais>(new Relais(std::move(etat)));
}

std::unique_ptr<Relais> Relais::versPort(int port) {
  auto etat = std::make_unique<Etat>();
  etat->cible = prises::versPort(port);
  return std::unique_ptr<Relais>(new Relais(std::move(etat)));
}

int Relais::port() const { return etat_->port; }

void Relais::perdReponse(std::string marque, std::function<void()> pendant, bool fermer, std::string apres) {
  etat_->armePerte(std::move(marque), std::move(pendant), fermer, false, std::move(apres));
}

void Relais::coupeAvant(std::string marque, bool fermer) { etat_->armePerte(std::move(marque), {}, fermer, true); }

int Relais::pertes() const { return etat_->pertes; }

void Relais::gardeSessionsPerdues(bool garder) {
  std::lock_guard const garde(etat_->verrou);
  etat_->garder = garder;
}

void Relais::libereSessionsGardees() {
  std::lock_guard const garde(etat_->verrou);
  for (int fd : etat_->gardees) ::close(fd);
  etat_->gardees.clear();
}

void Relais::arrete(bool arrete) {
  std::lock_guard const garde(etat_->verrou);
  etat_->serveurArrete = arrete;
  // The loop cuts the links itself: it polls their sockets.
  (void)!::write(etat_->reveil[1], "x", 1);
}

}  // namespace zyl::test
