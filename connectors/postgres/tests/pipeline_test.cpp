// Batches of statements through the connector's pipeline, against the test
// server: outcomes in order (run, failed, skipped), the import's loop over
// savepoints that resends the rows skipped after a failed one, a failure
// at commit, a failed preparation, rows from RETURNING, a handler that
// throws, payloads larger than the socket buffers both ways, and lost
// links (nothing is ever sent twice; the new session prepares again).
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "zyl/bd/Lot.h"
#include "zyl/bd/Vue.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"

namespace zyl::test {
namespace {

using bd::Lot;
using bd::Parametres;
using Etat = Lot::Etat;

std::wstring const insertionLigne = L"INSERT INTO lignes_l (n, texte) VALUES ($1, $2)";
std::wstring const insertionSuite = L"INSERT INTO suite_l (texte) VALUES ($1)";
std::wstring const suicide = L"SELECT pg_terminate_backend(pg_backend_pid())";

// The values of row i of an import; the planted bad rows break the check
// on n.
Parametres ligneImport(std::size_t i, std::vector<std::size_t> const& mauvaises) {
  bool const mauvaise = std::find(mauvaises.begin(), mauvaises.end(), i) != mauvaises.end();
  long long const n = mauvaise ? -1 - static_cast<long long>(i) : static_cast<long long>(i);
  return {n, L"ligne " + std::to_wstring(i) + L" l'été"};
}

struct Rejet {
  std::size_t ligne;
  std::string etatSql;
};

// An import's loop: each row framed by a savepoint, all rows in one
// batch; after a failed row, back to its savepoint, the row rejected, and
// the rows after it (which never ran) sent again.
std::vector<Rejet> importe(bd::Sgbd const& sgbd, std::size_t lignes, std::vector<std::size_t> const& mauvaises,
                           int& lots) {
  std::vector<Rejet> rejets;
  std::size_t debut = 0;
  while (debut < lignes) {
    Lot lot;
    std::vector<std::size_t> ligneDe;
    for (std::size_t l = debut; l < lignes; ++l) {
      lot.ajoute(L"SAVEPOINT ligne");
      lot.ajoute(insertionLigne, ligneImport(l, mauvaises));
      lot.ajoute(L"RELEASE SAVEPOINT ligne");
      ligneDe.insert(ligneDe.end(), 3, l);
    }
    sgbd.ExecLot(lot);
    ++lots;
    std::size_t const echec = lot.premierEchec();
    if (echec == lot.taille()) break;
    for (std::size_t i = echec + 1; i < lot.taille(); ++i) EXPECT_EQ(lot.issue(i).etat, Etat::Ignoree) << i;
    rejets.push_back({ligneDe[echec], lot.issue(echec).etatSql});
    sgbd.ExecSQL(L"ROLLBACK TO SAVEPOINT ligne");
    debut = ligneDe[echec] + 1;
  }
  return rejets;
}

class Pipeline : public AvecBase<Pipeline> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    base().connecte().execute(
        "CREATE TABLE lignes_l (n integer PRIMARY KEY CHECK (n >= 0), texte text);"
        "CREATE SEQUENCE cle_suite_l;"
        "CREATE TABLE suite_l (id integer PRIMARY KEY DEFAULT nextval('cle_suite_l'), texte text);"
        "CREATE TABLE parent_l (id integer PRIMARY KEY);"
        "CREATE TABLE enfant_l (parent integer REFERENCES parent_l DEFERRABLE INITIALLY DEFERRED);"
        "INSERT INTO parent_l VALUES (1);");
  }

  void SetUp() override {
    base().connecte().execute("TRUNCATE lignes_l, suite_l, enfant_l");
    sgbd_->Connecte(L"pipeline_test");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  static std::string valeur(std::string const& sql) { return base().connecte().valeur(sql).value_or("NULL"); }
  static long long sequence() { return std::stoll(valeur("SELECT last_value FROM cle_suite_l")); }
  std::string pid() const { return toUtf8(premiere(*sgbd_, L"SELECT pg_backend_pid()")); }
  long long preparees(std::wstring const& sql) const {
    return sgbd_->OpenPrepare(L"SELECT count(*) FROM pg_prepared_statements WHERE statement = $1", {sql})
        ->ValeurColonne(0)
        .Entier();
  }
  // A batch of inserts into suite_l with the suicide of the server's
  // process at position perte.
  static Lot lotAvecPerte(std::size_t taille, std::size_t perte) {
    Lot lot;
    for (std::size_t i = 0; i < taille; ++i) {
      if (i == perte) {
        lot.ajoute(suicide);
      } else {
        lot.ajoute(insertionSuite, {L"n° " + std::to_wstring(i)});
      }
    }
    return lot;
  }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

// Bad rows first, in the middle and last: each rejected alone with its
// reason, its neighbours stored once, handlers called in order.
TEST_F(Pipeline, TenThousandRowsWithPlantedFailuresInsideATransaction) {
  std::size_t const lignes = 10000;
  std::vector<std::size_t> const mauvaises = {0, lignes / 2, lignes - 1};

  // One batch of 20 rows, the sixth bad: what ran, what failed, what was
  // skipped.
  sgbd_->BeginTransaction();
  {
    Lot lot;
    std::vector<std::size_t> appels;
    for (std::size_t l = 0; l < 20; ++l) {
      for (std::wstring const& sql :
           {std::wstring(L"SAVEPOINT ligne"), insertionLigne, std::wstring(L"RELEASE SAVEPOINT ligne")}) {
        std::size_t const i = lot.taille();
        lot.ajoute(sql, sql == insertionLigne ? ligneImport(l, {5}) : Parametres{},
                   [&appels, i](Lot::Issue const&) { appels.push_back(i); });
      }
    }
    sgbd_->ExecLot(lot);
    std::size_t const echec = 5 * 3 + 1;
    EXPECT_EQ(lot.premierEchec(), echec);
    for (std::size_t i = 0; i < lot.taille(); ++i) {
      Etat const attendu = i < echec ? Etat::Reussie : i == echec ? Etat::Echouee : Etat::Ignoree;
      EXPECT_EQ(lot.issue(i).etat, attendu) << i;
    }
    EXPECT_EQ(lot.issue(echec).etatSql, "23514");
    EXPECT_EQ(lot.issue(echec).base, L"Erreur");
    EXPECT_NE(lot.issue(echec).message.find(L"La requête a échoué.\nPGRES_FATAL_ERROR\n"), std::wstring::npos);
    EXPECT_NE(lot.issue(echec).message.find(L"lignes_l_n_check"), std::wstring::npos);
    EXPECT_EQ(lot.issue(1).commande, L"INSERT 0 1");
    std::vector<std::size_t> ordre(lot.taille());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    EXPECT_EQ(appels, ordre);
  }
  sgbd_->Rollback();

  sgbd_->BeginTransaction();
  int lots = 0;
  std::vector<Rejet> const rejets = importe(*sgbd_, lignes, mauvaises, lots);
  sgbd_->Commit();
  ASSERT_EQ(rejets.size(), 3u);
  for (std::size_t k = 0; k < rejets.size(); ++k) {
    EXPECT_EQ(rejets[k].ligne, mauvaises[k]);
    EXPECT_EQ(rejets[k].etatSql, "23514");
  }
  EXPECT_EQ(lots, 3);  // the last bad row ends the last batch
  EXPECT_EQ(valeur("SELECT count(*) || ' ' || count(DISTINCT n) || ' ' || sum(n) FROM lignes_l"),
            "9997 9997 " + std::to_string(lignes * (lignes - 1) / 2 - lignes / 2 - (lignes - 1)));
  EXPECT_EQ(valeur("SELECT texte FROM lignes_l WHERE n = 4999"), "ligne 4999 l'été");
}

TEST_F(Pipeline, TenThousandStatementsOutsideATransactionEachCommitAlone) {
  std::size_t const lignes = 10000;
  std::vector<std::size_t> const mauvaises = {0, lignes / 2, lignes - 1};
  Lot lot;
  for (std::size_t l = 0; l < lignes; ++l) lot.ajoute(insertionLigne, ligneImport(l, mauvaises));
  sgbd_->ExecLot(lot);
  for (std::size_t i = 0; i < lot.taille(); ++i) {
    bool const mauvaise = std::find(mauvaises.begin(), mauvaises.end(), i) != mauvaises.end();
    ASSERT_EQ(lot.issue(i).etat, mauvaise ? Etat::Echouee : Etat::Reussie) << i;
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM lignes_l"), "9997");
}

// Outside a transaction a statement's own transaction may fail at its end
// (a deferred check): the statement failed, and the next one runs.
TEST_F(Pipeline, AFailureAtCommitIsTheStatementsOwn) {
  Lot lot;
  for (int parent : {1, 99, 1}) lot.ajoute(L"INSERT INTO enfant_l VALUES ($1)", {parent});
  sgbd_->ExecLot(lot);
  EXPECT_EQ(lot.issue(0).etat, Etat::Reussie);
  EXPECT_EQ(lot.issue(1).etat, Etat::Echouee);
  EXPECT_EQ(lot.issue(1).etatSql, "23503");
  EXPECT_EQ(lot.issue(2).etat, Etat::Reussie);
  EXPECT_EQ(valeur("SELECT count(*) FROM enfant_l"), "2");
}

TEST_F(Pipeline, AStatementThatCannotBePreparedFailsWithItsReason) {
  std::wstring const faute = L"SELEC texte FROM suite_l WHERE texte = $1";
  for (bool const transaction : {false, true}) {
    SCOPED_TRACE(transaction);
    if (transaction) sgbd_->BeginTransaction();
    Lot lot;
    lot.ajoute(insertionSuite, {L"a"});
    lot.ajoute(faute, {L"x"});
    lot.ajoute(insertionSuite, {L"b"});
    lot.ajoute(faute, {L"y"});
    sgbd_->ExecLot(lot);
    EXPECT_EQ(lot.issue(0).etat, Etat::Reussie);
    EXPECT_EQ(lot.issue(1).etat, Etat::Echouee);
    EXPECT_EQ(lot.issue(1).etatSql, "42601");
    EXPECT_NE(lot.issue(1).message.find(L"syntax error"), std::wstring::npos);
    if (transaction) {
      EXPECT_EQ(lot.issue(2).etat, Etat::Ignoree);
      EXPECT_EQ(lot.issue(3).etat, Etat::Ignoree);
      sgbd_->Rollback();
    } else {
      EXPECT_EQ(lot.issue(2).etat, Etat::Reussie);
      // Not prepared: it fails with the same reason.
      EXPECT_EQ(lot.issue(3).etat, Etat::Echouee);
      EXPECT_EQ(lot.issue(3).message, lot.issue(1).message);
    }
    EXPECT_EQ(preparees(faute), 0);
  }
  EXPECT_EQ(valeur("SELECT string_agg(texte, ',' ORDER BY id) FROM suite_l"), "a,b");
}

TEST_F(Pipeline, RowsComeBackFromReturningAndQueries) {
  Lot lot;
  lot.ajoute(L"INSERT INTO suite_l (texte) VALUES ($1) RETURNING id, texte", {L"premier"});
  lot.ajoute(insertionSuite, {L"second"});
  lot.ajoute(L"SELECT texte FROM suite_l ORDER BY id");
  sgbd_->ExecLot(lot);
  ASSERT_TRUE(lot.issue(0).lignes);
  EXPECT_EQ(lot.issue(0).lignes->ValeurColonne(L"texte").Chaine(), L"premier");
  EXPECT_EQ(std::to_string(lot.issue(0).lignes->ValeurColonne(L"id").Entier()),
            valeur("SELECT id FROM suite_l WHERE texte = 'premier'"));
  EXPECT_FALSE(lot.issue(1).lignes);
  EXPECT_EQ(lot.issue(1).commande, L"INSERT 0 1");
  ASSERT_TRUE(lot.issue(2).lignes);
  EXPECT_EQ(lot.issue(2).lignes->NombreLignes(), 2);
}

TEST_F(Pipeline, AHandlerThatThrowsStopsTheBatchAndLeavesTheLinkUsable) {
  Lot lot;
  std::vector<std::size_t> appels;
  for (std::size_t i = 0; i < 1000; ++i) {
    lot.ajoute(insertionSuite, {L"n° " + std::to_wstring(i)}, [&appels, i](Lot::Issue const&) {
      appels.push_back(i);
      if (i == 10) throw std::runtime_error("arrêt");
    });
  }
  EXPECT_THROW(sgbd_->ExecLot(lot), std::runtime_error);
  EXPECT_EQ(appels.size(), 11u);
  for (std::size_t i = 11; i < lot.taille(); ++i) {
    EXPECT_TRUE(lot.issue(i).etat == Etat::Reussie || lot.issue(i).etat == Etat::NonEnvoyee) << i;
  }
  long long reussies = 0;
  for (std::size_t i = 0; i < lot.taille(); ++i) reussies += lot.issue(i).etat == Etat::Reussie;
  EXPECT_EQ(valeur("SELECT count(*) FROM suite_l"), std::to_string(reussies));
  EXPECT_EQ(premiere(*sgbd_, L"SELECT 'encore là'"), L"encore là");
}

// Statements and answers of megabytes, both ways at once: neither side can
// wait for the other to read.
TEST_F(Pipeline, PayloadsLargerThanTheSocketBuffersDoNotLockTheLink) {
  std::size_t const taille = 1 << 20;
  for (bool const transaction : {false, true}) {
    SCOPED_TRACE(transaction);
    if (transaction) sgbd_->BeginTransaction();
    Lot lot;
    for (int i = 0; i < 12; ++i) {
      std::wstring texte(taille, static_cast<wchar_t>(L'a' + i));
      texte[0] = L'é';
      lot.ajoute(L"SELECT $1::text AS texte, length($1::text) AS longueur", {texte});
    }
    sgbd_->ExecLot(lot);
    for (std::size_t i = 0; i < lot.taille(); ++i) {
      ASSERT_EQ(lot.issue(i).etat, Etat::Reussie) << i;
      bd::Vue const& vue = *lot.issue(i).lignes;
      EXPECT_EQ(vue.ValeurColonne(L"longueur").Entier(), static_cast<long long>(taille));
      std::wstring const texte = vue.ValeurColonne(L"texte").Chaine();
      ASSERT_EQ(texte.size(), taille);
      EXPECT_EQ(texte[0], L'é');
      EXPECT_EQ(texte[taille - 1], static_cast<wchar_t>(L'a' + i));
    }
    if (transaction) sgbd_->Commit();
  }
}

// The server's process ends in the middle of a batch: the statements
// before it ran once, nothing after it is sent again, the link is new and
// prepares its statements again.
TEST_F(Pipeline, ALinkLostOutsideATransactionSendsNothingAgain) {
  std::string const ancien = pid();
  long long const avant = sequence();
  Lot lot = lotAvecPerte(100, 50);
  JournalDeTest journal;
  Echec const e = echec([&] { sgbd_->ExecLot(lot); });
  EXPECT_EQ(e.base, L"PostgreSQL");
  EXPECT_EQ(e.message,
            L"La connexion au serveur a été perdue : les instructions restées sans réponse ont peut-être été "
            L"enregistrées. Elles ne sont pas envoyées à nouveau.");
  EXPECT_TRUE(journal.contient(L"INFO Reconnexion réussie."));
  // The statements before the loss ran, once (the counts below). Their
  // answers are read unless the link is reset first: the server ends with
  // statements it never read still in its socket, and the system may then
  // drop what it had sent. So the answered ones come first, then the
  // unanswered ones.
  std::size_t repondues = 0;
  while (repondues < 50 && lot.issue(repondues).etat == Etat::Reussie) ++repondues;
  for (std::size_t i = repondues; i < 50; ++i) EXPECT_EQ(lot.issue(i).etat, Etat::SansReponse) << i;
  for (std::size_t i = 50; i < 100; ++i) {
    EXPECT_TRUE(lot.issue(i).etat == Etat::SansReponse || lot.issue(i).etat == Etat::NonEnvoyee) << i;
  }
  EXPECT_EQ(sequence(), avant + 50);
  EXPECT_EQ(valeur("SELECT count(*) FROM suite_l"), "50");

  EXPECT_NE(pid(), ancien);
  EXPECT_EQ(preparees(insertionSuite), 0);
  Lot reste = lot.reste(51);
  sgbd_->ExecLot(reste);
  EXPECT_EQ(reste.premierEchec(), reste.taille());
  EXPECT_EQ(preparees(insertionSuite), 1);
  EXPECT_EQ(valeur("SELECT count(*) FROM suite_l"), "99");
}

TEST_F(Pipeline, ALinkLostInsideATransactionLosesItWhole) {
  long long const avant = sequence();
  sgbd_->BeginTransaction();
  Lot lot = lotAvecPerte(100, 50);
  Echec const e = echec([&] { sgbd_->ExecLot(lot); });
  EXPECT_EQ(e.base, L"PostgreSQL");
  EXPECT_EQ(e.message, L"La connexion au serveur a été perdue : la transaction en cours est annulée.");
  // Until the caller ends it, nothing runs outside the transaction it
  // believes open.
  Lot encore;
  encore.ajoute(insertionSuite, {L"hors transaction"});
  EXPECT_EQ(echec([&] { sgbd_->ExecLot(encore); }).message, e.message);
  EXPECT_TRUE(sgbd_->EnTransaction());
  sgbd_->Rollback();
  EXPECT_EQ(sequence(), avant + 50);
  EXPECT_EQ(valeur("SELECT count(*) FROM suite_l"), "0");

  sgbd_->BeginTransaction();
  sgbd_->ExecLot(encore);
  sgbd_->Commit();
  EXPECT_EQ(encore.issue(0).etat, Etat::Reussie);
  EXPECT_EQ(valeur("SELECT string_agg(texte, ',') FROM suite_l"), "hors transaction");
}

// A link lost while idle is found by the batch's first statement: a batch
// is not sent again even then (it may have run in part).
TEST_F(Pipeline, ALinkLostWhileIdleFailsTheBatchOnce) {
  sgbd_->ExecPrepare(insertionSuite, {L"avant"});
  tueServeur(pid());
  Lot lot;
  for (int i = 0; i < 3; ++i) lot.ajoute(insertionSuite, {L"pendant"});
  EXPECT_TRUE(echec([&] { sgbd_->ExecLot(lot); }).leve);
  EXPECT_EQ(valeur("SELECT string_agg(texte, ',') FROM suite_l"), "avant");
  Lot apres;
  apres.ajoute(insertionSuite, {L"après"});
  sgbd_->ExecLot(apres);
  EXPECT_EQ(valeur("SELECT string_agg(texte, ',' ORDER BY id) FROM suite_l"), "avant,après");
}

TEST_F(Pipeline, ABatchWithTheNulCharacterSendsNothing) {
  Lot lot;
  lot.ajoute(insertionSuite, {L"bon"});
  lot.ajoute(insertionSuite, {std::wstring(L"mau") + L'\0' + L"vais"});
  Echec const e = echec([&] { sgbd_->ExecLot(lot); });
  EXPECT_EQ(e.message, L"Le paramètre $1 contient le caractère nul, qu'aucun texte de la base ne peut contenir.");
  EXPECT_EQ(lot.issue(0).etat, Etat::NonEnvoyee);
  EXPECT_EQ(valeur("SELECT count(*) FROM suite_l"), "0");
  Lot vide;
  sgbd_->ExecLot(vide);
}

}  // namespace
}  // namespace zyl::test
