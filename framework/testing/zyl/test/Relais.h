// Test support for lost links: a relay on 127.0.0.1 in front of a
// PostgreSQL server that passes every connection through as it stands, and
// can lose the reply to one statement: the server runs the statement, its
// answer never reaches the client, and the client's link is cut. That is
// the one failure after which a client cannot know whether its write was
// stored.
//
// The relay reads the protocol only while a loss is armed, and only on the
// connections open at that moment, whose clients must then be idle (between
// two statements): it finds the simple-protocol Query holding the mark, and
// the server's ReadyForQuery that ends its reply.
//
// It can also stand for a server that stops and starts again.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zyl::test {

class Relais {
 public:
  // Towards a server's Unix socket (the socket file's path).
  static std::unique_ptr<Relais> versSocket(std::string chemin);
  // Towards a port of 127.0.0.1.
  static std::unique_ptr<Relais> versPort(int port);
  // Cuts every link and stops.
  ~Relais();
  Relais(Relais const&) = delete;
  Relais& operator=(Relais const&) = delete;

  // The port on 127.0.0.1 clients connect to.
  int port() const;

  // The next statement holding marque (in its text or, for a statement
  // with values, in its values), on a connection open now, goes to the
  // server; once the server has answered it whole (a batch: up to its
  // end), pendant (when set)
  // runs, then the client's link is cut with nothing of the answer. With
  // fermer, the relay then refuses new connections (its port is closed).
  // With apres, only a statement sent after one holding apres counts (the
  // COMMIT of one write among several).
  void perdReponse(std::string marque, std::function<void()> pendant = {}, bool fermer = false,
                   std::string apres = {});
  // The next statement holding marque, on a connection open now, never
  // reaches the server: the client's link is cut when the relay meets it.
  // With fermer, the relay then refuses new connections. Counted in
  // pertes.
  void coupeAvant(std::string marque, bool fermer = false);
  // The replies lost so far.
  int pertes() const;

  // With garder, a link cut after a lost answer keeps its server side
  // open, as a server that never learns that its client went away (a
  // network cut): the session lives on, with its locks, until
  // libereSessionsGardees.
  void gardeSessionsPerdues(bool garder);
  void libereSessionsGardees();

  // With arrete, stands for a server that stopped: every link open is cut,
  // and every new connection is closed as soon as it is made, until the
  // relay is started again (arrete false).
  void arrete(bool arrete);

 private:
  struct Etat;
  explicit Relais(std::unique_ptr<Etat> etat);
  std::unique_ptr<Etat> etat_;
};

}  // namespace zyl::test
