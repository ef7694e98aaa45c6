// Business objects stored through the connector on a real table: keys from
// the table's sequence, insert, update and delete, hostile texts, the
// caller's transaction, column widths, and lists loaded back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/test/Postgres.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::test {
namespace {

using metier::Objet;

// Test business object over table essai_objet: the fields are the base object's names plus the
// table's four own columns, and Label shows nom. Keys come from sequence cle_essai_objet, as the
// first test checks.
class Essai : public Objet {
 public:
  Essai(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}
  void NomsChampsNatifs(std::vector<std::wstring>& noms) const override {
    // The base object's names are kept first, then the four columns are appended.
    Objet::NomsChampsNatifs(noms);
    noms.insert(noms.end(), {L"nom", L"ville", L"poids", L"passage"});
  }
  std::wstring Label() const override { return get(L"nom"); }
  std::wstring NomType() const override { return L"essai_objet"; }
};

// Fixture: the sequence and table are created once per suite. Before each test the table is
// emptied through base(), then the test's own connector sgbd_ connects. After the test it
// disconnects only if still connected.
class Objets : public AvecBase<Objets> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    // The sequence starts at 500, so generated keys never clash with the literal keys 0, 1 and 2
    // used in the join test. The column types set the widths checked at the end: varchar(40),
    // unbounded varchar and numeric(10,3).
    base().connecte().execute(
        "CREATE SEQUENCE cle_essai_objet START 500;"
        "CREATE TABLE essai_objet (cle integer PRIMARY KEY, estactif smallint NOT NULL DEFAULT 1,"
        " nom varchar(40), ville varchar, poids numeric(10,3), passage timestamp);");
  }
  void SetUp() override {
    // Only rows are deleted; the sequence is not reset, so keys keep growing from test to test.
    base().connecte().execute("DELETE FROM essai_objet");
    sgbd_->Connecte(L"objets_test");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  // The filter goes between FROM and ORDER BY, so it must be empty or a WHERE clause; rows come
  // back sorted by cle.
  std::vector<boost::shared_ptr<Essai>> charge(std::wstring const& filtre = L"") {
    return metier::ChargeListeTypee<Essai>(sgbd_, L"SELECT * FROM essai_objet " + filtre + L" ORDER BY cle", nullptr);
  }
  // Checks go through base() rather than sgbd_, so they read the table outside the connector under
  // test.
  static std::string valeur(std::string const& sql) { return *base().connecte().valeur(sql); }

  Installation installation_;
  // Members are built in declaration order, so installation_ exists before sgbd_ is created.
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

TEST_F(Objets, AnObjectIsInsertedUpdatedAndDeletedWithKeysFromTheSequence) {
  Essai nouveau(sgbd_, true);
  nouveau.set(L"nom", Variant(L"Dupont"));
  nouveau.set(L"poids", Variant(12.5));
  nouveau.set(L"passage", Variant(datetime(L"05/04/2024 08:30:00")));
  // Saving a new object takes a key from the sequence, so afterwards its key equals the sequence's
  // last_value and the object is no longer new.
  nouveau.Sauve(Objet::AvecTransaction);
  EXPECT_FALSE(nouveau.EstNouveau());
  EXPECT_EQ(std::to_string(nouveau.Cle()), valeur("SELECT last_value FROM cle_essai_objet"));

  auto liste = charge();
  ASSERT_EQ(liste.size(), 1u);
  Essai& lu = *liste[0];
  EXPECT_EQ(lu.Cle(), nouveau.Cle());
  EXPECT_EQ(lu.get(L"nom").Chaine(), L"Dupont");
  EXPECT_DOUBLE_EQ(lu.get(L"poids").Flottant(), 12.5);
  EXPECT_EQ(lu.get(L"passage").Chaine(), L"05/04/2024 08:30:00");
  EXPECT_EQ(lu.get(L"ville").TypeReel(), Variant::tChaine);  // NULL reads as ""
  EXPECT_TRUE(lu.get(L"estactif").Booleen());
  EXPECT_FALSE(lu.get(L"estinactif").Booleen());

  lu.set(L"ville", Variant(L"Lyon"));
  lu.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(valeur("SELECT coalesce(ville, '-') || '/' || nom FROM essai_objet"), "Lyon/Dupont");

  // Desactive only sets estactif to 0 and keeps the row; Supprime then deletes it and makes the
  // object new again.
  lu.Desactive();
  EXPECT_EQ(valeur("SELECT estactif FROM essai_objet"), "0");

  lu.Supprime(Objet::AvecTransaction);
  EXPECT_TRUE(lu.EstNouveau());
  EXPECT_EQ(valeur("SELECT count(*) FROM essai_objet"), "0");
}

TEST_F(Objets, HostileTextsAreStoredAndReadBackUnchanged) {
  // Quotes, backslashes, an injection attempt, characters outside Latin-1 and beyond 16 bits, SQL
  // wildcards and control characters, each stored in both columns; nom is cut to its 40-character
  // width.
  std::vector<std::wstring> const textes = {L"l'été d'Hélène", L"C:\\dossier\\n'est pas\\", L"''\\''",
                                            L"'; DROP TABLE essai_objet; --", L"Œuvre ß ç ñ 漢字",
                                            L"😀 🚚 émoji", L"100 % _x_ \"cité\"\nligne 2\ttab"};
  for (std::wstring const& texte : textes) {
    SCOPED_TRACE(toUtf8(texte));
    Essai nouveau(sgbd_, true);
    nouveau.set(L"nom", Variant(texte.substr(0, 40)));
    nouveau.set(L"ville", Variant(texte));
    nouveau.Sauve(Objet::AvecTransaction);

    auto liste = charge(L"WHERE cle = " + std::to_wstring(nouveau.Cle()));
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0]->get(L"nom").Chaine(), texte.substr(0, 40));
    EXPECT_EQ(liste[0]->get(L"ville").Chaine(), texte);

    liste[0]->set(L"ville", Variant(texte + texte));
    liste[0]->Sauve(Objet::AvecTransaction);
    EXPECT_EQ(charge(L"WHERE cle = " + std::to_wstring(nouveau.Cle()))[0]->get(L"ville").Chaine(), texte + texte);
  }
  // One row per text: the injection text ran as data and left the table in place.
  EXPECT_EQ(valeur("SELECT count(*) FROM essai_objet"), std::to_string(textes.size()));
}

// Sauve with AvecTransaction inside the caller's open transaction is refused, and the caller's
// transaction stays open. Both SansTransaction saves are then committed together.
TEST_F(Objets, ARefusedSauveLeavesTheCallersTransactionUsable) {
  sgbd_->BeginTransaction();
  Essai premier(sgbd_, true);
  premier.set(L"nom", Variant(L"premier"));
  premier.Sauve(Objet::SansTransaction);

  Essai refuse(sgbd_, true);
  refuse.set(L"nom", Variant(L"refusé"));
  try {
    refuse.Sauve(Objet::AvecTransaction);
    FAIL() << "a second transaction was opened";
  } catch (except::BDException const& e) {
    EXPECT_STREQ(e.getMessage(), L"Une transaction est déjà en cours");
  }
  EXPECT_TRUE(sgbd_->EnTransaction());

  Essai second(sgbd_, true);
  second.set(L"nom", Variant(L"second"));
  second.Sauve(Objet::SansTransaction);
  sgbd_->Commit();
  EXPECT_EQ(valeur("SELECT string_agg(nom, ',' ORDER BY cle) FROM essai_objet"), "premier,second");
}

// The duplicate key makes the save throw and the object stays new; the caller's rollback also
// removes the first row.
TEST_F(Objets, AFailedSauveInsideTheCallersTransactionIsRolledBackByTheCaller) {
  sgbd_->BeginTransaction();
  Essai premier(sgbd_, true);
  premier.set(L"nom", Variant(L"premier"));
  premier.Sauve(Objet::SansTransaction);
  Essai doublon(sgbd_, true);
  doublon.set(L"cle", Variant(premier.Cle()));
  doublon.set(L"nom", Variant(L"doublon"));
  EXPECT_THROW(doublon.Sauve(Objet::SansTransaction), except::BDException);
  EXPECT_TRUE(doublon.EstNouveau());
  sgbd_->Rollback();
  EXPECT_EQ(valeur("SELECT count(*) FROM essai_objet"), "0");
}

// With repeated column names the first one fills the field, so cle is 1, not 2. Below, e.* comes
// before j.*, so the update uses the object's own key and ville stays NULL rather than 'Paris'.
TEST_F(Objets, AJoinRepeatingANameLoadsEveryColumnTheFirstOneGivingTheField) {
  auto const liste = metier::ChargeListeTypee<Essai>(
      sgbd_, L"SELECT 1 AS cle, 2 AS cle, 'Lyon' AS ville, 'Dupont' AS nom", nullptr);
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0]->Cle(), 1);
  EXPECT_EQ(liste[0]->get(L"ville").Chaine(), L"Lyon");
  EXPECT_EQ(liste[0]->get(L"nom").Chaine(), L"Dupont");

  // Stored and loaded with a joined table's key after its own: the update
  // reaches the object's own row.
  Essai nouveau(sgbd_, true);
  nouveau.set(L"nom", Variant(L"avant"));
  nouveau.Sauve(Objet::AvecTransaction);
  auto lus = metier::ChargeListeTypee<Essai>(
      sgbd_, L"SELECT e.*, j.* FROM essai_objet e, (SELECT 0 AS cle, 'Paris' AS ville) j", nullptr);
  ASSERT_EQ(lus.size(), 1u);
  EXPECT_EQ(lus[0]->Cle(), nouveau.Cle());
  lus[0]->set(L"nom", Variant(L"après"));
  lus[0]->Sauve(Objet::AvecTransaction);
  EXPECT_EQ(valeur("SELECT nom || '/' || coalesce(ville, '-') FROM essai_objet"), "après/-");
}

// After the failed statement the server has aborted the transaction. Commit then throws on base
// "essai", closes the transaction, and nothing is stored.
TEST_F(Objets, ACommitTheServerTurnsIntoARollbackThrowsAndStoresNothing) {
  sgbd_->BeginTransaction();
  Essai premier(sgbd_, true);
  premier.set(L"nom", Variant(L"premier"));
  premier.Sauve(Objet::SansTransaction);
  Essai doublon(sgbd_, true);
  doublon.set(L"cle", Variant(premier.Cle()));
  EXPECT_THROW(doublon.Sauve(Objet::SansTransaction), except::BDException);  // caught by the caller

  JournalDeTest journal;
  Echec const e = echec([&] { sgbd_->Commit(); });
  EXPECT_EQ(e.base, L"essai");
  EXPECT_EQ(e.message, L"La transaction a été annulée par le serveur.");
  EXPECT_FALSE(sgbd_->EnTransaction());
  EXPECT_EQ(valeur("SELECT count(*) FROM essai_objet"), "0");
  // The object keeps what it believed, as after any rollback.
  EXPECT_FALSE(premier.EstNouveau());

  // The connection goes on: a Rollback has nothing left to do, and the
  // next transaction commits.
  sgbd_->Rollback();
  Essai apres(sgbd_, true);
  apres.set(L"nom", Variant(L"après"));
  apres.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(valeur("SELECT string_agg(nom, ',') FROM essai_objet"), "après");
}

// Widths are known from the table before any save: 40 for varchar(40), 0 for unbounded varchar, 32
// for numeric(10,3).
TEST_F(Objets, AnObjectLearnsTheWidthsOfItsColumns) {
  Essai objet(sgbd_, true);
  EXPECT_EQ(objet.largeurMax(L"nom"), 40);
  EXPECT_EQ(objet.largeurMax(L"ville"), 0);
  EXPECT_EQ(objet.largeurMax(L"poids"), 32);
}

}  // namespace
}  // namespace zyl::test
