#include "zyl/cadre/Arret.h"

#include <signal.h>

#include <csignal>

namespace zyl::cadre {

namespace {

// Set by the handler: the only thing a handler may safely do.
volatile std::sig_atomic_t arretSignale = 0;

extern "C" void noteArret(int) { arretSignale = 1; }

}  // namespace

void installeArret() {
  struct sigaction action{};
  action.sa_handler = noteArret;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void retireArret() {
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

bool arretDemande() { return arretSignale != 0; }

}  // namespace zyl::cadre
