// One connection to one database. A connector plug-in supplies the concrete
// class (the pure operations); the base keeps the connection parameters and
// does the transaction bracket, the script runner, the key counters of
// table "cles" and the setting read from table "params".
//
// SQL travels as wide text; the connector converts it for its server.
// Failures are except::BDException (base: the connection's name).
//
// Transactions: one at a time per connection, never nested. BeginTransaction
// refuses a second one; every bracket of work is begin, work, Commit, and on
// any exception Rollback then raise again.
//
// A connection is a subject: the connector tells its observers of
// connection events (the registry subscribes the logger).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/bd/Parametre.h"
#include "zyl/observateur.h"

namespace zyl::bd {

class Lot;
class Vue;

class Sgbd : public sujet {
 public:
  // Seconds, when the settings give no connection time-out.
  static constexpr int DelaiConnexionParDefaut = 10;

  virtual ~Sgbd();

  // Key counters (table "cles"). Table names must be identifiers (a letter
  // or '_', then letters, digits or '_', optionally one dotted part);
  // another name throws except::BDException and sends nothing.
  // A new key for the table: the current counter, which is then
  // incremented (two statements, no transaction).
  virtual int getCle(std::wstring const& table);
  // The table's counter; 0 when "cles" has no row for it.
  virtual int readCle(std::wstring const& table);

  // Opens the connection from the stored parameters; the programs pass
  // their name, a blank and their file version.
  virtual void Connecte(std::wstring const& application) = 0;
  // Opens it with a complete connection text in the connector's syntax.
  virtual void ConnecteChaine(std::wstring const& chaine) = 0;
  virtual void Deconnecte() = 0;
  // Runs one statement that gives no rows.
  virtual void ExecSQL(std::wstring const& sql) const = 0;
  // Runs a query and gives its rows.
  virtual boost::shared_ptr<Vue> OpenSQL(std::wstring const& sql) const = 0;
  virtual bool EstConnecte() = 0;
  // The connector's type name, as its plug-in's TypeBase().
  virtual std::wstring TypeBase() = 0;
  // A hook for connector-specific commands; nothing here.
  virtual void CommandeSpecifique(std::wstring const& commande);
  // The maximum number of characters of a column.
  virtual int largeurMax(std::wstring const& table, std::wstring const& colonne) = 0;
  virtual std::vector<std::wstring> NomsTables() = 0;
  // Empty when the database has no such table.
  virtual std::vector<std::wstring> NomsColonnes(std::wstring const& table) = 0;
  // SQL expressions: a new key for the table, the key last produced for it
  // in this connection.
  virtual std::wstring SQLCleSuivante(std::wstring const& table) = 0;
  virtual std::wstring SQLCleCourante(std::wstring const& table) = 0;
  virtual std::wstring LitteralBooleen(bool valeur) = 0;
  // The text escaped to stand between single quotes; the quotes are not
  // added.
  virtual std::wstring EchappeChaine(std::wstring const& texte) = 0;
  // Adds one to the table's key counter.
  virtual void IncrementeCle(std::wstring const& table);
  // The server side of the transaction bracket, called only by
  // BeginTransaction, Commit and Rollback. A failing ExecCommit leaves the
  // transaction open for the caller's Rollback, unless the server ended it
  // (it rolled back instead): the connector then lowers enTransaction
  // before it throws. ExecRollback throws only when the transaction may
  // still be open on the server.
  virtual void ExecBeginTransaction() const = 0;
  virtual void ExecCommit() const = 0;
  virtual void ExecRollback() const = 0;
  // The schema version, 0 until the connector reads it.
  virtual int VersionMajeure() const { return versionMajeure; }
  virtual int VersionMineure() const { return versionMineure; }
  virtual int VersionRelease() const { return versionRelease; }

  // Statements with parameters (slots after the ones above, whose order
  // stays). The text names its values $1, $2... and the values travel apart
  // from it (see Parametre): they are never escaped into SQL. The connector
  // prepares each text once per session of the connection (again after the
  // link is reset, the connection opened anew, or the session's prepared
  // statements discarded) and then only runs it with the values: they are
  // meant for the fixed texts a program sends again and again, each
  // distinct text staying prepared for the session. They fail as ExecSQL
  // and OpenSQL do, with the same exceptions and texts; the exception's log
  // line names the statement. A connector that cannot run them throws
  // except::BDException and sends nothing (the base's behaviour).
  virtual void ExecPrepare(std::wstring const& sql, Parametres const& valeurs) const;
  virtual boost::shared_ptr<Vue> OpenPrepare(std::wstring const& sql, Parametres const& valeurs) const;
  // Sends the batch's statements without waiting for each answer, each
  // getting its outcome in order (see Lot). Throws only for what is not a
  // statement's own failure: a lost link, a connection that cannot run
  // batches, a handler's exception.
  virtual void ExecLot(Lot& lot) const;
  // How many times the connector put up a new session of the server for
  // the link it lost (0 for one that never renews a link). What a session
  // holds goes with it (an advisory lock, a setting): work that relies on
  // what its session holds compares the count around its requests.
  virtual unsigned long long Renouvellements() const { return 0; }
  // A setting of the session (a server parameter set for the session, not
  // for a transaction) that the program set to valeur and relies on: the
  // connector sets it to that value again on every session it renews the
  // link with, until the setting is given another value here; a new
  // connection (Connecte) forgets them. Sends nothing now. Nothing for a
  // connector that never renews a link.
  virtual void RetientReglage(std::wstring const& nom, std::wstring const& valeur) const;

  // Parameters. ChangeParams keeps the port's low 16 bits.
  void ChangeParams(std::wstring const& serveur, int port, std::wstring const& fichier, std::wstring const& login,
                    std::wstring const& password);
  void Change(std::wstring const& serveur, std::wstring const& fichier, std::int16_t port);
  std::wstring const& getNom() const { return nom; }
  std::wstring const& getFichier() const { return fichier; }
  std::wstring const& getServeur() const { return serveur; }
  std::wstring const& getLogin() const { return login; }
  std::wstring const& getPassword() const { return password; }
  std::uint16_t getPort() const { return port; }
  // The longest wait for the server while connecting, in seconds (whole,
  // at least 1): a server that takes the connection and never answers
  // ends in the usual connection failure.
  int getDelaiConnexion() const { return delaiConnexion; }
  void ChangeDelaiConnexion(int secondes);
  // The stored service addresses, or when empty the default address of the
  // service for this database (see Sgbd.cpp).
  std::wstring getCartographieBaseurl() const;
  std::wstring getSuiviBaseurl() const;

  // The transaction bracket. BeginTransaction throws "Une transaction est
  // déjà en cours" when one is open, Commit "Aucune transaction n'est en
  // cours" when none is; Rollback without a transaction does nothing, and
  // the flag is down after it whatever happens.
  void BeginTransaction() const;
  void Commit() const;
  void Rollback() const;
  bool EnTransaction() const { return enTransaction; }
  // Bounds how long each transaction the bracket begins from now on may
  // sit idle, holding its locks, with the server waiting for this program
  // (a workstation frozen, or cut off while the server keeps its session):
  // past the bound the server ends the session, which rolls the
  // transaction back and releases its locks for the others. The bound is
  // the server, database or role setting `reglage` (`parDefaut` when unset
  // or empty; a number alone counts milliseconds, 0 is none), set for the
  // transaction only (the server's idle_in_transaction_session_timeout)
  // with its first statement, at no round trip of its own. A transaction
  // of the connector's own (a write sent alone) is not bounded so. An empty
  // `reglage` bounds nothing again.
  void BorneInactivite(std::wstring const& reglage, std::wstring const& parDefaut);
  // Calls fin once, when the open transaction ends: with true when it was
  // committed, false when it was rolled back or lost (a transaction that
  // ended without either is counted lost when the next one begins). For
  // what a program keeps in memory about the rows it wrote: it forgets
  // what a rolled-back transaction made. Without a transaction fin is not
  // kept.
  void ALaFinDeTransaction(std::function<void(bool validee)> fin) const;

  // One piece of work isolated inside the open transaction (a row of an
  // imported file): its failure undoes that piece only, and the transaction
  // goes on. The savepoint travels with the next statement sent, its
  // release with the one after the piece, so isolating costs no round trip
  // of its own; only a failure sends one (the return to the savepoint).
  // DebutIsolement throws except::BDException without a transaction or
  // inside another piece.
  void DebutIsolement() const;
  // The piece went through.
  void FinIsolement() const;
  // The piece failed: what it did is undone (nothing to send when none of
  // its statements was sent). The piece stays open and may run again;
  // FinIsolement ends it. A failure here (the link lost, the transaction
  // gone) is the transaction's: the caller ends it.
  void AnnuleIsolement() const;
  bool EnIsolement() const { return isolement != Isolement::Aucun; }

  // One statement in its own transaction; on failure rollback, then the
  // same exception.
  void ExecSQLTrans(std::wstring const& sql) const;
  // A script of statements separated by ";" in one transaction. Only the
  // semicolons outside quoted literals, quoted identifiers, dollar-quoted
  // bodies and comments separate; pieces made only of white space and
  // comments are skipped. On failure rollback, then "L'exécution du script
  // a échoué" with the script (secrets masked) as debug text.
  void ExecScript(std::wstring const& script);

  // Setting "autoriseimportcsv" of table "params"; false without the row.
  bool autoriseImportCSV() const;

 protected:
  // The text a connector sends for sql: the bound of BorneInactivite for a
  // transaction's first statement and the steps of the isolation that wait
  // for a statement, then sql. Every ExecSQL and OpenSQL of a connector
  // sends what this returns.
  std::wstring AvecIsolement(std::wstring const& sql) const;

  // Only connectors build connections, then store login and password with
  // ChangeParams.
  Sgbd(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur, std::int16_t port,
       std::wstring const& cartographieBaseurl, std::wstring const& suiviBaseurl);
  Sgbd(Sgbd const&) = delete;
  Sgbd& operator=(Sgbd const&) = delete;

  std::wstring nom;
  std::wstring fichier;
  std::wstring serveur;
  std::uint16_t port;
  mutable bool enTransaction = false;
  std::wstring login;
  std::wstring password;
  std::wstring cartographieBaseurl;
  std::wstring suiviBaseurl;
  int delaiConnexion = DelaiConnexionParDefaut;
  int versionMajeure = 0;
  int versionMineure = 0;
  int versionRelease = 0;

 private:
  // No piece, a piece whose savepoint waits for its first statement, a
  // piece whose savepoint is on the server.
  enum class Isolement { Aucun, EnAttente, Pose };
  void oublieIsolement() const;
  void finDeTransaction(bool validee) const;
  mutable std::vector<std::function<void(bool)>> finsDeTransaction;
  mutable Isolement isolement = Isolement::Aucun;
  // A release waiting for the next statement.
  mutable bool liberationEnAttente = false;
  // The statement of BorneInactivite, empty for none; waiting for the
  // transaction's first statement.
  std::wstring borneInactivite;
  mutable bool borneEnAttente = false;
};

// Runs travail inside base's open transaction, or else inside one of its
// own, committed when travail returns and rolled back when it throws (the
// exception then passes on). For work of several statements that stands
// or falls whole, or that acts on the rows a write returned (stamped
// labels, deleted notes): the connector sends no statement of a
// transaction again after a lost link, so a lost answer reaches the
// caller as the link's error with nothing of the work kept. The answer of
// the COMMIT itself, lost, is asked of the server on the new link where
// the connector can (the PostgreSQL one does): the commit the server made
// succeeds. (The PostgreSQL connector settles a write sent alone the same
// way, in a transaction of its own.)
void DansTransaction(Sgbd const& base, std::function<void()> const& travail);

// A write run by DansTransaction: ExecSQL, or OpenSQL for one that returns
// its rows (INSERT ... RETURNING). A lost answer is then the link's error
// with nothing stored (or, the COMMIT's, asked of the server), whatever
// the connector does with a text sent alone.
void ExecSQLDansTransaction(Sgbd const& base, std::wstring const& sql);
boost::shared_ptr<Vue> OpenSQLDansTransaction(Sgbd const& base, std::wstring const& sql);

// The statements of a script, cut at the semicolons that stand outside
// quoted literals ('...', E'...'), quoted identifiers ("..."), dollar-quoted
// bodies ($tag$...$tag$) and comments (-- to the line end, /* ... */);
// pieces made only of white space and comments are left out.
std::vector<std::wstring> DecoupeScript(std::wstring const& script);

// The script as DecoupeScript reads it, the same length: its comments as
// blanks, and every character of its quoted literals, quoted identifiers
// and dollar-quoted bodies (their quotes included) as '_'. What is left
// are the statements' keywords, names and separating semicolons.
std::wstring CodeDuScript(std::wstring const& script);

// The text with every quoted literal of exactly 32 hexadecimal digits (a
// password digest) replaced by '********': the form of any SQL text that is
// logged or shown.
std::wstring MasqueSecrets(std::wstring const& sql);

// A text of the database server (an error, its detail, a notice) as it may
// be logged or shown: the quoted digests of MasqueSecrets, the values of
// "(columns)=(values)" details (a unique or foreign key that failed) and
// every run of 32 or more hexadecimal characters become ********. The kind
// of error and the names of tables, columns and constraints stay readable.
std::wstring MasqueTexteServeur(std::wstring const& texte);

// The searched text of a LIKE or ILIKE filter, ready to stand inside the
// pattern's quotes: its backslashes doubled first, so that each matches
// itself (the backslash is LIKE's escape character), then the text escaped
// by the connection. "%" and "_" keep their wildcard meaning. Every LIKE
// filter of the suite builds its searched text here.
std::wstring MotifLike(Sgbd& base, std::wstring const& texte);

// Whether a name may stand as a table name in a generated statement: an
// identifier, optionally dotted once (schema.table).
bool EstIdentifiant(std::wstring const& nom);

}  // namespace zyl::bd
