// The sockets the test proxies (Relais, Retardateur) share: where they
// forward to, where they listen, and a client joined to a new connection
// to the target. Failures to set up throw std::runtime_error naming the
// call and the system's reason.
#pragma once

#include <sys/socket.h>

#include <string>
#include <utility>

namespace zyl::test::prises {

// A server's Unix socket (its file's path) or a TCP port of 127.0.0.1.
struct Cible {
  sockaddr_storage adresse{};
  socklen_t taille = 0;
};
Cible versSocket(std::string const& chemin);
Cible versPort(int port);

// A socket listening on 127.0.0.1, on port or (0) a free one; the port
// taken goes into choisi.
int ecoute(int port, int& choisi);

// Accepts one client (with the accept4 flags given) and connects it to the
// target: the two sockets, or -1 and -1 when either fails (the client is
// then closed at once).
std::pair<int, int> relie(int ecoute, Cible const& cible, int drapeaux);

}  // namespace zyl::test::prises
