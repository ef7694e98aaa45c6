// The PostgreSQL connection of the connector plug-in "vessor" (type name
// "Postgres"), over libpq.
//
// Connecte opens the link from the stored parameters, passed to libpq as
// keyword/value pairs (nothing is quoted, so any password works); the
// session always runs in UTF-8, with the day-first ISO date style,
// standard conforming strings and the program's local time zone
// (NomZoneLocale), settings that a reset of the link keeps and that a
// connection text cannot turn off.
// After connecting it reads the schema version and explores the tables
// and columns once; largeurMax, NomsTables and NomsColonnes answer from
// that exploration.
//
// Every statement is run by a PostgresRequete. Statements with parameters
// are prepared once per session of the link and kept by their text
// (InstructionsPreparees); batches go through libpq's pipeline
// (PipelinePostgres).
//
// A lost link never stores a write twice, whoever the caller is: the
// connector owns the rule (PostgresRequete.h has it whole). Inside a
// transaction nothing is sent again. Alone, outside one, a statement is
// sent again on the renewed link only when a second run cannot change the
// base twice: a read, which runs in a read-only transaction (the server
// refusing any write there), or a write whose first attempt the old
// session's end rolled back, since every write sent alone runs in a
// transaction of the connector's own whose COMMIT it settles by the
// transaction's id (txid_status); that transaction waits for its COMMIT
// idle at most "zyl.inactivite_ecriture" (5 seconds when unset), so that a
// link cut there leaves no lock on the server for longer, the write then
// sent again once (SqlInactiviteEcriture). A write whose fate cannot be learned
// (its COMMIT's answer lost and the server cannot tell, a text carrying
// its own BEGIN or COMMIT, one that cannot run in a transaction block, a
// batch outside a transaction) is never sent again: the caller gets the
// link's error saying that it may have been stored (TexteEcritureIncertaine,
// base "PostgreSQL"). The cost in round trips: none for a read; one for a
// write sent alone (the COMMIT after the text and its id); one more for a
// write the text took for a read (refused first, then run as a write).
// Statements inside the caller's transactions (the imports', the forms'
// saves) cost what they did. Statement texts
// are logged at DEBUG with their duration, password digests masked; the
// password itself is never logged nor sent to observers. Notices of the
// server (RAISE, warnings) go to the log, masked like error texts: a WARNING
// at ATTENTION, a NOTICE or INFO at INFO, anything else at DEBUG. Observers
// receive "Connecté.", "Exploration de la base de données..." and
// "Déconnexion de <base> sur <serveur>" as log::MsgLog at level Info.
//
// When the link is lost inside a transaction, the transaction is gone with
// it: every later statement is refused until the caller's Rollback (or a
// new BeginTransaction) ends it, so that nothing runs outside the
// transaction the caller believes open. That Rollback sends nothing, writes
// one ATTENTION line and does not throw, so that the caller's own failure
// is the one that travels on.
//
// A COMMIT that the server turns into a ROLLBACK (a statement of the
// transaction failed) throws except::BDException "La transaction a été
// annulée par le serveur." and ends the transaction: nothing was stored.
// Before the COMMIT the connector asks the transaction's id (one round
// trip); when the COMMIT's answer is lost with the link, the new session
// asks the server what became of it: committed (or nothing written), the
// commit succeeds, with one ATTENTION line saying that its answer was lost
// and the server confirmed it; rolled back, the lost transaction's error;
// unknown (or the link not renewed), TexteEcritureIncertaine.
//
// Every reset of the link ends the old link's session on the server
// (RenouvelleLien): its locks and its transaction go at once, not when the
// server notices the link is gone. Resets are counted (Renouvellements),
// and the settings of the session the program keeps (RetientReglage) are
// set on the new session.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/bd/InstructionsPreparees.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/PipelinePostgres.h"
#include "zyl/bd/PostgresRequete.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/textes.h"

struct pg_conn;

namespace zyl::bd {

class SgbdPostgres : public Sgbd {
 public:
  // Unconnected; the port keeps its 16 bits.
  SgbdPostgres(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur,
               std::uint16_t port, std::wstring const& login, std::wstring const& password,
               std::wstring const& cartographieBaseurl, std::wstring const& suiviBaseurl);
  // Closes a link still open, silently (owners call Deconnecte first).
  ~SgbdPostgres() override;

  // The sequence "cle_<table>": its next value, its current value in this
  // session (a server error before the first nextval). 0 without a row.
  // The table must be an identifier (EstIdentifiant), else BDException.
  int getCle(std::wstring const& table) override;
  int readCle(std::wstring const& table) override;

  // A connection refused (server, database, login or password) throws
  // except::BDException with libpq's message; the failed handle is kept
  // until Deconnecte or the next attempt. An earlier link is closed first.
  void Connecte(std::wstring const& application) override;
  // The same with a libpq connection text (keyword/value pairs or a URI,
  // read once: its dbname is a name). The session settings above are
  // applied after the text's own options, so they always hold. A text
  // libpq cannot read throws except::BDException "La chaîne de connexion
  // est mal formée." (libpq's message would quote the text).
  void ConnecteChaine(std::wstring const& chaine) override;
  void Deconnecte() override;
  void ExecSQL(std::wstring const& sql) const override;
  // The view stands on the first row and stays readable after the link is
  // reset or closed.
  boost::shared_ptr<Vue> OpenSQL(std::wstring const& sql) const override;
  bool EstConnecte() override;
  std::wstring TypeBase() override;

  // The width of a character column: table + "." + column looked up
  // without regard to case (a table outside schema "public" as
  // "schema.table"); 0 for a varchar without limit; 32, after a DEBUG line,
  // for a column the exploration does not hold.
  int largeurMax(std::wstring const& table, std::wstring const& colonne) override;
  // The base tables of schemas "public" and "facture", each name once.
  std::vector<std::wstring> NomsTables() override;
  std::vector<std::wstring> NomsColonnes(std::wstring const& table) override;
  std::wstring SQLCleSuivante(std::wstring const& table) override;
  std::wstring SQLCleCourante(std::wstring const& table) override;
  // 't' and 'f', quotes included.
  std::wstring LitteralBooleen(bool valeur) override;
  // Single quotes doubled, nothing else changed (the session has standard
  // conforming strings); no surrounding quotes. A text holding a NUL, which
  // the server cannot store, throws except::BDException ("Texte refusé :
  // il contient un caractère nul (U+0000), que la base ne peut pas
  // enregistrer.").
  std::wstring EchappeChaine(std::wstring const& texte) override;
  void ExecBeginTransaction() const override;
  void ExecCommit() const override;
  void ExecRollback() const override;
  // Prepared on first use in each session, then run with the values, in
  // one round trip. A lost link follows the rule of ExecSQL: outside a
  // transaction a read, or a write whose transaction never got its COMMIT,
  // is sent once more on the new link (prepared there again).
  void ExecPrepare(std::wstring const& sql, Parametres const& valeurs) const override;
  boost::shared_ptr<Vue> OpenPrepare(std::wstring const& sql, Parametres const& valeurs) const override;
  // Through libpq's pipeline mode (see PipelinePostgres). A statement or
  // value holding the NUL character, more than 65535 values, or a COPY
  // (which libpq cannot run in a batch) refuses the whole batch before
  // anything is sent (except::BDException, base the connection's name).
  // A lost link is reset, and ExecLot throws (base "PostgreSQL"): inside a
  // transaction "La connexion au serveur a été perdue : la transaction en
  // cours est annulée." as for any statement, outside one "La connexion au
  // serveur a été perdue : les instructions restées sans réponse ont
  // peut-être été enregistrées. Elles ne sont pas envoyées à nouveau.";
  // nothing is sent again, unless the link was found down before anything
  // left. Outside a transaction each statement commits alone: a batch of
  // writes belongs inside the caller's transaction.
  void ExecLot(Lot& lot) const override;
  // Every reset of the link counts (RenouvelleLien), whether the new link
  // came up or not; the settings kept are set on each new session before
  // anything else is sent there.
  unsigned long long Renouvellements() const override;
  void RetientReglage(std::wstring const& nom, std::wstring const& valeur) const override;

 private:
  // Opens the link with keyword/value pairs, their "options" holding the
  // session settings, in UTF-8; then the connection steps.
  void ouvre(std::vector<std::pair<std::string, std::string>> const& parametres);
  void ferme() noexcept;
  // Refuses any statement while a transaction lost with its link is not
  // ended.
  void verifieTransaction() const;
  // Runs the query, noting a transaction lost with the link.
  void execute(PostgresRequete& requete, bool lignesAttendues) const;
  // Runs a statement as ExecSQL does; the server's command tag (empty when
  // the link was lost inside a transaction and confirmation, asked on the
  // new link, said the statement's work was done).
  std::wstring commande(std::wstring const& sql, std::function<Devenir()> confirmation = {},
                        PostgresRequete::Nature nature = PostgresRequete::Nature::Lue) const;
  // The open transaction's id, empty when it has written nothing.
  std::wstring idTransaction() const;
  // ExecPrepare and OpenPrepare; the rows when lignesAttendues.
  boost::shared_ptr<Vue> executePrepare(std::wstring const& sql, Parametres const& valeurs,
                                        bool lignesAttendues) const;
  // One statement (with values or not) sent alone, outside a transaction,
  // through the pipeline, framed in the same round trip: a read in a
  // read-only transaction, a write in one of the connector's own whose
  // COMMIT it settles (see the rule above); its outcome. preparer: kept
  // prepared for the session (ExecPrepare, OpenPrepare), or sent with its
  // text (ExecSQL, OpenSQL).
  Lot::Issue envoieSeule(std::wstring const& sql, Parametres const& valeurs, bool lignesAttendues,
                         bool preparer) const;
  // Whether ExecSQL and OpenSQL send the text by envoieSeule: one
  // statement that may read or write, alone, outside a transaction.
  // Scripts of several statements, texts carrying their own transaction
  // control, and copies go by PostgresRequete.
  bool unique(std::wstring const& texte, PostgresRequete::Nature nature) const;
  // Refuses a batch the server could not be given.
  void verifieLot(Lot const& lot) const;
  // Runs the batch through the pipeline, noting the server's process first;
  // unPoint: one synchronisation point at the end (inside a transaction,
  // the caller's or the frame's); transaction: the caller's transaction,
  // lost should the exchange fail half-way.
  PipelinePostgres::Bilan lance(Lot& lot, bool unPoint, bool transaction, PipelinePostgres::Cadre cadre = {},
                                bool preparer = true) const;
  // The writes of a batch sent outside a transaction, for the suite's
  // check (EcrituresSeules.h).
  void noteEcritures(Lot const& lot, bool transaction) const;
  // After a lost link: forgets the session's statements and resets the
  // link, ending the session of the last batch's process; inside a transaction, marks it lost and throws.
  void reprendLien(bool transaction) const;
  // Ends the transaction block a failed statement left open on the server
  // outside the framework's transaction.
  void fermeBlocServeur() const;
  // The schema version (2.6 or 2.7.n) into the base's numbers.
  void LitVersion();
  // Tables, columns and text widths of the explored schemas.
  void ExploreBase();

  pg_conn* connexion = nullptr;
  std::map<std::wstring, int, LessIgnoreCase> largeurs;
  std::map<std::wstring, std::vector<std::wstring>, LessIgnoreCase> colonnes;
  std::vector<std::wstring> tables;
  mutable bool transactionPerdue = false;
  mutable InstructionsPreparees preparees;
  // The server's process when the last batch was sent (libpq forgets it
  // with a lost link).
  mutable int sessionServeur = 0;
  // The link's renewals and the session's settings kept over them.
  mutable SuiviLien suivi;
};

// The factory the plug-in gives the framework.
class ConstruitPostgres : public ConstruitSGBD {
 public:
  Sgbd* Cree(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur, std::uint16_t port,
             std::wstring const& login, std::wstring const& password, std::wstring const& cartographieBaseurl,
             std::wstring const& suiviBaseurl) override;
};

}  // namespace zyl::bd
