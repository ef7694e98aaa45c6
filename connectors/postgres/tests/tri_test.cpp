// Sort texts of settings that the test server refuses: the statement runs
// once more with the key's default order, inside a transaction from a
// savepoint, and only a refusal of what the statement says is run again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"

namespace zyl::test {
namespace {

using metier::tri::AvecOrdreDeReglage;
using metier::tri::OrdreDeReglage;

class TriRefuse : public AvecBase<TriRefuse> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    base().connecte().execute(
        "CREATE TABLE pesees (id integer, nom text, poids integer);"
        "CREATE TABLE traces (n integer);");
  }

  void SetUp() override {
    base().connecte().execute(
        "DELETE FROM pesees; DELETE FROM traces;"
        "INSERT INTO pesees VALUES (1, 'b', 500), (2, 'c', 900), (3, 'a', 100)");
    sgbd_->Connecte(L"tri_test");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  // The ids of the weighings in the order the setting asks, through the
  // helper; appels counts the runs, true for those with the setting.
  std::string ids(OrdreDeReglage const& ordre, std::vector<bool>& appels, std::wstring const& table = L"pesees") {
    std::string resultat;
    AvecOrdreDeReglage(*sgbd_, ordre, [&](bool avecReglage) {
      appels.push_back(avecReglage);
      auto const vue = sgbd_->OpenSQL(L"SELECT id FROM " + table + L" ORDER BY " +
                                      (avecReglage ? ordre.texte : ordre.parDefaut));
      resultat.clear();
      for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
        resultat += std::to_string(vue->ValeurColonne(L"id").Entier());
      }
    });
    return resultat;
  }
  static OrdreDeReglage reglage(std::wstring const& texte) {
    return {L"essai.xml", L"liste/ordre", texte, L"poids DESC"};
  }
  static int lignesDeRefus(JournalDeTest const& journal) {
    return lignesCommencant(journal, L"ERREUR Clé de tri refusée");
  }
  static int lignesErreur(JournalDeTest const& journal) { return lignesCommencant(journal, L"ERREUR "); }
  static int lignesCommencant(JournalDeTest const& journal, std::wstring const& debut) {
    int n = 0;
    for (std::wstring const& l : journal.lignes()) n += l.rfind(debut, 0) == 0 ? 1 : 0;
    return n;
  }
  static std::string valeur(std::string const& sql) { return *base().connecte().valeur(sql); }
  std::string pid() const { return toUtf8(premiere(*sgbd_, L"SELECT pg_backend_pid()")); }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

// Each text the server refuses, outside and inside a transaction: the line
// with the server's sentence, the only ERREUR line written, the default
// order, and the transaction's earlier work kept. Guards against a refused
// text stopping the work, against a transaction lost to the refusal, and
// against the connector's and the exception's lines written beside the
// one line (three in all, before).
TEST_F(TriRefuse, ARefusedTextGivesTheLineAndTheDefaultOrder) {
  struct Cas {
    std::wstring texte;
    std::wstring serveur;  // the server's sentence
  };
  std::vector<Cas> const cas = {
      {L"poidtotal DESC", L"column \"poidtotal\" does not exist"},
      {L"0", L"ORDER BY position 0 is not in select list"},
      {L"LOWER()", L"function lower() does not exist"},
      {L"SUBSTR(nom, 1, -1)", L"negative substring length not allowed"},
  };
  for (bool const enTransaction : {false, true}) {
    for (Cas const& c : cas) {
      SCOPED_TRACE(toUtf8(c.texte) + (enTransaction ? " in a transaction" : ""));
      JournalDeTest journal;
      if (enTransaction) {
        sgbd_->BeginTransaction();
        sgbd_->ExecSQL(L"INSERT INTO traces VALUES (1)");
      }
      std::vector<bool> appels;
      EXPECT_EQ(ids(reglage(c.texte), appels), "213");
      EXPECT_EQ(appels, (std::vector<bool>{true, false}));
      EXPECT_EQ(journal.compte(L"ERREUR Clé de tri refusée par le serveur dans essai.xml liste/ordre : " + c.texte +
                               L" : " + c.serveur),
                1)
          << journal.brut();
      EXPECT_EQ(lignesErreur(journal), 1) << journal.brut();
      if (enTransaction) {
        EXPECT_FALSE(sgbd_->EnIsolement());
        sgbd_->ExecSQL(L"INSERT INTO traces VALUES (2)");
        sgbd_->Commit();
        EXPECT_EQ(valeur("SELECT string_agg(n::text, ',' ORDER BY n) FROM traces"), "1,2");
        base().connecte().execute("DELETE FROM traces");
      }
    }
  }
}

// False positives: a valid text, and the default itself, run once and
// write nothing; a statement that fails for another cause than its order
// (a missing table) reports its own failure, without the line.
TEST_F(TriRefuse, WhatTheTextDidNotCauseIsNotBlamedOnIt) {
  JournalDeTest journal;
  std::vector<bool> appels;
  EXPECT_EQ(ids(reglage(L"nom ASC"), appels), "312");
  EXPECT_EQ(appels, (std::vector<bool>{true}));

  appels.clear();
  OrdreDeReglage const defaut{L"essai.xml", L"liste/ordre", L"poidtotal", L"poidtotal"};
  std::wstring const message = refus([&] { ids(defaut, appels); }, L"Erreur de base de données");
  EXPECT_NE(message.find(L"poidtotal"), std::wstring::npos) << toUtf8(message);
  EXPECT_EQ(appels, (std::vector<bool>{true})) << "the default is not run twice";

  appels.clear();
  std::wstring const absente =
      refus([&] { ids(reglage(L"nom ASC"), appels, L"absente"); }, L"Erreur de base de données");
  EXPECT_NE(absente.find(L"relation \"absente\" does not exist"), std::wstring::npos) << toUtf8(absente);
  EXPECT_EQ(lignesDeRefus(journal), 0) << journal.brut();
}

// Failures of another kind reach the caller at once, never run again: a
// missing permission, a link lost inside a transaction, a link that cannot
// be made again, and a refusal inside a piece the caller isolates.
TEST_F(TriRefuse, OtherFailuresAreNotRunAgain) {
  std::string const role = "lecteur_" + base().nom();
  BaseDeTest::administre("DROP ROLE IF EXISTS " + role);
  BaseDeTest::administre("CREATE ROLE " + role + " NOLOGIN");
  {
    JournalDeTest journal;
    std::vector<bool> appels;
    sgbd_->ExecSQL(toUtf16("SET ROLE " + role));
    std::wstring const message = refus([&] { ids(reglage(L"nom ASC"), appels); }, L"Erreur de base de données");
    EXPECT_NE(message.find(L"permission denied"), std::wstring::npos) << toUtf8(message);
    EXPECT_EQ(appels, (std::vector<bool>{true}));
    EXPECT_EQ(lignesDeRefus(journal), 0);
    sgbd_->ExecSQL(L"RESET ROLE");
  }
  BaseDeTest::administre("DROP ROLE " + role);

  {
    sgbd_->BeginTransaction();
    tueServeur(pid());
    std::vector<bool> appels;
    Echec const e = echec([&] { ids(reglage(L"poidtotal DESC"), appels); });
    EXPECT_EQ(e.message, L"La connexion au serveur a été perdue : la transaction en cours est annulée.");
    EXPECT_EQ(appels, (std::vector<bool>{true}));
    sgbd_->Rollback();
  }

  {
    JournalDeTest journal;
    sgbd_->BeginTransaction();
    sgbd_->DebutIsolement();
    std::vector<bool> appels;
    EXPECT_TRUE(echec([&] { ids(reglage(L"poidtotal DESC"), appels); }).leve);
    EXPECT_EQ(appels, (std::vector<bool>{true}));
    EXPECT_TRUE(sgbd_->EnIsolement()) << "the caller's piece is the caller's";
    sgbd_->AnnuleIsolement();
    sgbd_->FinIsolement();
    sgbd_->Commit();
    EXPECT_EQ(lignesDeRefus(journal), 0);
  }

  {
    std::string const nom = base().nom();
    BaseDeTest::administre("ALTER DATABASE " + nom + " ALLOW_CONNECTIONS false");
    tueServeur(pid());
    std::vector<bool> appels;
    Echec const e = echec([&] { ids(reglage(L"poidtotal DESC"), appels); });
    BaseDeTest::administre("ALTER DATABASE " + nom + " ALLOW_CONNECTIONS true");
    EXPECT_EQ(e.message, L"Impossible de se reconnecter au serveur");
    EXPECT_EQ(appels, (std::vector<bool>{true}));
  }
}

// A link cut between the run the server refused and the run with the
// default order: what stopped the second run reaches the caller, never the
// refusal put aside before it ("column ... does not exist" for a link that
// could not be made again). Outside a transaction a link made again runs
// the default order there, with the line; inside one the transaction went
// with the link.
TEST_F(TriRefuse, ALinkLostBetweenTheTwoRunsIsWhatTheCallerHears) {
  struct Cas {
    char const* nom;
    bool enTransaction;
    bool reconnexionPossible;
    std::wstring echec;  // empty: the work goes through
    std::vector<bool> appels;
  };
  std::vector<Cas> const cas = {
      {"outside, no new link", false, false, L"Impossible de se reconnecter au serveur", {true, false}},
      {"inside a transaction",
       true,
       true,
       L"La connexion au serveur a été perdue : la transaction en cours est annulée.",
       {true}},
      {"outside, a new link", false, true, L"", {true, false}},
  };
  std::string const nom = base().nom();
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    JournalDeTest journal;
    if (c.enTransaction) sgbd_->BeginTransaction();
    std::string const processus = pid();
    OrdreDeReglage const ordre = reglage(L"poidtotal DESC");
    std::vector<bool> appels;
    std::string resultat;
    std::wstring message;
    try {
      AvecOrdreDeReglage(*sgbd_, ordre, [&](bool avecReglage) {
        appels.push_back(avecReglage);
        try {
          auto const vue =
              sgbd_->OpenSQL(L"SELECT id FROM pesees ORDER BY " + (avecReglage ? ordre.texte : ordre.parDefaut));
          for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
            resultat += std::to_string(vue->ValeurColonne(L"id").Entier());
          }
        } catch (...) {
          // The refusal is in; the link goes before the next run.
          if (!c.reconnexionPossible) BaseDeTest::administre("ALTER DATABASE " + nom + " ALLOW_CONNECTIONS false");
          tueServeur(processus);
          throw;
        }
      });
    } catch (except::BDException const& e) {
      message = e.getMessage();
    }
    if (!c.reconnexionPossible) BaseDeTest::administre("ALTER DATABASE " + nom + " ALLOW_CONNECTIONS true");
    EXPECT_EQ(message, c.echec);
    EXPECT_EQ(appels, c.appels);
    EXPECT_EQ(resultat, c.echec.empty() ? "213" : "");
    EXPECT_EQ(lignesDeRefus(journal), c.echec.empty() ? 1 : 0) << journal.brut();
    if (c.enTransaction) {
      EXPECT_FALSE(sgbd_->EnIsolement());
      sgbd_->Rollback();
    }
    EXPECT_EQ(premiere(*sgbd_, L"SELECT 'encore là'"), L"encore là");
  }
}

// A refusal met on a link made again (the first link was lost before the
// statement), by the plain path and the one with values: the connector's
// second answer carries the server's code and sentence, so the text is
// known for refused and the default order runs, with the one line for the
// refusal; the connector's line for the lost link stays beside it. Before,
// the second answer had no code and the work stopped; then the lost link's
// line was dropped with the refusal's.
TEST_F(TriRefuse, ARefusalAfterANewLinkGivesTheDefaultOrderAndKeepsTheLinksLine) {
  for (bool const valeurs : {false, true}) {
    SCOPED_TRACE(valeurs ? "with values" : "plain");
    JournalDeTest journal;
    tueServeur(pid());
    OrdreDeReglage const ordre = reglage(L"poidtotal DESC");
    std::vector<bool> appels;
    std::string resultat;
    AvecOrdreDeReglage(*sgbd_, ordre, [&](bool avecReglage) {
      appels.push_back(avecReglage);
      std::wstring const tri = L" ORDER BY " + (avecReglage ? ordre.texte : ordre.parDefaut);
      auto const vue = valeurs ? sgbd_->OpenPrepare(L"SELECT id FROM pesees WHERE poids > $1" + tri, {L"0"})
                               : sgbd_->OpenSQL(L"SELECT id FROM pesees" + tri);
      resultat.clear();
      for (vue->Premier(); !vue->EstFini(); vue->Suivant()) resultat += std::to_string(vue->ValeurColonne(L"id").Entier());
    });
    EXPECT_EQ(resultat, "213");
    EXPECT_EQ(appels, (std::vector<bool>{true, false}));
    EXPECT_TRUE(journal.contient(L"INFO Reconnexion réussie.")) << journal.brut();
    EXPECT_EQ(journal.compte(L"ERREUR Clé de tri refusée par le serveur dans essai.xml liste/ordre : poidtotal DESC : "
                             L"column \"poidtotal\" does not exist"),
              1)
        << journal.brut();
    EXPECT_EQ(lignesErreur(journal), 2) << journal.brut();
    EXPECT_EQ(lignesCommencant(journal, L"ERREUR PQExec a renvoyé 0 ou PQresultStatus n'a pas renvoyé PGRES_TUPLES_OK\n"),
              1)
        << journal.brut();
  }
}

}  // namespace
}  // namespace zyl::test
