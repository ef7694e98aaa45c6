// A batch of statements with parameters that a connection sends in one
// stream, without waiting for each answer before sending the next
// (Sgbd::ExecLot): over a network, a thousand statements then cost about
// one round trip instead of a thousand.
//
// Each statement is a text naming its values $1, $2... and the values
// (Parametre); the connection prepares each text once per session, as
// ExecPrepare does. Each statement gets its outcome, in the order the
// statements were added; its handler (when given) is called with an
// outcome the server gave (Reussie, Echouee, Ignoree) as soon as it is
// known, before the next statement's:
//   Reussie     it ran: its command tag, and its rows when it gives rows
//               (a query, an INSERT ... RETURNING);
//   Echouee     the server refused it: the base and message of the
//               exception ExecPrepare would have thrown, and the SQLSTATE;
//   Ignoree     it never ran: an earlier statement of the batch failed
//               inside a transaction, and the server skips what follows a
//               failure until the transaction is rolled back (to a
//               savepoint);
//   SansReponse it was sent but the link was lost before its answer: it
//               may or may not have run;
//   NonEnvoyee  it was never sent (a handler threw, the link was lost).
//
// Inside a transaction the batch runs as its statements would one after
// the other, and the first failure leaves the transaction failed, as any
// failed statement does. An import isolates its rows either with one
// statement per row that catches its own error on the server, or by
// framing each row with "SAVEPOINT ligne" and "RELEASE SAVEPOINT ligne":
// after a failed row it sends "ROLLBACK TO SAVEPOINT ligne", rejects the
// failed row and sends the rows after it again (reste), since they never
// ran. Outside a transaction every statement runs in a transaction of its
// own (a check deferred to its commit fails the statement), and a failure
// skips nothing.
//
// A lost link follows the connection's rule: the link is reset, nothing is
// sent again, and ExecLot throws after the answered statements got their
// outcomes. Inside a transaction the transaction is gone, as for a single
// statement.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/bd/Parametre.h"

namespace zyl::bd {

class Vue;

class Lot {
 public:
  enum class Etat { NonEnvoyee, Reussie, Echouee, Ignoree, SansReponse };

  struct Issue {
    Etat etat = Etat::NonEnvoyee;
    // Echouee: what the connector's exception carries (base "Erreur",
    // "La requête a échoué." + status + the server's message, secrets
    // masked), the server's SQLSTATE ("23505") and its one-line sentence
    // (except::BDException::getMessageServeur), each empty without one.
    std::wstring base;
    std::wstring message;
    std::string etatSql;
    std::wstring messageServeur;
    // Reussie: the command tag ("INSERT 0 1") and, for a statement that
    // gives rows, its rows (null otherwise).
    std::wstring commande;
    boost::shared_ptr<Vue> lignes;
  };
  using Traitement = std::function<void(Issue const&)>;

  // Adds a statement; its index in the batch.
  std::size_t ajoute(std::wstring sql, Parametres valeurs = {}, Traitement traitement = {});

  std::size_t taille() const { return instructions_.size(); }
  bool vide() const { return instructions_.empty(); }
  std::wstring const& sql(std::size_t i) const { return instructions_.at(i).sql; }
  Parametres const& valeurs(std::size_t i) const { return instructions_.at(i).valeurs; }
  Issue const& issue(std::size_t i) const { return instructions_.at(i).issue; }
  // The first statement that failed, taille() when none did.
  std::size_t premierEchec() const;
  // A new batch of the statements from debut on, with their values and
  // handlers, not sent: the statements to send again after a failure.
  Lot reste(std::size_t debut) const;
  // Forgets every statement.
  void efface() { instructions_.clear(); }
  // Forgets the statements from the index taille on (none sent yet).
  void coupe(std::size_t taille) {
    if (taille < instructions_.size()) instructions_.resize(taille);
  }

  // Throws the failure of statement i as the connector's exception
  // (except::BDException with the outcome's base and message); the
  // exception's log line names the statement. Only for a failed one.
  [[noreturn]] void leve(std::size_t i) const;

  // For connectors: the outcome of statement i, given in order; with
  // traiter, the statement's handler is called with it (and what it throws
  // passes on). A connector first gives every statement the outcome
  // NonEnvoyee without its handler, and calls handlers only with the
  // outcomes the server gave (Reussie, Echouee, Ignoree).
  void rapporte(std::size_t i, Issue issue, bool traiter = true);

 private:
  struct Instruction {
    std::wstring sql;
    Parametres valeurs;
    Traitement traitement;
    Issue issue;
  };
  std::vector<Instruction> instructions_;
};

}  // namespace zyl::bd
