/*
 * Builds the addresses the test proxies forward to, opens their loopback listening socket, and
 * pairs each accepted client with a new connection to the target. Setup failures throw with
 * errno's text. relie instead reports failure as -1, -1, so a proxy's loop keeps running.
 */
#include "Prises.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace zyl::test::prises {

namespace {

[[noreturn]] void echec(std::string const& quoi) {
  // errno must still hold the failing call's code when this runs, which is why ecoute restores it
  // after close.
  throw std::runtime_error("test proxy: " + quoi + ": " + std::strerror(errno));
}

sockaddr_in boucleLocale(int port) {
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  adresse.sin_port = htons(static_cast<std::uint16_t>(port));
  return adresse;
}

}  // namespace

Cible versSocket(std::string const& chemin) {
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path; a path of exactly sizeof sun_path bytes
  // leaves no room for the NUL, so >= rejects it.
  if (chemin.size() >= sizeof adresse.sun_path) throw std::runtime_error("test proxy: socket path too long: " + chemin);
  std::memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
  Cible cible;
  std::memcpy(&cible.adresse, &adresse, sizeof adresse);
  cible.taille = sizeof adresse;
  return cible;
}

Cible versPort(int port) {
  sockaddr_in const adresse = boucleLocale(port);
  Cible cible;
  std::memcpy(&cible.adresse, &adresse, sizeof adresse);
  cible.taille = sizeof adresse;
  return cible;
}

int ecoute(int port, int& choisi) {
  int const prise = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (prise < 0) echec("socket");
  int const oui = 1;
  ::setsockopt(prise, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
  sockaddr_in adresse = boucleLocale(port);
  socklen_t taille = sizeof adresse;
  // getsockname reads back the port the kernel picked when port is 0.
  if (::bind(prise, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(prise, 128) != 0 ||
      ::getsockname(prise, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
    int const erreur = errno;
    ::close(prise);
    errno = erreur;
    echec("listen on 127.0.0.1");
  }
  choisi = ntohs(adresse.sin_port);
  return prise;
}

std::pair<int, int> relie(int ecoute, Cible const& cible, int drapeaux) {
  int const client = ::accept4(ecoute, nullptr, nullptr, drapeaux);
  if (client < 0) return {-1, -1};
  // The socket takes the target's family, so Unix and TCP targets share this path.
  int const serveur = ::socket(cible.adresse.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (serveur < 0 || ::connect(serveur, reinterpret_cast<sockaddr const*>(&cible.adresse), cible.taille) != 0) {
    // No target: the client's connection ends at once.
    if (serveur >= 0) ::close(serveur);
    ::close(client);
    return {-1, -1};
  }
  return {client, serveur};
}

}  // namespace zyl::test::prises
