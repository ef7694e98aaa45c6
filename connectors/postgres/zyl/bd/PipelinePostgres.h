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
//
// A frame may surround the batch: a statement sent before its first
// statement and one after its last, without values and unprepared (the
// transaction the connector opens around a statement sent alone). Their
// results are not the batch's: a failure of either is reported as the
// frame's, and the rows of the one after are given back.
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
    // The frame: the first value of the statement after the batch (empty
    // for NULL), when it ran; the first failure of either statement.
    std::optional<std::wstring> valeurApres;
    std::optional<Lot::Issue> echecCadre;
  };
  struct Cadre {
    std::string avant;
    std::string apres;
    // The SQLSTATEs of failures the caller answers itself (a write refused
    // in a read-only frame): no ERREUR line for them.
    std::vector<std::string> etatsAttendus;
  };

  // transaction: a transaction is open on the connection (or the frame
  // opens one), so that the batch ends with one synchronisation point.
  // Without preparer, each statement is sent with its text, unnamed and
  // not kept (a statement sent once).
  PipelinePostgres(pg_conn* connexion, InstructionsPreparees& preparees, bool transaction, Cadre cadre = {},
                   bool preparer = true);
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
    enum class Sorte { Preparation, Execution, Synchronisation, Cadre };
    Sorte sorte;
    std::size_t instruction = 0;
    std::string nom;
    Resultat resultat;
  };

  // Runs the exchange to its end; false when the link was lost.
  bool echange();
  bool envoie(std::size_t i);
  // One statement of the frame, unprepared; apres: the one after the batch.
  bool envoieCadre(std::string const& sql, bool apres);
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
  Cadre cadre_;
  bool preparer_;
  bool cadreEnvoye_ = false;
  std::optional<std::wstring> valeurApres_;
  std::optional<Lot::Issue> echecCadre_;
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
