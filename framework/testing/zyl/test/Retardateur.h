// Benchmark and test support: a TCP proxy on 127.0.0.1 that holds every
// chunk of bytes it forwards for a fixed delay, each way, so that a client
// on the same machine meets the round trips of a network (0.5 ms each way
// is a 1 ms round trip) while throughput stays that of the machine.
//
// Each connection accepted is joined to a new connection to the target (a
// server's Unix socket or a TCP port of 127.0.0.1) and forwarded both ways:
// a chunk read at time t is written at t + delay, chunks in the order they
// were read. An end of stream is passed on after the bytes before it, and
// a connection whose either side fails is closed both ways. Any number of
// connections are forwarded at once by one thread; a direction holding more
// than a few megabytes stops reading until its target takes them.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace zyl::test {

namespace prises {
struct Cible;
}

class Retardateur {
 public:
  // Towards a server's Unix socket (the socket file's path) or a TCP port
  // of 127.0.0.1; listening on port (0: a free one) of 127.0.0.1.
  static std::unique_ptr<Retardateur> versSocket(std::string const& chemin, std::chrono::microseconds delai,
                                                 int port = 0);
  static std::unique_ptr<Retardateur> versPort(int cible, std::chrono::microseconds delai, int port = 0);
  // Closes every connection and stops.
  ~Retardateur();
  Retardateur(Retardateur const&) = delete;
  Retardateur& operator=(Retardateur const&) = delete;

  // The port on 127.0.0.1 clients connect to.
  int port() const;
  std::chrono::microseconds delai() const;
  // Connections forwarded now.
  int connexions() const;

 private:
  struct Etat;
  explicit Retardateur(std::unique_ptr<Etat> etat);
  static std::unique_ptr<Retardateur> demarre(prises::Cible const& cible, std::chrono::microseconds delai, int port);
  std::unique_ptr<Etat> etat_;
};

}  // namespace zyl::test
