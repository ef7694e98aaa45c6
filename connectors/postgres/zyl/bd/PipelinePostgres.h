// One batch of statements (Lot) sent through libpq's pipeline mode.
//
// Statements are queued and pushed to the server while its answers are
// read, the link set non-blocking: the client never waits for one answer
// before sending the next statement, and never blocks on a full socket
// while the server waits for it to read (both sides sending large
// statements and results cannot lock each other). libpq's output buffer
// holds at most a few tens of kilobytes more than one statement.
//
// A text not prepared in the server's current session is prepared in the
// same stream, just before its first run. Inside a transaction the batch
// ends with one synchronisation point, so that the server skips every
// statement after a failure (Ignoree); outside one, each statement is
// followed by its own, so that it commits alone and a failure skips
// nothing, and its outcome waits for the answer to its commit.
//
// The outcomes reach the batch in order as the answers arrive. A handler
// that throws stops the sending: the statements already sent are answered
// and recorded without their handlers, the others stay NonEnvoyee, and the
// exception is given back in the report. A lost link (libpq fails to send
// or read, or the server ends the session) stops everything: the
// statements without an answer become SansReponse and the report says so;
// the caller resets the link, since the connection is left in pipeline
// mode. Nothing is ever sent twice here.
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zyl/bd/Lot.h"

struct pg_conn;
struct pg_result;

namespace zyl::bd {

class InstructionsPreparees;

class PipelinePostgres {
 public:
  struct Bilan {
    // The link was lost; rienEnvoye when that was known before anything was
    // sent.
    bool lienPerdu = false;
    bool rienEnvoye = false;
    // libpq's text of the loss, masked.
    std::wstring message;
    // What a handler threw.
    std::exception_ptr exception;
  };

  // transaction: a transaction is open on the connection.
  PipelinePostgres(pg_conn* connexion, InstructionsPreparees& preparees, bool transaction);
  ~PipelinePostgres();
  PipelinePostgres(PipelinePostgres const&) = delete;
  PipelinePostgres& operator=(PipelinePostgres const&) = delete;

  // Sends the batch and gives each statement its outcome.
  Bilan execute(Lot& lot);

 private:
  struct Libere {
    void operator()(pg_result* resultat) const;
  };
  using Resultat = std::unique_ptr<pg_result, Libere>;
  struct Attendu {
    enum class Sorte { Preparation, Execution, Synchronisation };
    Sorte sorte;
    std::size_t instruction = 0;
    std::string nom;
    Resultat resultat;
  };

  // Runs the exchange to its end; false when the link was lost.
  bool echange();
  bool envoie(std::size_t i);
  bool synchronise();
  // Takes the answers libpq holds complete; false when the link was lost.
  bool distribue();
  bool attends(bool ecriture);
  void livre(Attendu& attendu);
  void rapporte(std::size_t i, Lot::Issue issue);
  Lot::Issue echec(pg_result const* resultat) const;

  pg_conn* connexion_;
  InstructionsPreparees& preparees_;
  bool transaction_;
  Lot* lot_ = nullptr;
  std::size_t prochain_ = 0;
  std::size_t enAttente_ = 0;  // bytes queued since libpq's buffer was last empty
  bool arret_ = false;
  bool synchronisationFinale_ = false;
  std::deque<Attendu> attendus_;
  // The failed preparations of this batch by name, with the statement
  // they were made for: the statements of that name fail with their
  // reason.
  std::map<std::string, std::pair<std::size_t, Lot::Issue>> preparationsEchouees_;
  // Outside a transaction, the outcome of the statement whose transaction
  // ends at the next synchronisation point.
  std::optional<std::pair<std::size_t, Lot::Issue>> enSuspens_;
  std::vector<char const*> valeurs_;
  std::exception_ptr exception_;
};

}  // namespace zyl::bd
