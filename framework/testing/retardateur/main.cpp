// zylretardateur: the delay proxy as a program, for scripts that put a
// network's round trips between a program and the test server.
//
//   zylretardateur DELAI CIBLE [PORT]
//     DELAI  microseconds each chunk is held, each way (0 to 10000000;
//            500 gives a 1 ms round trip)
//     CIBLE  a server's Unix socket (a path, holding a '/') or a TCP port
//            of 127.0.0.1
//     PORT   the port of 127.0.0.1 to listen on (default: a free one)
//
// Prints "PORT <n>" on a line of its own once it listens, then forwards
// until SIGINT or SIGTERM. Exit code 0, or 2 for bad arguments, 1 when it
// cannot listen.
#include <signal.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <string>
#include <string_view>

#include "zyl/test/Retardateur.h"

namespace {

bool nombre(std::string_view texte, long long minimum, long long maximum, long long& valeur) {
  auto const [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  return erreur == std::errc() && fin == texte.data() + texte.size() && valeur >= minimum && valeur <= maximum;
}

int usage() {
  std::cerr << "usage: zylretardateur DELAI_MICROSECONDES CIBLE [PORT]\n"
               "  CIBLE: a Unix socket's path (with a '/') or a TCP port of 127.0.0.1\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  long long delai = 0;
  long long port = 0;
  long long portCible = 0;
  std::string const cible = argv[2];
  bool const socket = cible.find('/') != std::string::npos;
  if (!nombre(argv[1], 0, 10'000'000, delai) || (!socket && !nombre(cible, 1, 65535, portCible)) ||
      (argc == 4 && !nombre(argv[3], 0, 65535, port))) {
    return usage();
  }

  // The signals are taken here, not by the forwarding thread.
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signaux, nullptr);

  try {
    auto const retardateur =
        socket ? zyl::test::Retardateur::versSocket(cible, std::chrono::microseconds(delai), static_cast<int>(port))
               : zyl::test::Retardateur::versPort(static_cast<int>(portCible), std::chrono::microseconds(delai),
                                                  static_cast<int>(port));
    std::cout << "PORT " << retardateur->port() << std::endl;
    int recu = 0;
    sigwait(&signaux, &recu);
  } catch (std::exception const& e) {
    std::cerr << "zylretardateur: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
