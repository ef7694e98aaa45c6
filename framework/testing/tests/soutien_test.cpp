// What a business library's tests reach by linking mellunetest alone: the
// recording connection, the captured log, and connections of the
// PostgreSQL connector on a fresh copy of the template database. One
// failing script runs through both connections: each rolls back, and the
// same error line reaches the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using Textes = std::vector<std::wstring>;

std::wstring const scriptEnEchec = L"INSERT INTO essai_soutien VALUES (1);INSERT INTO absente VALUES (2)";
std::wstring const ligneEchec =
    L"ERREUR Erreur de base de données : L'exécution du script a échoué (" + scriptEnEchec + L")";

// The message of the BDException that f throws.
template <class F>
std::wstring messageBD(F&& f) {
  try {
    f();
  } catch (except::BDException const& e) {
    return e.getMessage();
  }
  return L"(no BDException)";
}

TEST(SoutienPartage, TheRecordingConnectionRollsBackAndTheLogHasTheFailure) {
  JournalDeTest journal;
  SgbdEnregistreur base;
  base.echec(L"absente");
  EXPECT_EQ(messageBD([&] { base.ExecScript(scriptEnEchec); }), L"L'exécution du script a échoué");
  EXPECT_EQ(base.journal(), (Textes{L"BEGIN", L"INSERT INTO essai_soutien VALUES (1)",
                                     L"INSERT INTO absente VALUES (2)", L"ROLLBACK"}));
  EXPECT_TRUE(base.validees().empty());
  EXPECT_TRUE(journal.contient(ligneEchec));
}

class SoutienPostgres : public AvecBase<SoutienPostgres> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    base().connecte().execute("CREATE TABLE essai_soutien (x integer)");
  }
  void SetUp() override { sgbd_->Connecte(L"soutien_test"); }
  void TearDown() override { sgbd_->Deconnecte(); }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

TEST_F(SoutienPostgres, TheConnectorOnAFreshDatabaseRollsBackAndTheLogHasTheFailure) {
  ASSERT_TRUE(base().aLeSchema());
  JournalDeTest journal;
  EXPECT_EQ(messageBD([&] { sgbd_->ExecScript(scriptEnEchec); }), L"L'exécution du script a échoué");
  EXPECT_EQ(premiere(*sgbd_, L"SELECT count(*) FROM essai_soutien"), L"0");
  EXPECT_TRUE(journal.contient(ligneEchec));

  sgbd_->ExecScript(L"INSERT INTO essai_soutien VALUES (1);INSERT INTO essai_soutien VALUES (2)");
  EXPECT_EQ(base().connecte().valeur("SELECT sum(x) FROM essai_soutien"), "3");
}

}  // namespace
}  // namespace zyl::test
