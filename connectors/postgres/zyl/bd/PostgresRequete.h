// One statement sent to PostgreSQL, and the rows of its result.
//
// The query holds the connection's libpq handle (not owned) and its SQL
// text, sends the text and keeps its whole result until it is destroyed;
// reading rows never touches the connection again.
//
// A text holding a NUL is never sent (libpq would send what comes before
// it): except::BDException "La requête contient un caractère nul (U+0000) :
// elle n'est pas envoyée." (base "Erreur").
//
// What a lost link does to a statement depends on where it runs.
//
// Inside a transaction (the framework's, or a block the server holds
// open): the link is reset but the text is not sent again; "La connexion
// au serveur a été perdue : la transaction en cours est annulée." (base
// "PostgreSQL"), unless the query's confirmation (ConfirmeApresPerte),
// asked on the new link, says what became of the statement's work: done,
// it succeeds with no result; unknown (a COMMIT whose fate the server
// cannot tell), the text of TexteEcritureIncertaine.
//
// Alone, outside a transaction, a text is sent again on a renewed link
// only when a second run cannot change the base twice. The connector
// tells, not the caller:
//   - one statement (SgbdPostgres sends it through the pipeline, framed in
//     the same round trip) that may be a read (FormeDuTexte) runs inside a
//     read-only transaction ("START TRANSACTION READ ONLY", the text,
//     "COMMIT"): the server refuses any write there, so what goes through
//     wrote nothing and is sent again after a lost link, as a form's
//     lookups need after a server restart;
//   - a write, a read the server refused as a write, and a script of
//     several statements run inside a transaction of the connector's own:
//     the text and the transaction's id (txid_current_if_assigned) in one
//     round trip (here: the script, whose implicit transaction a BEGIN
//     after it keeps open, so that the server's position of a fault still
//     reads in the text), then a COMMIT (a second one), for which the
//     transaction waits idle at most SqlInactiviteEcriture's bound (past
//     it the server ends the session: an answer lost before the COMMIT).
//     Its answer lost before the COMMIT, the old session is ended on the
//     renewed link, its transaction with it, and the text is sent again;
//     the COMMIT's answer
//     lost, the server is asked by that id (txid_status): committed (or
//     nothing written), the statement succeeded, with its rows of the
//     first answer; rolled back, it is sent again; unknown, or the link not
//     renewed, it is never sent again and throws TexteEcritureIncertaine:
//     it may have been stored;
//   - a text carrying its own transaction control (BEGIN, COMMIT,
//     SAVEPOINT...) or one that cannot run in a transaction block
//     (VACUUM, a procedure that commits...) is sent as it stands and never
//     sent again: its answer lost, TexteEcritureIncertaine.
// The text only spares round trips (FormeSeule); the server has the last
// word.
// The connection's own statements that write nothing (its BEGIN, its
// session settings) are sent as they stand and again after a lost link.
// A statement sent again that fails again throws "Impossible de se
// reconnecter au serveur et de réexécuter la requête malgré une tentative
// de reconnexion." + status + server message (base "Erreur"), carrying the
// second result's SQLSTATE and primary sentence as any failure the server
// answered (below). A reset that fails throws "Impossible de se
// reconnecter au serveur" (base "PostgreSQL"), nothing having been stored;
// at a COMMIT whose answer was lost, TexteEcritureIncertaine.
//
// Any other failure (SQL error, empty text, a command through OpenSQL):
// nothing is sent again; "La requête a échoué." + status + server message
// (base "Erreur"), the exception carrying the server's SQLSTATE and its
// primary sentence (masked); a command through OpenSQL ran, and stays.
// Outside a transaction of the framework, a transaction block the text
// left open on the server is rolled back first.
// Every failure writes an ERREUR line with the server's message first
// (secrets masked, see MasqueTexteServeur), and every reset of the link
// ends the old link's session on the server (ReinitialiseLien).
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
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zyl/except.h"
#include "zyl/variant.h"

struct pg_conn;
struct pg_result;

namespace zyl::bd {

// What a statement sent alone does to the base, as the connector reads it
// from the text (FormeSeule):
//   Vide       no statement (white space, comments): sent as it stands;
//   Lecture    may be a read: one statement is tried in a read-only
//              transaction, a script goes as Ecriture;
//   Ecriture   a write (INSERT, UPDATE, DDL, nextval, FOR UPDATE...): in a
//              transaction of the connector's own, its COMMIT settled;
//   Autonome   carries its own transaction control or cannot run in a
//              transaction block: sent as it stands, never sent again.
// The text only spares round trips: the server has the last word (a
// "read" it refuses in a read-only transaction is a write, a "write" it
// refuses in a block is Autonome).
enum class FormeSeule : unsigned char { Vide, Lecture, Ecriture, Autonome };
FormeSeule FormeDuTexte(std::wstring const& sql);

// What the server says of a transaction whose COMMIT's answer was lost.
enum class Devenir : unsigned char { Validee, Annulee, Inconnu };

class PostgresRequete {
 public:
  // How a statement alone is sent: as the connector reads it, or as it
  // stands and again after a lost link (a statement of the connection's
  // own that writes nothing: its BEGIN, its session settings).
  enum class Nature : unsigned char { Lue, SansEcriture };

  // transactionOuverte: the framework's transaction flag of the connection.
  PostgresRequete(pg_conn* connexion, std::wstring const& sql, bool transactionOuverte = false,
                  Nature nature = Nature::Lue);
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
  // what the server says became of the statement's work.
  void ConfirmeApresPerte(std::function<Devenir()> confirme) { confirmation = std::move(confirme); }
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
  // A statement outside a transaction: see the header.
  void executeSeule(bool lignesAttendues);
  struct Libere {
    void operator()(pg_result* resultat) const;
  };
  using Resultat = std::unique_ptr<pg_result, Libere>;
  // Sends a text of one or more statements in one round trip; the result
  // of each statement run, in order (the link was lost when the connection
  // is then down).
  std::vector<Resultat> echange(std::string const& texte);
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
  Nature nature;
  std::function<Devenir()> confirmation;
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

// The exception of a failure the server answered: base "Erreur", the
// text, the result's SQLSTATE and its primary sentence (masked);
// instruction, the debug text, names the statement.
except::BDException ErreurDuServeur(pg_result const* resultat, std::wstring const& texte,
                                    std::wstring const& instruction = {});

// The message of a statement that failed again once the lost link was
// reset, from its TexteEchec.
std::wstring TexteEchecApresReprise(std::wstring const& texteEchec);

// The message of a transaction lost with the link.
std::wstring const& TexteTransactionPerdue();

// The message of a write whose fate the connector cannot learn: its answer
// lost with the link, it may or may not have been stored, and it is not
// sent again.
std::wstring const& TexteEcritureIncertaine();

// On a renewed link, once the old session is ended: what became of the
// transaction of that id (txid_current_if_assigned before its COMMIT;
// empty: it wrote nothing, and counts as committed). An ATTENTION line
// tells the lost answer and what the server says; quoi names the
// transaction ("sur <connexion>", "d'une instruction seule").
Devenir DevenirTransaction(pg_conn* connexion, std::wstring const& id, std::wstring const& quoi);

// The COMMIT of the transaction the connector opened around a write sent
// alone, whose id it read: Validee; Refusee, the server's refusal given
// (a check deferred to the commit; nothing stored); Annulee (its answer
// lost, the server rolled it back: nothing stored); Inconnu (its answer
// lost and the server cannot tell, or the link not renewed). session: the
// server's process before the COMMIT; renouvele tells whether the link was
// reset.
struct Validation {
  enum class Issue : unsigned char { Validee, Refusee, Annulee, Inconnu } issue;
  pg_result* refus = nullptr;  // Refusee: owned by the caller
  bool renouvele = false;
};
Validation ValideEcritureSeule(pg_conn* connexion, std::wstring const& id, int session);

// What the connector keeps of a link across its renewals: how many times
// it was renewed (every reset counts, whether the new link came up or
// not), and the settings of the session set again on every new session
// (name, value).
struct SuiviLien {
  unsigned long long renouvellements = 0;
  std::map<std::string, std::string> reglages;
};
// Ties the record to the libpq handle for as long as it lives (libpq's
// instance data): RenouvelleLien keeps it.
void SuitLien(pg_conn* connexion, SuiviLien* suivi);

// The bound of the idle time of the connector's own transaction around a
// write sent alone, between its statement's answer and its COMMIT, as an
// SQL text expression: the server or database setting
// "zyl.inactivite_ecriture", 5 seconds when unset. A link cut there by the
// network leaves the transaction idle on the server, holding the rows it
// wrote, until the server learns that its client went away (hours with the
// system's keepalives): past the bound the server ends the session and its
// transaction, which stores nothing, so that no lock outlives the cut by
// more. The COMMIT then meets a link the server closed: the connector
// renews it and learns from the server that the transaction was rolled
// back (txid_status), and the write goes again, once, as for any answer
// lost before the COMMIT.
std::string const& SqlInactiviteEcriture();

// Resets a lost link. Once the new link is up, the old link's session is
// ended on the server when it still runs (a server that never learnt that
// its client went away keeps it, with its locks and its transaction, for
// hours): ancienne is its process, as PQbackendPID gave it before the
// statement (libpq forgets it with the link; 0 when unknown). Its role may
// end it, and the server waits for its end (up to 5 s) from version 14 on.
// A failure there is an ATTENTION line, nothing more. Then the settings of
// the link's record (SuitLien) are set on the new session. False when the
// new link is not up.
bool RenouvelleLien(pg_conn* connexion, int ancienne);

// RenouvelleLien with its INFO lines ("Tentative de reconnexion au
// serveur...", "Reconnexion réussie.").
bool RetablitLien(pg_conn* connexion, int ancienne);

// RetablitLien; when the new link is not up, throws except::BDException
// "Impossible de se reconnecter au serveur".
void ReinitialiseLien(pg_conn* connexion, int ancienne);

}  // namespace zyl::bd
