/*
 * Accepts TCP connections on a loopback port and holds each one open without ever reading or
 * writing, so a client sees a connection that never answers. The constructor binds and listens,
 * then starts a thread that accepts until woken; port() and connexions() are read from the owner's
 * thread while that thread runs. The destructor wakes the thread through a pipe, joins it, and
 * then closes the descriptors.
 */
#include "zyl/test/ServeurMuet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zyl::test {

// Shared by the owner and the thread: every field except connexions is set before the thread
// starts, and connexions is the only one the thread writes while the owner reads it.
struct ServeurMuet::Etat {
  int ecoute = -1;
  int port = 0;
  int reveil[2] = {-1, -1};
  std::atomic<int> connexions{0};
  std::thread fil;

  // Takes the connections until woken, reads nothing, answers nothing.
  void ecoute_() {
    // Accepted descriptors stay open here until the loop ends, which is what keeps each client
    // waiting.
    std::vector<int> tenues;
    for (;;) {
      // poll waits without a timeout on both the listening socket and the read end of the wake
      // pipe.
      pollfd attente[2] = {{ecoute, POLLIN, 0}, {reveil[0], POLLIN, 0}};
      if (::poll(attente, 2, -1) < 0) {
        // A signal interrupting poll restarts the wait; any other error ends the loop and closes
        // the held connections.
        if (errno == EINTR) continue;
        break;
      }
      // Checked before accept, so a wake byte stops the thread even when a connection is also
      // pending.
      if (attente[1].revents != 0) break;
      // A failed accept is skipped, so connexions counts only connections actually taken.
      int const fd = ::accept(ecoute, nullptr, nullptr);
      if (fd >= 0) {
        tenues.push_back(fd);
        ++connexions;
      }
    }
    for (int fd : tenues) ::close(fd);
  }
};

ServeurMuet::ServeurMuet() : etat_(std::make_unique<Etat>()) {
  auto echoue = [](std::string const& quoi) {
    throw std::runtime_error("silent server: " + quoi + ": " + std::strerror(errno));
  };
  etat_->ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (etat_->ecoute < 0) echoue("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port is left at zero, so the kernel picks a free one, and getsockname reads it back into
  // a.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof a;
  if (::bind(etat_->ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(etat_->ecoute, 16) != 0 ||
      ::getsockname(etat_->ecoute, reinterpret_cast<sockaddr*>(&a), &taille) != 0) {
    ::close(etat_->ecoute);
    echoue("listen");
  }
  etat_->port = ntohs(a.sin_port);
  // On failure the listening socket is closed before the throw, since the destructor will not run
  // for a constructor that throws.
  if (::pipe2(etat_->reveil, O_CLOEXEC) != 0) {
    ::close(etat_->ecoute);
    echoue("pipe");
  }
  // The thread gets a raw pointer to Etat; this holds because the destructor joins the thread
  // before etat_ is destroyed.
  etat_->fil = std::thread([e = etat_.get()] { e->ecoute_(); });
}

ServeurMuet::~ServeurMuet() {
  char const c = 0;
  // One byte is enough to make poll return for the pipe; the write's result is not checked.
  [[maybe_unused]] ssize_t const n = ::write(etat_->reveil[1], &c, 1);
  // Joining before the closes keeps the thread from polling a descriptor that is already closed.
  etat_->fil.join();
  ::close(etat_->reveil[0]);
  ::close(etat_->reveil[1]);
  ::close(etat_->ecoute);
}

int ServeurMuet::port() const { return etat_->port; }

int ServeurMuet::connexions() const { return etat_->connexions; }

}  // namespace zyl::test
