// The base behaviour of connections and business objects against the test
// server, through a bare libpq connection: scripts, the caller's
// transaction, key counters, settings, and hostile texts stored and read
// back by the generated statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SgbdLibpq.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"

namespace zyl::test {
namespace {

using metier::Objet;

// Essai is the business object under test: it adds the columns nom and ville to the fields Objet
// declares, labels itself by nom, and its type name is the table the fixture creates, so Sauve,
// ChargeListe and Supprime below work on essai_objet.
class Essai : public Objet {
 public:
  Essai(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}
  // The base fields are filled first and nom and ville appended after them, so the fields Objet
  // itself declares are kept.
  void NomsChampsNatifs(std::vector<std::wstring>& noms) const override {
    Objet::NomsChampsNatifs(noms);
    noms.insert(noms.end(), {L"nom", L"ville"});
  }
  std::wstring Label() const override { return get(L"nom"); }
  std::wstring NomType() const override { return L"essai_objet"; }
};

// Serveur shares one test base for the whole suite through AvecBase, and gives each test a fresh
// libpq connection in connexion_.
class Serveur : public AvecBase<Serveur> {
 protected:
  // Runs once per suite. Table x is the target of the hostile DROP text and also holds the keys
  // matched by the LIKE test. The counter row for essai_objet starts at 100 for the key tests.
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    // The seeded template has "cles" and "params"; a bare one gets them here.
    base().connecte().execute(
        "CREATE TABLE IF NOT EXISTS cles (nomtable varchar(63) PRIMARY KEY, valeurcle integer NOT NULL DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS params (param varchar(63) PRIMARY KEY, valeur text);"
        "INSERT INTO params VALUES ('autoriseimportcsv', '1') ON CONFLICT DO NOTHING;"
        "CREATE TABLE essai_objet (cle integer PRIMARY KEY, estactif smallint NOT NULL DEFAULT 1, nom varchar(40), ville varchar(40));"
        "CREATE TABLE x (y integer);"
        "INSERT INTO cles VALUES ('essai_objet', 100);");
  }

  // A new connection per test keeps one test's transaction state from reaching the next. The table
  // is emptied through the suite's own connection, not connexion_.
  void SetUp() override {
    connexion_.reset(new SgbdLibpq(base().parametres()));
    connexion_->Connecte(L"serveur_test");
    base().connecte().execute("DELETE FROM essai_objet");
  }

  // Reads one result as text, so the expectations compare with strings such as "0" or "a;b".
  std::optional<std::string> valeur(std::string const& sql) { return base().connecte().valeur(sql); }

  // boost::shared_ptr, because Essai and ChargeListe take the connection in that form.
  boost::shared_ptr<SgbdLibpq> connexion_;
};

// The first semicolon sits in a quoted literal, the second in a dollar body beside a lone single
// quote, and a line comment separates the two statements. Cutting at either inner semicolon would
// break its insert.
TEST_F(Serveur, AScriptKeepsTheSemicolonsOfItsLiterals) {
  connexion_->ExecScript(
      L"INSERT INTO essai_objet(cle, nom) VALUES(1, 'a;b');\n"
      L"-- second: \n INSERT INTO essai_objet(cle, nom) VALUES(2, $$c;'d$$);\n");
  EXPECT_EQ(valeur("SELECT nom FROM essai_objet WHERE cle = 1"), "a;b");
  EXPECT_EQ(valeur("SELECT nom FROM essai_objet WHERE cle = 2"), "c;'d");
}

// The second insert repeats key 1, so the script fails after the first row went in. A count of 0
// shows that row was rolled back, and the later ExecSQLTrans shows the connection can still open a
// transaction.
TEST_F(Serveur, AFailingScriptStoresNothingAndLeavesTheConnectionUsable) {
  try {
    connexion_->ExecScript(L"INSERT INTO essai_objet(cle) VALUES(1);INSERT INTO essai_objet(cle) VALUES(1)");
    FAIL() << "the duplicate key was accepted";
  } catch (except::BDException const& e) {
    EXPECT_STREQ(e.getMessage(), L"L'exécution du script a échoué");
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM essai_objet"), "0");
  EXPECT_FALSE(connexion_->EnTransaction());
  connexion_->ExecSQLTrans(L"INSERT INTO essai_objet(cle) VALUES(3)");
  EXPECT_EQ(valeur("SELECT count(*) FROM essai_objet"), "1");
}

// A connection whose transactions are bounded sends the bound with each
// transaction's first statement, for that transaction only: the setting
// it names when set, else its default; no bound before it is asked for,
// none once it is given up, none outside a transaction.
TEST_F(Serveur, TheIdleBoundOfATransactionGoesWithItsFirstStatement) {
  // Reads the server's current idle bound on connexion_ itself, from the first column of the first
  // row of SHOW.
  auto const borne = [&] {
    auto const vue = connexion_->OpenSQL(L"SHOW idle_in_transaction_session_timeout");
    vue->Premier();
    return vue->ValeurColonne(0).Chaine();
  };
  // Opens a transaction, reads the bound inside it, then commits.
  auto const dansUneTransaction = [&] {
    connexion_->BeginTransaction();
    std::wstring const dedans = borne();
    connexion_->Commit();
    return dedans;
  };
  EXPECT_EQ(dansUneTransaction(), L"0") << "none asked for";
  // The first argument names the setting that gives the bound, and 3s is its default while that
  // setting is unset.
  connexion_->BorneInactivite(L"zyl.essai_inactivite", L"3s");
  EXPECT_EQ(borne(), L"0") << "outside a transaction";
  EXPECT_EQ(dansUneTransaction(), L"3s") << "the default";
  EXPECT_EQ(borne(), L"0") << "for the transaction only";
  // Once the session setting is set, the next transaction takes 250ms instead of the default.
  connexion_->ExecSQL(L"SET zyl.essai_inactivite = '250ms'");
  EXPECT_EQ(dansUneTransaction(), L"250ms") << "the setting";
  // Isolated pieces keep their savepoints after the bound.
  connexion_->BeginTransaction();
  // The insert is undone inside the open transaction, as the count of 0 after Commit shows, and
  // the bound read afterwards is unchanged.
  connexion_->DebutIsolement();
  connexion_->ExecSQL(L"INSERT INTO essai_objet(cle) VALUES(60)");
  connexion_->AnnuleIsolement();
  connexion_->FinIsolement();
  EXPECT_EQ(borne(), L"250ms");
  connexion_->Commit();
  EXPECT_EQ(valeur("SELECT count(*) FROM essai_objet"), "0");
  // Empty names give the bound up.
  connexion_->BorneInactivite(L"", L"");
  EXPECT_EQ(dansUneTransaction(), L"0") << "given up";
}

// The caller's transaction already holds row 10, so Sauve in its own transactional mode throws.
// The caller's row must still be there after the caller commits.
TEST_F(Serveur, SauveInItsOwnModeNeverRollsBackTheCallersTransaction) {
  connexion_->BeginTransaction();
  connexion_->ExecSQL(L"INSERT INTO essai_objet(cle, nom) VALUES(10, 'premier')");
  Essai autre(connexion_, true);
  autre.set(L"nom", Variant(L"second"));
  EXPECT_THROW(autre.Sauve(Objet::AvecTransaction), except::BDException);
  connexion_->Commit();
  EXPECT_EQ(valeur("SELECT nom FROM essai_objet WHERE cle = 10"), "premier");
  EXPECT_EQ(valeur("SELECT count(*) FROM essai_objet"), "1");
}

// Key 50 already exists, so the insert fails. After the failure no transaction stays open and the
// object is still new, so the same object saves under key 51.
TEST_F(Serveur, AFailedSauveRollsBackItsOwnTransaction) {
  base().connecte().execute("INSERT INTO essai_objet(cle) VALUES(50)");
  Essai objet(connexion_, true);
  objet.set(L"cle", Variant(50));
  objet.set(L"nom", Variant(L"doublon"));
  EXPECT_THROW(objet.Sauve(Objet::AvecTransaction), except::BDException);
  EXPECT_FALSE(connexion_->EnTransaction());
  EXPECT_TRUE(objet.EstNouveau());
  objet.set(L"cle", Variant(51));
  objet.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(valeur("SELECT nom FROM essai_objet WHERE cle = 51"), "doublon");
}

// Each text goes through insert, read-back, update and delete by generated statements: an
// apostrophe, an attempted statement break, backslashes, doubled quotes, double quotes with a
// semicolon and a newline, and non-Latin characters.
TEST_F(Serveur, HostileTextsAreStoredChangedAndDeletedAsTheyStand) {
  std::vector<std::wstring> const textes = {L"l'été", L"'; DROP TABLE x; --", L"a\\b\\'", L"''",
                                            L"\"Hélène\" ; ligne\n2", L"€ ß ✓"};
  for (std::wstring const& texte : textes) {
    Essai nouveau(connexion_, true);
    nouveau.set(L"nom", Variant(texte));
    nouveau.Sauve(Objet::AvecTransaction);
    // The key is read back after Sauve, which assigns it.
    int const cle = nouveau.Cle();

    std::wstring const requete = L"SELECT * FROM essai_objet WHERE cle = " + std::to_wstring(cle);
    auto liste = metier::ChargeListe<Essai>(connexion_, requete, nullptr);
    ASSERT_EQ(liste.size(), 1u) << texte;
    EXPECT_EQ(liste[0]->get(L"nom").Chaine(), texte);
    // estactif is never set on the object. The table's DEFAULT 1 comes back as true.
    EXPECT_TRUE(liste[0]->get(L"estactif").Booleen());

    liste[0]->set(L"ville", Variant(texte + L"!"));
    liste[0]->Sauve(Objet::AvecTransaction);
    EXPECT_EQ(metier::ChargeListe<Essai>(connexion_, requete, nullptr)[0]->get(L"ville").Chaine(), texte + L"!");

    liste[0]->Supprime(Objet::AvecTransaction);
    EXPECT_TRUE(metier::ChargeListe<Essai>(connexion_, requete, nullptr).empty()) << texte;
  }
  // Table x still existing shows the DROP text was stored as a literal and never run.
  EXPECT_EQ(valeur("SELECT count(*) FROM pg_tables WHERE tablename = 'x'"), "1");
}

// The searched text of a LIKE filter matches as typed: each backslash
// matches itself, even last; "%" and "_" stay wildcards; quotes are kept.
TEST_F(Serveur, LikePatternsMatchBackslashesAsTyped) {
  // The C++ escapes halve in SQL. Row 1 holds Dupont\Fils, row 2 ends in a backslash, and row 6
  // holds a, two backslashes, b.
  base().connecte().execute(
      "INSERT INTO essai_objet(cle, nom) VALUES (1, 'Dupont\\Fils'), (2, 'armagnac \\'), (3, 'aXXb'), "
      "(4, 'tF'), (5, 'l''arbre'), (6, 'a\\\\b')");
  struct Cas {
    std::wstring recherche, motif;
    std::string trouve;
  };
  // Each case gives the typed text, the pattern MotifLike must return, and the matching keys. Each
  // backslash is doubled and each quote doubled: one backslash gives two, which matches rows 1, 2
  // and 6. "a%b" also matches l'arbre, and "a__b" matches aXXb and a, two backslashes, b, since
  // each _ stands for one character.
  std::vector<Cas> const cas = {
      {L"t\\F", L"t\\\\F", "1"},
      {L"armagnac \\", L"armagnac \\\\", "2"},
      {L"\\", L"\\\\", "1,2,6"},
      {L"a\\\\b", L"a\\\\\\\\b", "6"},
      {L"a%b", L"a%b", "3,5,6"},
      {L"a__b", L"a__b", "3,6"},
      {L"l'a", L"l''a", "5"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.recherche));
    std::wstring const motif = bd::MotifLike(*connexion_, c.recherche);
    EXPECT_EQ(motif, c.motif);
    // The pattern is wrapped in % on both sides inside a quoted literal. Matching keys are copied
    // into x so the suite's connection can read them back as one string.
    connexion_->ExecSQL(L"DELETE FROM x; INSERT INTO x SELECT cle FROM essai_objet WHERE nom LIKE '%" + motif + L"%'");
    // The ordered string_agg turns the keys into text such as "1,2,6".
    EXPECT_EQ(valeur("SELECT string_agg(y::text, ',' ORDER BY y) FROM x"), c.trouve);
  }
}

// readCle returns the counter unchanged, and getCle returns the same value and then increments it.
// The next read, and the cles row itself, both show courant + 1. A table with no counter row gives
// 0.
TEST_F(Serveur, KeyCountersReadAndIncrementTheTableCles) {
  int const courant = connexion_->readCle(L"essai_objet");
  EXPECT_EQ(connexion_->getCle(L"essai_objet"), courant);
  EXPECT_EQ(connexion_->readCle(L"essai_objet"), courant + 1);
  EXPECT_EQ(valeur("SELECT valeurcle FROM cles WHERE nomtable = 'essai_objet'"), std::to_string(courant + 1));
  EXPECT_EQ(connexion_->getCle(L"sans_compteur"), 0);
}

// The seeded '1' allows import, '0' refuses it, and a missing row also refuses it.
TEST_F(Serveur, AutoriseImportCSVReadsTheSetting) {
  EXPECT_TRUE(connexion_->autoriseImportCSV());
  base().connecte().execute("UPDATE params SET valeur = '0' WHERE param = 'autoriseimportcsv'");
  EXPECT_FALSE(connexion_->autoriseImportCSV());
  base().connecte().execute("DELETE FROM params WHERE param = 'autoriseimportcsv'");
  EXPECT_FALSE(connexion_->autoriseImportCSV());
}

}  // namespace
}  // namespace zyl::test
