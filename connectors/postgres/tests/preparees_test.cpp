// Statements with parameters through the connector, against the test
// server: each text prepared once per session (pg_prepared_statements),
// values stored byte for byte and never read as SQL, NULL, the refusal of
// the NUL character, the exceptions of ExecSQL, and the session's prepared
// statements forgotten when the link is reset or they are discarded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zyl/bd/Lot.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"

namespace zyl::test {
namespace {

using bd::Parametre;
using bd::Parametres;

std::wstring const insertionTexte = L"INSERT INTO textes_p (texte) VALUES ($1)";
std::wstring const lectureTexte =
    L"SELECT texte, texte IS NULL AS nul, octet_length(texte) AS octets FROM textes_p WHERE id = $1";

class Preparees : public AvecBase<Preparees> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    base().connecte().execute(
        "CREATE TABLE textes_p (id serial PRIMARY KEY, texte text);"
        "CREATE SEQUENCE cle_codes_p;"
        "CREATE TABLE codes_p (id integer PRIMARY KEY DEFAULT nextval('cle_codes_p'), code text UNIQUE);"
        "CREATE TABLE valeurs_p (entier bigint, booleen boolean, flottant float8, decimal numeric(10,2));");
  }

  void SetUp() override {
    base().connecte().execute("TRUNCATE textes_p, codes_p, valeurs_p");
    sgbd_->Connecte(L"preparees_test");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  // How many statements of this text the connection's session holds.
  static long long preparees(bd::Sgbd const& sgbd, std::wstring const& sql) {
    return sgbd.OpenPrepare(L"SELECT count(*) FROM pg_prepared_statements WHERE statement = $1", {sql})
        ->ValeurColonne(0)
        .Entier();
  }
  static std::string valeur(std::string const& sql) { return base().connecte().valeur(sql).value_or("NULL"); }
  // Where the key sequence stands: it moves once per insert sent, whatever
  // becomes of the insert.
  static long long sequence() { return std::stoll(valeur("SELECT last_value FROM cle_codes_p")); }
  std::string pid() const { return toUtf8(premiere(*sgbd_, L"SELECT pg_backend_pid()")); }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

TEST_F(Preparees, EachTextIsPreparedOncePerConnection) {
  for (int i = 0; i < 3; ++i) sgbd_->ExecPrepare(insertionTexte, {L"ligne " + std::to_wstring(i)});
  EXPECT_EQ(preparees(*sgbd_, insertionTexte), 1);
  // The query that counts is one statement more, the insert still one.
  EXPECT_EQ(premiere(*sgbd_, L"SELECT count(*) FROM pg_prepared_statements"), L"2");
  EXPECT_EQ(valeur("SELECT string_agg(texte, ',' ORDER BY id) FROM textes_p"), "ligne 0,ligne 1,ligne 2");

  // Another connection has its own.
  boost::shared_ptr<bd::Sgbd> const autre = creePostgres(base(), L"autre");
  autre->Connecte(L"preparees_test");
  EXPECT_EQ(preparees(*autre, insertionTexte), 0);
  autre->ExecPrepare(insertionTexte, {L"ailleurs"});
  EXPECT_EQ(preparees(*autre, insertionTexte), 1);
  autre->Deconnecte();

  // A query's rows, as OpenSQL gives them.
  boost::shared_ptr<bd::Vue> const vue =
      sgbd_->OpenPrepare(L"SELECT texte FROM textes_p WHERE texte LIKE $1 ORDER BY id", {L"ligne %"});
  ASSERT_EQ(vue->NombreLignes(), 3);
  vue->DeplaceSur(2);
  EXPECT_EQ(vue->ValeurColonne(L"texte").Chaine(), L"ligne 2");
}

// Texts that an escaping fault, a quoting fault or a lost byte would
// change, end a literal with, or run as SQL.
TEST_F(Preparees, ValuesAreStoredByteForByteAndNeverReadAsSql) {
  std::vector<std::wstring> const textes = {
      L"l'apostrophe",
      L"''",
      L"\\",
      L"fin\\",
      L"\\'",
      L"'); DROP TABLE textes_p; --",
      L"$$ corps $$",
      L"$1",
      L"ligne 1\nligne 2\r\nligne 3\r",
      L"\ttabulation",
      L"été ✓ Œuvre ß 😀",
      L"E'\\x41'",
      L"",
      L"  blancs  ",
  };
  for (std::wstring const& texte : textes) {
    SCOPED_TRACE(toUtf8(texte));
    boost::shared_ptr<bd::Vue> const cle =
        sgbd_->OpenPrepare(L"INSERT INTO textes_p (texte) VALUES ($1) RETURNING id", {texte});
    ASSERT_EQ(cle->NombreLignes(), 1);
    long long const id = cle->ValeurColonne(0).Entier();
    boost::shared_ptr<bd::Vue> const lu = sgbd_->OpenPrepare(lectureTexte, {id});
    ASSERT_EQ(lu->NombreLignes(), 1);
    EXPECT_EQ(lu->ValeurColonne(L"texte").Chaine(), texte);
    EXPECT_FALSE(lu->ValeurColonne(L"nul").Booleen());
    EXPECT_EQ(lu->ValeurColonne(L"octets").Entier(), static_cast<long long>(toUtf8(texte).size()));
    // The server compares the value it receives with the stored one.
    EXPECT_EQ(sgbd_->OpenPrepare(L"SELECT count(*) FROM textes_p WHERE id = $1 AND texte = $2", {id, texte})
                  ->ValeurColonne(0)
                  .Entier(),
              1);
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM textes_p"), std::to_string(textes.size()));
  // The same texts as the elements of one text[] value.
  boost::shared_ptr<bd::Vue> const tableau = sgbd_->OpenPrepare(
      L"SELECT t FROM unnest($1::text[]) WITH ORDINALITY AS u(t, n) ORDER BY n", {bd::TableauTexte(textes)});
  std::vector<std::wstring> lus;
  for (tableau->Premier(); !tableau->EstFini(); tableau->Suivant()) lus.push_back(tableau->ValeurColonne(0).Chaine());
  EXPECT_EQ(lus, textes);
}

TEST_F(Preparees, NullIsNotTheEmptyText) {
  struct Cas {
    char const* nom;
    Parametre valeur;
    bool nul;
  };
  std::vector<Cas> const cas = {
      {"default", Parametre(), true},
      {"nullopt", std::nullopt, true},
      {"absent optional", std::optional<std::wstring>(), true},
      {"present optional", std::optional<std::wstring>(L"x"), false},
      {"empty text", L"", false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    long long const id = sgbd_->OpenPrepare(L"INSERT INTO textes_p (texte) VALUES ($1) RETURNING id", {c.valeur})
                             ->ValeurColonne(0)
                             .Entier();
    EXPECT_EQ(sgbd_->OpenPrepare(lectureTexte, {id})->ValeurColonne(L"nul").Booleen(), c.nul);
  }
}

TEST_F(Preparees, NumbersAndBooleansInTheirMachineForm) {
  sgbd_->ExecPrepare(L"INSERT INTO valeurs_p VALUES ($1, $2, $3, $4)", {-9007199254740993LL, true, 0.1, 0.29});
  sgbd_->ExecPrepare(L"INSERT INTO valeurs_p VALUES ($1, $2, $3, $4)", {42u, false, -1e20, 1234.5});
  EXPECT_EQ(
      valeur("SELECT string_agg(entier || ' ' || booleen || ' ' || flottant || ' ' || decimal, ',' ORDER BY entier)"
             " FROM valeurs_p"),
      "-9007199254740993 true 0.1 0.29,42 false -1e+20 1234.50");
}

TEST_F(Preparees, WhatTheServerCannotBeGivenIsRefusedBeforeAnythingIsSent) {
  sgbd_->ExecPrepare(L"INSERT INTO codes_p (code) VALUES ($1)", {L"avant"});
  long long const avant = sequence();
  JournalDeTest journal;
  Echec const e = echec([&] {
    sgbd_->ExecPrepare(L"INSERT INTO codes_p (code, id) VALUES ($1, $2)", {L"a", std::wstring(L"b\0c", 3)});
  });
  EXPECT_EQ(e.base, L"essai");
  EXPECT_EQ(e.message, L"Le paramètre $2 contient le caractère nul, qu'aucun texte de la base ne peut contenir.");
  // The log line names the statement.
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur de base de données : " + e.message +
                               L" (INSERT INTO codes_p (code, id) VALUES ($1, $2))"));
  EXPECT_EQ(sequence(), avant);
  EXPECT_EQ(echec([&] { sgbd_->ExecPrepare(std::wstring(L"SELECT 1") + L'\0' + L"; DROP TABLE codes_p", {}); }).message,
            L"L'instruction contient le caractère nul.");
  EXPECT_EQ(valeur("SELECT count(*) FROM pg_tables WHERE tablename = 'codes_p'"), "1");
  // A copy would hold the link in an exchange of its own.
  EXPECT_EQ(echec([&] { sgbd_->ExecPrepare(L"  copy codes_p (code) FROM STDIN", {}); }).message,
            L"Une instruction COPY ne s'envoie pas avec des paramètres.");
  EXPECT_EQ(premiere(*sgbd_, L"SELECT 'libre'"), L"libre");
}

// A caller sees the same exception whichever way it sends a statement: the
// same base and message, so an import rejects a row with the same reason.
TEST_F(Preparees, FailuresCarryTheTextsOfExecSqlAndNameTheStatement) {
  sgbd_->ExecSQL(L"INSERT INTO codes_p (code) VALUES ('a')");
  long long const avant = sequence();
  struct Cas {
    std::wstring sql;      // through ExecSQL
    std::wstring prepare;  // the same with parameters
    Parametres valeurs;
    bool lignes;  // through OpenSQL and OpenPrepare
  };
  std::vector<Cas> const cas = {
      {L"INSERT INTO codes_p (code) VALUES ('a')", L"INSERT INTO codes_p (code) VALUES ($1)", {L"a"}, false},
      // The server quotes the statement at the fault: the same text.
      {L"SELECT * FROM table_absente", L"SELECT * FROM table_absente", {}, true},
      {L"SELECT 1/0", L"SELECT 1/$1::integer", {0}, true},
      {L"UPDATE codes_p SET code = code WHERE code = 'a'",
       L"UPDATE codes_p SET code = code WHERE code = $1",
       {L"a"},
       true},
      {L"", L"", {}, false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.prepare));
    Echec const attendu = echec([&] { c.lignes ? static_cast<void>(sgbd_->OpenSQL(c.sql)) : sgbd_->ExecSQL(c.sql); });
    JournalDeTest journal;
    Echec const e = echec([&] {
      c.lignes ? static_cast<void>(sgbd_->OpenPrepare(c.prepare, c.valeurs)) : sgbd_->ExecPrepare(c.prepare, c.valeurs);
    });
    EXPECT_EQ(e.base, attendu.base);
    EXPECT_EQ(e.message, attendu.message);
    if (!c.prepare.empty()) {
      EXPECT_TRUE(journal.contient(L"ERREUR Erreur de base de données : " + e.message + L" (" + c.prepare + L")"))
          << journal.brut();
    }
  }
  // Sent once each: one failed insert each way moved the sequence.
  EXPECT_EQ(sequence(), avant + 2);
  // A statement that failed its preparation is not kept; one that ran is.
  EXPECT_EQ(preparees(*sgbd_, L"SELECT * FROM table_absente"), 0);
  EXPECT_EQ(preparees(*sgbd_, L"INSERT INTO codes_p (code) VALUES ($1)"), 1);
  sgbd_->ExecPrepare(L"INSERT INTO codes_p (code) VALUES ($1)", {L"b"});
  EXPECT_EQ(valeur("SELECT string_agg(code, ',' ORDER BY id) FROM codes_p"), "a,b");
}

TEST_F(Preparees, AResetLinkPreparesAgainAndSendsOnceMoreOutsideATransaction) {
  sgbd_->ExecPrepare(insertionTexte, {L"avant"});
  std::string const ancien = pid();
  tueServeur(ancien);
  JournalDeTest journal;
  sgbd_->ExecPrepare(insertionTexte, {L"après"});
  EXPECT_TRUE(journal.contient(L"INFO Reconnexion réussie."));
  EXPECT_NE(pid(), ancien);
  EXPECT_EQ(preparees(*sgbd_, insertionTexte), 1);
  EXPECT_EQ(valeur("SELECT string_agg(texte, ',' ORDER BY id) FROM textes_p"), "avant,après");
}

TEST_F(Preparees, ALinkLostInsideATransactionSendsNothingAgain) {
  std::wstring const insertion = L"INSERT INTO codes_p (code) VALUES ($1)";
  long long const avant = sequence();
  sgbd_->BeginTransaction();
  sgbd_->ExecPrepare(insertion, {L"un"});
  tueServeur(pid());
  Echec const e = echec([&] { sgbd_->ExecPrepare(insertion, {L"deux"}); });
  EXPECT_EQ(e.base, L"PostgreSQL");
  EXPECT_EQ(e.message, L"La connexion au serveur a été perdue : la transaction en cours est annulée.");
  EXPECT_EQ(echec([&] { sgbd_->ExecPrepare(insertion, {L"trois"}); }).message, e.message);
  sgbd_->Rollback();
  // The sequence moved once for "un" and at most once for "deux".
  EXPECT_LE(sequence(), avant + 2);
  EXPECT_EQ(valeur("SELECT count(*) FROM codes_p"), "0");
  sgbd_->ExecPrepare(insertion, {L"quatre"});
  EXPECT_EQ(valeur("SELECT string_agg(code, ',') FROM codes_p"), "quatre");
  EXPECT_EQ(preparees(*sgbd_, insertion), 1);
}

TEST_F(Preparees, DiscardedStatementsArePreparedAgain) {
  // DISCARD ALL is seen by its tag; a DEALLOCATE hidden in a longer text
  // only by the server's answer, and the statement, which never ran, is
  // prepared again and sent.
  for (std::wstring const efface : {L"DISCARD ALL", L"DEALLOCATE ALL; SELECT 1"}) {
    SCOPED_TRACE(toUtf8(efface));
    sgbd_->ExecPrepare(insertionTexte, {L"avant"});
    sgbd_->ExecSQL(efface);
    EXPECT_EQ(preparees(*sgbd_, insertionTexte), 0);
    sgbd_->ExecPrepare(insertionTexte, {L"après"});
    EXPECT_EQ(preparees(*sgbd_, insertionTexte), 1);
  }
  EXPECT_EQ(valeur("SELECT string_agg(texte, ',' ORDER BY id) FROM textes_p"), "avant,après,avant,après");
}

// Inside an isolated piece of a transaction, the piece's savepoint travels
// with the first statement sent, with values or in a batch as with plain
// text: undoing the piece undoes what they wrote, and the transaction
// keeps what came before. The transaction's end is told to whoever asked.
TEST_F(Preparees, AnIsolatedPieceUndoesItsStatementsWithValues) {
  std::vector<bool> fins;
  sgbd_->BeginTransaction();
  sgbd_->ALaFinDeTransaction([&](bool validee) { fins.push_back(validee); });
  sgbd_->ExecPrepare(insertionTexte, {L"avant"});
  for (bool enLot : {false, true}) {
    sgbd_->DebutIsolement();
    if (enLot) {
      bd::Lot lot;
      lot.ajoute(insertionTexte, {L"lot"});
      sgbd_->ExecLot(lot);
      ASSERT_EQ(lot.premierEchec(), lot.taille());
    } else {
      sgbd_->ExecPrepare(insertionTexte, {L"seule"});
    }
    sgbd_->AnnuleIsolement();
    sgbd_->FinIsolement();
  }
  sgbd_->DebutIsolement();
  sgbd_->ExecPrepare(insertionTexte, {L"gardee"});
  sgbd_->FinIsolement();
  sgbd_->ExecPrepare(insertionTexte, {L"apres"});
  EXPECT_TRUE(fins.empty());
  sgbd_->Commit();
  EXPECT_EQ(fins, std::vector<bool>{true});
  EXPECT_EQ(valeur("SELECT string_agg(texte, ',' ORDER BY id) FROM textes_p"), "avant,gardee,apres");

  sgbd_->BeginTransaction();
  sgbd_->ALaFinDeTransaction([&](bool validee) { fins.push_back(validee); });
  sgbd_->Rollback();
  EXPECT_EQ(fins, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace zyl::test
