// The base behaviour of a connection: transactions, scripts, key counters,
// settings and parameters, seen through a recording connection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/Soutien.h"
#include "zyl/test/VueMemoire.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"
#include "zyl/textes.h"

namespace zyl::test {
namespace {

using Textes = std::vector<std::wstring>;

// Runs f and returns the message of the BDException it throws.
template <class F>
std::wstring messageBD(F&& f) {
  // Only BDException is caught, and any other exception goes on to the test. If nothing is thrown,
  // the failure is recorded and an empty message returned.
  try {
    f();
  } catch (except::BDException const& e) {
    return e.getMessage();
  }
  ADD_FAILURE() << "no BDException";
  return L"";
}

// A view of one column and its rows.
SgbdEnregistreur::Repondeur repondUneColonne(std::wstring const& colonne, std::vector<Variant> valeurs) {
  // The answer ignores the SQL it receives: every query gets the same one-column view over copies
  // of the given values.
  return [colonne, valeurs](std::wstring const&) {
    std::vector<VueMemoire::Ligne> lignes;
    for (auto const& v : valeurs) lignes.push_back({v});
    return boost::shared_ptr<bd::Vue>(new VueMemoire({colonne}, lignes));
  };
}

// Commit with no transaction throws. Rollback with none is silent and sends nothing, so the
// journal holds only BEGIN and COMMIT.
TEST(Transactions, TheFlagIsUpOnlyBetweenBeginAndCommit) {
  SgbdEnregistreur base;
  EXPECT_FALSE(base.EnTransaction());
  base.BeginTransaction();
  EXPECT_TRUE(base.EnTransaction());
  base.Commit();
  EXPECT_FALSE(base.EnTransaction());
  EXPECT_EQ(messageBD([&] { base.Commit(); }), L"Aucune transaction n'est en cours");
  base.Rollback();
  base.Rollback();
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN", L"COMMIT"}));
}

// The refused BEGIN leaves the first transaction open, carries the connection's name in the
// exception, and sends no second BEGIN.
TEST(Transactions, ASecondBeginIsRefusedAndSendsNothing) {
  SgbdEnregistreur base(L"principale");
  base.BeginTransaction();
  try {
    base.BeginTransaction();
    FAIL() << "a nested transaction was accepted";
  } catch (except::BDException const& e) {
    EXPECT_EQ(e.getBase(), L"principale");
    EXPECT_STREQ(e.getMessage(), L"Une transaction est déjà en cours");
  }
  EXPECT_TRUE(base.EnTransaction());
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN"}));
}

// COMMIT is sent and fails, but the flag stays up, so the next Rollback still sends ROLLBACK and
// clears it.
TEST(Transactions, AFailedCommitKeepsTheFlagSoThatRollbackReachesTheServer) {
  SgbdEnregistreur base;
  base.echecAuCommit(true);
  base.BeginTransaction();
  EXPECT_THROW(base.Commit(), except::BDException);
  EXPECT_TRUE(base.EnTransaction());
  base.Rollback();
  EXPECT_FALSE(base.EnTransaction());
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN", L"COMMIT", L"ROLLBACK"}));
}

// validees lists only the statements whose transaction committed.
TEST(ExecSQLTrans, BracketsTheStatement) {
  SgbdEnregistreur base;
  base.ExecSQLTrans(L"DELETE FROM t");
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN", L"DELETE FROM t", L"COMMIT"}));
  EXPECT_EQ(base.validees(), (Textes{L"DELETE FROM t"}));
}

// The statement is set to fail. ExecSQLTrans then sends ROLLBACK and rethrows the query's own
// exception, and no transaction remains open.
TEST(ExecSQLTrans, AFailureRollsBackAndRaisesTheSameException) {
  SgbdEnregistreur base;
  base.echec(L"t");
  EXPECT_EQ(messageBD([&] { base.ExecSQLTrans(L"DELETE FROM t"); }), L"La requête a échoué.");
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN", L"DELETE FROM t", L"ROLLBACK"}));
  EXPECT_FALSE(base.EnTransaction());
}

// Nothing is sent and the caller's transaction is left open.
TEST(ExecSQLTrans, WhileATransactionIsOpenNothingRuns) {
  SgbdEnregistreur base;
  base.BeginTransaction();
  EXPECT_EQ(messageBD([&] { base.ExecSQLTrans(L"DELETE FROM t"); }), L"Une transaction est déjà en cours");
  EXPECT_TRUE(base.EnTransaction());
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN"}));
}

// nom becomes the suffix of the generated test name, so it must be a valid identifier.
struct CasDecoupe {
  const char* nom;
  std::wstring script;
  Textes instructions;
};

class DecoupeScript : public ::testing::TestWithParam<CasDecoupe> {};

TEST_P(DecoupeScript, CutsOnlyAtSemicolonsThatEndAStatement) {
  EXPECT_EQ(bd::DecoupeScript(GetParam().script), GetParam().instructions);
}

// The cases show empty and blank pieces dropped and pieces left untrimmed. Semicolons in literals,
// quoted identifiers, dollar bodies and comments never cut. In E'\';x' the backslash escapes the
// quote, while in a standard string it is a plain character. $$ does not end a $f$ body, $1 is no
// dollar quote, block comments nest, and an unterminated literal stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cas, DecoupeScript,
    ::testing::Values(
        CasDecoupe{"two", L"A;B", {L"A", L"B"}},
        CasDecoupe{"empty_pieces", L"A;;B;", {L"A", L"B"}},
        CasDecoupe{"untrimmed", L" A ;\n B", {L" A ", L"\n B"}},
        CasDecoupe{"line_end_alone", L"A;\n", {L"A"}},
        CasDecoupe{"blanks_only", L" \t\r\n;;", {}},
        CasDecoupe{"quoted_literal", L"INSERT INTO t VALUES('a;b');SELECT 1",
                   {L"INSERT INTO t VALUES('a;b')", L"SELECT 1"}},
        CasDecoupe{"doubled_quote", L"SELECT 'l''a;b';SELECT 2", {L"SELECT 'l''a;b'", L"SELECT 2"}},
        CasDecoupe{"escape_string", L"SELECT E'\\';x';SELECT 3", {L"SELECT E'\\';x'", L"SELECT 3"}},
        CasDecoupe{"backslash_in_standard_string", L"SELECT 'c:\\';SELECT 4", {L"SELECT 'c:\\'", L"SELECT 4"}},
        CasDecoupe{"quoted_identifier", L"SELECT \"a;b\" FROM t;X", {L"SELECT \"a;b\" FROM t", L"X"}},
        CasDecoupe{"dollar_body", L"DO $$BEGIN PERFORM 1; END$$;X", {L"DO $$BEGIN PERFORM 1; END$$", L"X"}},
        CasDecoupe{"tagged_dollar_body", L"DO $f$ $$; $f$;X", {L"DO $f$ $$; $f$", L"X"}},
        CasDecoupe{"positional_parameter", L"SELECT $1;X", {L"SELECT $1", L"X"}},
        CasDecoupe{"line_comment", L"A -- x;y\n;B", {L"A -- x;y\n", L"B"}},
        CasDecoupe{"nested_block_comment", L"A /* x /* ; */ ; */;B", {L"A /* x /* ; */ ; */", L"B"}},
        CasDecoupe{"comment_only_piece", L"A;\n-- fin\n", {L"A"}},
        CasDecoupe{"unterminated_literal", L"SELECT 'a;b", {L"SELECT 'a;b"}}),
    [](auto const& info) { return std::string(info.param.nom); });

// Where a script's keywords can be read: comments blanked, quoted parts
// (their quotes included) as '_', the length kept.
TEST(CodeDuScript, KeepsOnlyWhatKeywordsAndSeparatorsCanBe) {
  // Lengths are kept: 'a;b' becomes five underscores, "c" three, $x$f$x$ seven. Both comments turn
  // to spaces, the newline stays, and the final ; and $1 remain readable. In E'\';' the escaped
  // quote makes all five characters after E one literal.
  EXPECT_EQ(bd::CodeDuScript(L"SELECT 'a;b', \"c\" -- d;\n/* e */ $x$f$x$;$1"),
            L"SELECT _____, ___      \n        _______;$1");
  EXPECT_EQ(bd::CodeDuScript(L"E'\\';'"), L"E_____");
}

// One BEGIN and one COMMIT surround every statement. The trailing newline piece is dropped, and
// the second piece keeps its leading newline.
TEST(ExecScript, RunsEachStatementInOneTransaction) {
  SgbdEnregistreur base;
  base.ExecScript(L"INSERT INTO t VALUES('a;b');\nUPDATE t SET x = 1;\n");
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN", L"INSERT INTO t VALUES('a;b')", L"\nUPDATE t SET x = 1", L"COMMIT"}));
}

// JournalDeTest captures the log lines, so the check can find the script with its 32-hex literal
// masked.
TEST(ExecScript, AFailureRollsBackAndReportsTheScriptWithItsSecretsMasked) {
  JournalDeTest journal;
  SgbdEnregistreur base(L"principale");
  base.echec(L"UPDATE");
  std::wstring const script = L"INSERT INTO t VALUES('0123456789abcdef0123456789ABCDEF');UPDATE t SET x = 1";
  try {
    base.ExecScript(script);
    FAIL() << "the script succeeded";
  } catch (except::BDException const& e) {
    EXPECT_EQ(e.getBase(), L"principale");
    EXPECT_STREQ(e.getMessage(), L"L'exécution du script a échoué");
  }
  EXPECT_EQ(base.journal().back(), L"ROLLBACK");
  EXPECT_TRUE(base.validees().empty());
  EXPECT_FALSE(base.EnTransaction());
  // The script is the debug text of the exception's log line, digest masked.
  EXPECT_TRUE(journal.contient(
      L"ERREUR Erreur de base de données : L'exécution du script a échoué "
      L"(INSERT INTO t VALUES('********');UPDATE t SET x = 1)"));
}

// Every statement ran and COMMIT failed, so ROLLBACK follows and the failure is reported with the
// script's message.
TEST(ExecScript, AFailingCommitIsReportedAsTheScriptsFailure) {
  SgbdEnregistreur base;
  base.echecAuCommit(true);
  EXPECT_EQ(messageBD([&] { base.ExecScript(L"A;B"); }), L"L'exécution du script a échoué");
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN", L"A", L"B", L"COMMIT", L"ROLLBACK"}));
}

// The refused script leaves the caller's transaction open, and its earlier insert is still
// committed.
TEST(ExecScript, WhileATransactionIsOpenNothingRunsAndTheTransactionStays) {
  SgbdEnregistreur base;
  base.BeginTransaction();
  base.ExecSQL(L"INSERT INTO t VALUES(1)");
  EXPECT_EQ(messageBD([&] { base.ExecScript(L"A;B"); }), L"Une transaction est déjà en cours");
  base.Commit();
  EXPECT_EQ(base.validees(), (Textes{L"INSERT INTO t VALUES(1)"}));
}

struct CasMasque {
  std::wstring sql;
  std::wstring masque;
};

// Only a literal that is exactly 32 hexadecimal characters between its own quotes is hidden. 31 or
// 33 characters, a g, no quotes, or other text in the same literal keep it as it stands.
TEST(MasqueSecrets, HidesEveryQuotedDigestAndNothingElse) {
  std::vector<CasMasque> const cas = {
      {L"WHERE mdp = '0123456789abcdef0123456789ABCDEF'", L"WHERE mdp = '********'"},
      {L"VALUES('0123456789abcdef0123456789abcdef', '0123456789abcdef0123456789abcdef')",
       L"VALUES('********', '********')"},
      // 31 and 33 digits, a non-hex letter, an unquoted one: kept.
      {L"'0123456789abcdef0123456789abcde'", L"'0123456789abcdef0123456789abcde'"},
      {L"'0123456789abcdef0123456789abcdef0'", L"'0123456789abcdef0123456789abcdef0'"},
      {L"'0123456789abcdef0123456789abcdeg'", L"'0123456789abcdef0123456789abcdeg'"},
      {L"x = 0123456789abcdef0123456789abcdef", L"x = 0123456789abcdef0123456789abcdef"},
      {L"'l''0123456789abcdef0123456789abcdef'", L"'l''0123456789abcdef0123456789abcdef'"},
      {L"'unterminated", L"'unterminated"},
  };
  for (auto const& c : cas) EXPECT_EQ(bd::MasqueSecrets(c.sql), c.masque) << c.sql;
}

// Server texts are masked more widely. A Key (...)=(...) value is hidden up to the last closing
// parenthesis on its line, or to the end if unclosed. Any run of 32 or more hex characters is
// hidden too. In "md5" plus 32 digits, d and 5 are hex, so the 34-character run is masked and only
// m is left.
TEST(MasqueTexteServeur, HidesDigestsAndKeyValuesButNotWhatFailed) {
  std::vector<CasMasque> const cas = {
      {L"ERROR:  duplicate key value violates unique constraint \"expediteur_login_key\"\n"
       L"DETAIL:  Key (login, motdepasse)=(demo, 0123456789abcdef0123456789abcdef) already exists.\n",
       L"ERROR:  duplicate key value violates unique constraint \"expediteur_login_key\"\n"
       L"DETAIL:  Key (login, motdepasse)=(********) already exists.\n"},
      // A value holding parentheses is hidden whole; the next line stays.
      {L"DETAIL:  Key (code)=(a) b (c) is not present in table \"t\".\nCONTEXT:  f(x)",
       L"DETAIL:  Key (code)=(********) is not present in table \"t\".\nCONTEXT:  f(x)"},
      // Runs of 32 hexadecimal characters or more, quoted or not.
      {L"invalid input syntax for type integer: \"0123456789abcdef0123456789ABCDEF\"",
       L"invalid input syntax for type integer: \"********\""},
      {L"md50123456789abcdef0123456789abcdef", L"m********"},
      {L"x 0123456789abcdef0123456789abcde y", L"x 0123456789abcdef0123456789abcde y"},
      {L"STATEMENT:  WHERE mdp = '0123456789abcdef0123456789abcdef'", L"STATEMENT:  WHERE mdp = '********'"},
      {L"Key (a)=(", L"Key (a)=(********"},
      {L"relation \"cafe_decade\" does not exist", L"relation \"cafe_decade\" does not exist"},
  };
  for (auto const& c : cas) EXPECT_EQ(bd::MasqueTexteServeur(c.sql), c.masque) << zyl::toUtf8(c.sql);
}

// getCle sends the SELECT and then the increment. The answer view supplies 41.
TEST(CleCounters, ReadTheCounterAndIncrementIt) {
  SgbdEnregistreur base;
  base.repondeur(repondUneColonne(L"valeurcle", {Variant(41)}));
  EXPECT_EQ(base.getCle(L"adresse"), 41);
  EXPECT_EQ(base.journal(), (Textes{L"SELECT valeurcle FROM cles WHERE nomtable='adresse';",
                                    L"UPDATE cles SET valeurcle = valeurcle + 1 WHERE nomtable = 'adresse'"}));
}

// With no answer view there is no row, so both calls give 0, and the increment is still sent.
TEST(CleCounters, ATableWithoutCounterGivesZeroAndTheUpdateStillRuns) {
  SgbdEnregistreur base;
  EXPECT_EQ(base.readCle(L"inconnue"), 0);
  EXPECT_EQ(base.getCle(L"inconnue"), 0);
  EXPECT_EQ(base.journal().back(), L"UPDATE cles SET valeurcle = valeurcle + 1 WHERE nomtable = 'inconnue'");
}

// A quote, an empty name, a leading digit, three parts, a space or a non-ASCII letter are refused
// with nothing sent. A leading underscore, digits after the first character, and one dot are
// accepted.
TEST(CleCounters, ATableNameThatIsNoIdentifierIsRefusedBeforeAnythingIsSent) {
  for (std::wstring const nom : {L"x'; DROP TABLE cles; --", L"", L"1abc", L"a.b.c", L"a b", L"été"}) {
    SgbdEnregistreur base;
    EXPECT_THROW(base.getCle(nom), except::BDException) << nom;
    EXPECT_THROW(base.IncrementeCle(nom), except::BDException) << nom;
    EXPECT_TRUE(base.journal().empty()) << nom;
  }
  for (std::wstring const nom : {L"adresse", L"_t1", L"facture.lignefacture"}) EXPECT_TRUE(bd::EstIdentifiant(nom));
}

// With no answer the setting reads false after a single SELECT. "1" gives true and "0" false.
TEST(AutoriseImportCSV, ReadsTheSettingAndIsFalseWithoutIt) {
  SgbdEnregistreur base;
  EXPECT_FALSE(base.autoriseImportCSV());
  EXPECT_EQ(base.journal(), (Textes{L"SELECT valeur FROM params WHERE param = 'autoriseimportcsv';"}));
  base.repondeur(repondUneColonne(L"valeur", {Variant(L"1")}));
  EXPECT_TRUE(base.autoriseImportCSV());
  base.repondeur(repondUneColonne(L"valeur", {Variant(L"0")}));
  EXPECT_FALSE(base.autoriseImportCSV());
}

// A port of -1 comes back as 65535, and 70000 comes back as 4464, its value modulo 65536. The
// recording connection reports major version 0.
TEST(Parametres, AreStoredAndThePortKeepsSixteenBits) {
  SgbdEnregistreur base(L"principale", L"Test", L"zyl", L"db1", -1);
  EXPECT_EQ(base.getPort(), 65535);
  base.ChangeParams(L"db2", 70000, L"zyl2", L"pierre", L"secret");
  EXPECT_EQ(base.getServeur(), L"db2");
  EXPECT_EQ(base.getPort(), 70000 - 65536);
  EXPECT_EQ(base.getFichier(), L"zyl2");
  EXPECT_EQ(base.getLogin(), L"pierre");
  EXPECT_EQ(base.getPassword(), L"secret");
  base.Change(L"db3", L"zyl3", 5433);
  EXPECT_EQ(base.getServeur(), L"db3");
  EXPECT_EQ(base.getFichier(), L"zyl3");
  EXPECT_EQ(base.getPort(), 5433);
  EXPECT_EQ(base.getNom(), L"principale");
  EXPECT_EQ(base.VersionMajeure(), 0);
}

// Addresses given at construction are returned as they are. Otherwise they derive from the file
// name: "Zyl_Lyon" appears as "zyl-lyon" in the tracking address.
TEST(ServiceAddresses, StoredOnesWinOtherwiseEachBaseHasItsDefault) {
  SgbdEnregistreur stockee(L"p", L"Test", L"zyl", L"h", 1, L"https://carte/", L"https://suivi/");
  EXPECT_EQ(stockee.getCartographieBaseurl(), L"https://carte/");
  EXPECT_EQ(stockee.getSuiviBaseurl(), L"https://suivi/");

  SgbdEnregistreur a(L"p", L"Test", L"Zyl_Lyon");
  SgbdEnregistreur b(L"p", L"Test", L"zyl_paris");
  EXPECT_NE(a.getCartographieBaseurl(), b.getCartographieBaseurl());
  EXPECT_NE(a.getSuiviBaseurl(), b.getSuiviBaseurl());
  EXPECT_NE(a.getSuiviBaseurl().find(L"zyl-lyon"), std::wstring::npos);

  ::setenv("ZYL_SUIVI_BASEURL", "http://suivi.local/{fichier}/", 1);
  // The variable is read at call time, after a was built, and its {fichier} is replaced by the
  // derived name.
  EXPECT_EQ(a.getSuiviBaseurl(), L"http://suivi.local/zyl-lyon/");
  ::unsetenv("ZYL_SUIVI_BASEURL");
}

}  // namespace
}  // namespace zyl::test
