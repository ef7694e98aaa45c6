// One statement sent to PostgreSQL, and the rows of its result.
//
// The query holds the connection's libpq handle (not owned) and its SQL
// text, sends the text in one PQexec and keeps the whole result until it
// is destroyed; reading rows never touches the connection again.
//
// A text holding a NUL is never sent (libpq would send what comes before
// it): except::BDException "La requête contient un caractère nul (U+0000) :
// elle n'est pas envoyée." (base "Erreur").
//
// Failures throw except::BDException, after an ERREUR line with the
// server's message (secrets masked, see MasqueTexteServeur):
//   - the link was lost (PQstatus CONNECTION_BAD afterwards) and no
//     transaction was open before sending: the link is reset and the text
//     sent once more; "Impossible de se reconnecter au serveur" (base
//     "PostgreSQL") when the reset fails, "Impossible de se reconnecter au
//     serveur et de réexécuter la requête malgré une tentative de
//     reconnexion." + status + server message (base "Erreur") when the
//     second attempt fails too, carrying the second result's SQLSTATE and
//     primary sentence as any failure the server answered (below);
//   - the link was lost inside a transaction: the link is reset but the
//     text is not sent again; "La connexion au serveur a été perdue : la
//     transaction en cours est annulée." (base "PostgreSQL"), unless the
//     query's confirmation (ConfirmeApresPerte), asked on the new link,
//     says the statement's work is done: it then succeeds, with no result;
//   - any other failure (SQL error, empty text, a command through OpenSQL):
//     nothing is sent again; "La requête a échoué." + status + server
//     message (base "Erreur"), the exception carrying the server's
//     SQLSTATE and its primary sentence (masked). Outside a transaction of
//     the framework, a transaction block the text left open on the server
//     is rolled back first.
// Every reset of the link ends the old link's session on the server first
// (ReinitialiseLien).
//
// Values come from the server's text form, typed by the column's type:
// booleans (t/f, anything else null), integers (64 bits, NULL as null),
// floating numbers (NULL as 0.0), dates and times (datetime::FromSQL, NULL
// as the null date-time), and texts for every other type (NULL as "").
// Columns are found by name in lower case (the server's form of unquoted
// names); ColonneExiste compares the name exactly. Every column of the
// result counts, and a name that several columns bear (a join) gives the
// first of them. Reads outside the rows or columns give the null value, the
// empty text, or a null cell.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zyl/variant.h"

struct pg_conn;
struct pg_result;

namespace zyl::bd {

class PostgresRequete {
 public:
  // transactionOuverte: the framework's transaction flag of the connection.
  PostgresRequete(pg_conn* connexion, std::wstring const& sql, bool transactionOuverte = false);
  // The rows of a result received already (a statement of a batch), which
  // the query takes and holds; indexed, standing on row 0.
  explicit PostgresRequete(pg_result* resultat);
  ~PostgresRequete();
  PostgresRequete(PostgresRequete const&) = delete;
  PostgresRequete& operator=(PostgresRequete const&) = delete;

  // Runs the text as a query (it must give rows), indexes the columns and
  // stands on row 0; the row count.
  int OpenSQL();
  // Runs the text as a command (rows or not).
  void ExecSQL();
  // The connection's current error message.
  std::wstring MessageErreur() const;
  // The command tag of the last result ("COMMIT", "ROLLBACK", "INSERT 0 1"),
  // empty without a result.
  std::wstring StatutCommande() const;
  // Asked on the renewed link when the link was lost inside a transaction:
  // true when the server says the statement's work is done.
  void ConfirmeApresPerte(std::function<bool()> confirme) { confirmation = std::move(confirme); }
  // True after a failure that lost the link inside a transaction.
  bool transactionPerdue() const { return perteEnTransaction; }
  // True once the link was reset (the server's session is a new one).
  bool lienReinitialise() const { return reinitialise; }

  void First();
  void Last();
  // Without bound.
  void Next();
  // Stops at row 0.
  void Prior();
  void DeplaceSur(int ligne);
  bool IsOver() const;
  int RecordCount() const;

  // By name, lower-cased first, the first column of that name; an unknown
  // name throws except::BDException "Le champ <name> n'existe pas.".
  int NumeroChamp(std::wstring const& nom) const;
  // The name exactly as the server gives it.
  bool ColonneExiste(std::wstring const& nom) const;
  // Every column of the result, repeated names included.
  int NbChamps() const;
  std::wstring NomChamp(int colonne) const;
  bool ChampNul(std::wstring const& nom) const;
  std::wstring ValeurChaine(std::wstring const& nom) const;
  int ValeurEntiere(std::wstring const& nom) const;
  Variant ValeurChamp(std::wstring const& nom) const;
  Variant ValeurChamp(int colonne) const;
  // ValeurChamp(colonne) into the value, decoded in place from the cell.
  void LitChamp(int colonne, Variant& valeur) const;

  // How a column's type turns into a value, decided once per result.
  enum class Famille : unsigned char { Booleen, Entier, Flottant, Date, Texte };

 private:
  void execute(bool lignesAttendues);
  // Throws the failure the held result tells, with that message, its
  // SQLSTATE and its primary sentence (masked); a block the text left open
  // outside a transaction of the framework is rolled back first.
  [[noreturn]] void leveEchec(std::wstring const& texte);
  void indexe();
  bool reussi(bool lignesAttendues) const;
  void remplace(pg_result* nouveau);
  // The cell exists in the held result.
  bool dansResultat(int ligne, int colonne) const {
    return resultat != nullptr && ligne >= 0 && ligne < nbLignes && colonne >= 0 &&
           static_cast<std::size_t>(colonne) < famillesColonnes.size();
  }

  pg_conn* connexion;
  pg_result* resultat = nullptr;
  int ligneCourante = 0;
  int nbLignes = 0;
  std::map<std::wstring, int> indexChamps;
  std::wstring sql;
  bool transactionOuverte;
  std::function<bool()> confirmation;
  bool perteEnTransaction = false;
  bool reinitialise = false;
  // Per column of the result: its name and the kind of value its type
  // gives, worked out once.
  std::vector<std::wstring> nomsColonnes;
  std::vector<Famille> famillesColonnes;
};

// What the connector's single statements and batches share.

// A transaction block is open on the server: its status is known and not
// idle (a broken link reports an unknown status, and nothing of a
// transaction survives it).
bool TransactionServeur(pg_conn const* connexion);

// The ERREUR line every failed statement writes, with the server's message
// (masked already).
void LoggueEchec(std::wstring const& message);

// The message of a statement the server refused: "La requête a échoué.",
// the status name and the server's message (masked already), a line each.
std::wstring TexteEchec(std::wstring const& statut, std::wstring const& message);

// The message of a statement that failed again once the lost link was
// reset, from its TexteEchec.
std::wstring TexteEchecApresReprise(std::wstring const& texteEchec);

// The message of a transaction lost with the link.
std::wstring const& TexteTransactionPerdue();

// Resets a lost link. Once the new link is up, the old link's session is
// ended on the server when it still runs (a server that never learnt that
// its client went away keeps it, with its locks and its transaction, for
// hours): ancienne is its process, as PQbackendPID gave it before the
// statement (libpq forgets it with the link; 0 when unknown). Its role may
// end it, and the server waits for its end (up to 5 s) from version 14 on.
// A failure there is an ATTENTION line, nothing more. False when the new
// link is not up.
bool RenouvelleLien(pg_conn* connexion, int ancienne);

// RenouvelleLien with its INFO lines; when the new link is not up, throws
// except::BDException "Impossible de se reconnecter au serveur".
void ReinitialiseLien(pg_conn* connexion, int ancienne);

}  // namespace zyl::bd
