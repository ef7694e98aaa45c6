// Test support for servers that never answer: a port of 127.0.0.1 that
// takes every connection and then keeps silent, holding it open until the
// object goes. A client without a time-out waits on it for ever.
#pragma once

#include <memory>

namespace zyl::test {

class ServeurMuet {
 public:
  // Listens on a free port; throws std::runtime_error when it cannot.
  ServeurMuet();
  // Closes the connections it holds and stops.
  ~ServeurMuet();
  ServeurMuet(ServeurMuet const&) = delete;
  ServeurMuet& operator=(ServeurMuet const&) = delete;

  int port() const;
  // The connections taken so far.
  int connexions() const;

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

}  // namespace zyl::test
