/*
 * Delay proxy: a thread accepts loopback clients, connects each to the target, and forwards bytes
 * both ways, holding each chunk it reads until the delay has passed. Each connection (Lien) has
 * two directions (Sens), each a queue of chunks with deadlines. Every pass writes the chunks that
 * are due, takes the earliest remaining deadline as ppoll's timeout, then reads whatever is ready.
 * A direction stops reading while it holds limiteEnFile bytes, and a full target socket waits on
 * POLLOUT instead of the timer. The reveil pipe wakes the thread for shutdown.
 */
#include "zyl/test/Retardateur.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <list>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Prises.h"

namespace zyl::test {

namespace {

using Horloge = std::chrono::steady_clock;

// A direction stops reading while it holds this much.
constexpr std::size_t limiteEnFile = 4 << 20;

[[noreturn]] void echec(std::string const& quoi) {
  throw std::runtime_error("delay proxy: " + quoi + ": " + std::strerror(errno));
}

// Nagle is turned off so small delayed chunks leave at once instead of being coalesced, which
// would add latency on top of the delay.
void sansDelaiNagle(int fd) {
  int const oui = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
}

// Bytes read at one time, written at echeance; or the end of the stream.
struct Morceau {
  Horloge::time_point echeance;
  std::string octets;
  // Bytes of octets already sent. A partly sent chunk stays at the front of the queue until all of
  // it has gone.
  std::size_t ecrits = 0;
  bool fin = false;
};

// One direction of a connection.
struct Sens {
  int source = -1;
  int cible = -1;
  std::deque<Morceau> file;
  // Bytes queued but not yet fully written, compared against limiteEnFile.
  std::size_t enFile = 0;
  bool finLue = false;   // the source's end is queued
  bool finie = false;    // and passed on
  bool bloquee = false;  // the target's socket is full

  // More reading is wanted only before the end is seen and while less than 4 MiB is queued.
  bool lit() const { return !finLue && enFile < limiteEnFile; }
};

struct Lien {
  int client = -1;
  int serveur = -1;
  Sens montant;     // client to server
  Sens descendant;  // server to client
  bool rompu = false;

  // montant reads the client and writes the server, descendant the reverse. Both directions share
  // the two descriptors, which only ~Lien closes.
  Lien(int client, int serveur) : client(client), serveur(serveur) {
    montant.source = descendant.cible = client;
    montant.cible = descendant.source = serveur;
  }
  // A Lien owns both sockets and cannot be copied, so links are built in place in a std::list,
  // whose element addresses stay stable for ordre.
  ~Lien() {
    ::close(client);
    ::close(serveur);
  }
  Lien(Lien const&) = delete;
  Lien& operator=(Lien const&) = delete;
};

}  // namespace

struct Retardateur::Etat {
  prises::Cible cible;
  std::chrono::microseconds delai{0};
  int ecoute = -1;
  int port = 0;
  int reveil[2] = {-1, -1};
  std::thread fil;
  std::atomic<bool> fin{false};
  // This is atomic because connexions() reads it from other threads while the loop updates it.
  std::atomic<int> connexions{0};
  std::list<Lien> liens;  // the thread's own

  void demarre(int portEcoute) {
    ecoute = prises::ecoute(portEcoute, port);
    // The read end is non-blocking, so the loop that drains wake bytes stops once the pipe is
    // empty.
    if (::pipe2(reveil, O_CLOEXEC | O_NONBLOCK) != 0) echec("pipe");
    fil = std::thread([this] { boucle(); });
  }

  void arrete() {
    fin = true;
    if (reveil[1] >= 0) (void)!::write(reveil[1], "x", 1);
    // The thread is joined before liens is cleared, since only that thread touches the list.
    // Clearing destroys each Lien and closes its sockets.
    if (fil.joinable()) fil.join();
    liens.clear();
    if (ecoute >= 0) ::close(ecoute);
    for (int fd : reveil) {
      if (fd >= 0) ::close(fd);
    }
  }

  void accepte() {
    auto const [client, serveur] = prises::relie(ecoute, cible, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return;
    ::fcntl(serveur, F_SETFL, ::fcntl(serveur, F_GETFL) | O_NONBLOCK);
    sansDelaiNagle(client);
    // TCP_NODELAY applies only to TCP, so a Unix-socket target is left as it is.
    if (cible.adresse.ss_family == AF_INET) sansDelaiNagle(serveur);
    liens.emplace_back(client, serveur);
  }

  // Reads what the source has, to be written after the delay; false when
  // the connection fails.
  bool lit(Sens& sens, std::vector<char>& tampon) const {
    ssize_t const n = ::recv(sens.source, tampon.data(), tampon.size(), MSG_DONTWAIT);
    // No data yet, or an interrupted call, is not a failure. Any other error ends the link.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    Morceau morceau;
    // The deadline counts from the read. With delai 500 µs, a request and its reply are each held
    // 500 µs, giving a 1 ms round trip.
    morceau.echeance = Horloge::now() + delai;
    if (n == 0) {
      morceau.fin = true;
      // Once the end is read, lit() turns false, so the source is no longer polled for POLLIN.
      sens.finLue = true;
    } else {
      morceau.octets.assign(tampon.data(), static_cast<std::size_t>(n));
      sens.enFile += morceau.octets.size();
    }
    sens.file.push_back(std::move(morceau));
    return true;
  }

  // Writes the chunks that are due; false when the connection fails.
  static bool ecrit(Sens& sens, Horloge::time_point maintenant) {
    // bloquee is cleared, and set again only if a send hits EAGAIN.
    sens.bloquee = false;
    while (!sens.file.empty() && sens.file.front().echeance <= maintenant) {
      Morceau& morceau = sens.file.front();
      if (morceau.fin) {
        ::shutdown(sens.cible, SHUT_WR);
        sens.finie = true;
        sens.file.pop_front();
        continue;
      }
      ssize_t const n = ::send(sens.cible, morceau.octets.data() + morceau.ecrits,
                               morceau.octets.size() - morceau.ecrits, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EINTR) continue;
        // EAGAIN means the target's buffer is full. The chunk stays queued and the target is
        // polled for POLLOUT.
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        sens.bloquee = true;
        return true;
      }
      morceau.ecrits += static_cast<std::size_t>(n);
      if (morceau.ecrits == morceau.octets.size()) {
        // enFile drops only when a whole chunk is sent, so a partly sent chunk still counts in
        // full toward the limit.
        sens.enFile -= morceau.octets.size();
        sens.file.pop_front();
      }
    }
    return true;
  }

  // The first chunk that will be due, of a direction that can write.
  static void prochaineEcheance(Sens const& sens, std::optional<Horloge::time_point>& echeance) {
    // A blocked direction waits for POLLOUT, not for a timer. Its deadline, already past, would
    // give a zero timeout and make the loop spin.
    if (sens.bloquee || sens.file.empty()) return;
    if (!echeance || sens.file.front().echeance < *echeance) echeance = sens.file.front().echeance;
  }

  void boucle() {
    // The delays are fractions of a millisecond: the thread's timers must
    // not be rounded up by the kernel's default slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<char> tampon(64 * 1024);
    std::vector<pollfd> attente;
    std::vector<Lien*> ordre;
    while (!fin) {
      Horloge::time_point const maintenant = Horloge::now();
      std::optional<Horloge::time_point> echeance;
      for (Lien& lien : liens) {
        if (!ecrit(lien.montant, maintenant) || !ecrit(lien.descendant, maintenant)) lien.rompu = true;
        prochaineEcheance(lien.montant, echeance);
        prochaineEcheance(lien.descendant, echeance);
      }
      // Links go when they fail, or once both ends have been passed on; removing a link closes its
      // sockets.
      liens.remove_if([](Lien const& l) { return l.rompu || (l.montant.finie && l.descendant.finie); });
      connexions = static_cast<int>(liens.size());

      // Entries 0 and 1 are the wake pipe and the listening socket. Link i, in ordre's order, then
      // sits at 2+2i (client) and 3+2i (server).
      attente.assign({{reveil[0], POLLIN, 0}, {ecoute, POLLIN, 0}});
      ordre.clear();
      for (Lien& lien : liens) {
        attente.push_back(
            {lien.client,
             static_cast<short>((lien.montant.lit() ? POLLIN : 0) | (lien.descendant.bloquee ? POLLOUT : 0)), 0});
        attente.push_back(
            {lien.serveur,
             static_cast<short>((lien.descendant.lit() ? POLLIN : 0) | (lien.montant.bloquee ? POLLOUT : 0)), 0});
        ordre.push_back(&lien);
      }
      timespec delaiAttente{};
      timespec* limite = nullptr;
      // With no deadline, limite stays null and ppoll waits for events with no timeout.
      if (echeance) {
        // The wait is clamped to zero for a deadline already passed. For example, 1.5 s left gives
        // tv_sec 1 and tv_nsec 500000000.
        auto const reste = std::max(Horloge::duration::zero(), *echeance - Horloge::now());
        auto const secondes = std::chrono::duration_cast<std::chrono::seconds>(reste);
        delaiAttente.tv_sec = static_cast<time_t>(secondes.count());
        delaiAttente.tv_nsec =
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(reste - secondes).count());
        limite = &delaiAttente;
      }
      if (::ppoll(attente.data(), attente.size(), limite, nullptr) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fin) return;
      if (attente[0].revents != 0) {
        char vide[16];
        // All wake bytes are drained, since several writes may have piled up.
        while (::read(reveil[0], vide, sizeof vide) > 0) {
        }
      }
      // A new link is added after ordre was built, so it is first polled on the next pass.
      if ((attente[1].revents & POLLIN) != 0) accepte();
      for (std::size_t i = 0; i < ordre.size(); ++i) {
        Lien& lien = *ordre[i];
        // A closed peer is read even over the limit, so that its end is
        // seen and the wait does not spin on it.
        short const client = attente[2 + 2 * i].revents;
        short const serveur = attente[3 + 2 * i].revents;
        // An error or invalid descriptor on either side ends the link without reading it.
        if ((client | serveur) & (POLLERR | POLLNVAL)) {
          lien.rompu = true;
          continue;
        }
        if ((client & (POLLIN | POLLHUP)) != 0 && !lien.montant.finLue && !lit(lien.montant, tampon)) lien.rompu = true;
        if ((serveur & (POLLIN | POLLHUP)) != 0 && !lien.descendant.finLue && !lit(lien.descendant, tampon)) {
          lien.rompu = true;
        }
      }
    }
  }
};

// The thread is not started here: demarre starts it once the object owns etat_, so if setup
// throws, the destructor's arrete cleans up.
Retardateur::Retardateur(std::unique_ptr<Etat> etat) : etat_(std::move(etat)) {}

Retardateur::~Retardateur() { etat_->arrete(); }

std::unique_ptr<Retardateur> Retardateur::demarre(prises::Cible const& cible, std::chrono::microseconds delai,
                                                  int port) {
  auto etat = std::make_unique<Etat>();
  etat->cible = cible;
  etat->delai = delai;
  std::unique_ptr<Retardateur> retardateur(new Retardateur(std::move(etat)));
  retardateur->etat_->demarre(port);
  return retardateur;
}

std::unique_ptr<Retardateur> Retardateur::versSocket(std::string const& chemin, std::chrono::microseconds delai,
                                                     int port) {
  return demarre(prises::versSocket(chemin), delai, port);
}

std::unique_ptr<Retardateur> Retardateur::versPort(int cible, std::chrono::microseconds delai, int port) {
  return demarre(prises::versPort(cible), delai, port);
}

int Retardateur::port() const { return etat_->port; }

std::chrono::microseconds Retardateur::delai() const { return etat_->delai; }

// The count as of the loop's last pass.
int Retardateur::connexions() const { return etat_->connexions; }

}  // namespace zyl::test
