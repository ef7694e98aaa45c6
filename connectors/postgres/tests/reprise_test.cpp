// Failures of statements against the test server: what is sent again after
// a lost link, and what is never sent twice.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zyl/bd/Lot.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/RelaisPostgres.h"
#include "zyl/test/Retardateur.h"
#include "zyltest/Horloge.h"

namespace zyl::test {
namespace {

std::wstring const ligneErreur = L"ERREUR PQExec a renvoyé 0 ou PQresultStatus n'a pas renvoyé PGRES_TUPLES_OK\n";
std::wstring const tentative = L"INFO Tentative de reconnexion au serveur...";
std::wstring const reussie = L"INFO Reconnexion réussie.";
std::wstring const transactionPerdue = L"La connexion au serveur a été perdue : la transaction en cours est annulée.";
std::wstring const incertaine =
    L"La connexion au serveur a été perdue avant sa réponse : l'écriture a peut-être été enregistrée. Elle n'est pas "
    L"envoyée à nouveau ; vérifiez avant de la refaire.";

class Reprise : public AvecBase<Reprise> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    base().connecte().execute(
        "CREATE SEQUENCE cle_uniques;"
        "CREATE TABLE uniques (id integer PRIMARY KEY DEFAULT nextval('cle_uniques'), code text UNIQUE);"
        "CREATE TABLE compteur (valeur integer NOT NULL);"
        "CREATE TABLE lignes (n integer);"
        "CREATE TABLE differees (code text UNIQUE DEFERRABLE INITIALLY DEFERRED);"
        "CREATE SEQUENCE cle_ecrites;"
        "CREATE TABLE ecrites (id integer PRIMARY KEY DEFAULT nextval('cle_ecrites'), code text);"
        // A read by its text that writes.
        "CREATE FUNCTION ecrit(c text) RETURNS integer LANGUAGE sql AS"
        " $$ INSERT INTO ecrites(code) VALUES (c) RETURNING id $$;");
  }

  void SetUp() override {
    base().connecte().execute("DELETE FROM uniques; DELETE FROM lignes; DELETE FROM compteur; DELETE FROM differees;"
                              "DELETE FROM ecrites; INSERT INTO compteur VALUES (0)");
    sgbd_->Connecte(L"reprise_test");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  std::string pid() const { return toUtf8(premiere(*sgbd_, L"SELECT pg_backend_pid()")); }
  static std::string valeur(std::string const& sql) { return *base().connecte().valeur(sql); }
  static bool contientDebut(JournalDeTest const& journal, std::wstring const& debut) {
    for (std::wstring const& ligne : journal.lignes()) {
      if (commencePar(ligne, debut)) return true;
    }
    return false;
  }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

TEST_F(Reprise, AStatementThatFailsOnTheServerIsSentOnce) {
  struct Cas {
    std::wstring sql;
    bool lignes;  // through OpenSQL
    std::wstring statut;
  };
  std::vector<Cas> const cas = {
      {L"SELECT * FROM table_absente", false, L"PGRES_FATAL_ERROR"},
      {L"INSERT INTO table_absente VALUES (1)", true, L"PGRES_FATAL_ERROR"},
      {L"", false, L"PGRES_EMPTY_QUERY"},
      {L"UPDATE compteur SET valeur = valeur + 1", true, L"PGRES_COMMAND_OK"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.sql));
    JournalDeTest journal;
    Echec const e = echec([&] { c.lignes ? static_cast<void>(sgbd_->OpenSQL(c.sql)) : sgbd_->ExecSQL(c.sql); });
    EXPECT_EQ(e.base, L"Erreur");
    EXPECT_TRUE(commencePar(e.message, L"La requête a échoué.\n" + c.statut + L"\n")) << toUtf8(e.message);
    EXPECT_TRUE(contientDebut(journal, ligneErreur));
    EXPECT_FALSE(journal.contient(tentative));
  }
  // The update sent through OpenSQL ran once.
  EXPECT_EQ(valeur("SELECT valeur FROM compteur"), "1");
  EXPECT_EQ(premiere(*sgbd_, L"SELECT 'encore là'"), L"encore là");
}

TEST_F(Reprise, PasswordDigestsNeverReachTheLog) {
  std::wstring const empreinte = L"0123456789abcdef0123456789ABCDEF";
  JournalDeTest journal;
  EXPECT_TRUE(echec([&] {
    sgbd_->OpenSQL(L"SELECT * FROM table_absente WHERE motdepasse = '" + empreinte + L"'");
  }).leve);
  sgbd_->ExecSQL(L"UPDATE compteur SET valeur = length('" + empreinte + L"')");
  bool masque = false;
  for (std::wstring const& ligne : journal.lignes()) {
    EXPECT_EQ(ligne.find(L"0123456789abcdef"), std::wstring::npos) << toUtf8(ligne);
    masque = masque || ligne.find(L"'********'") != std::wstring::npos;
  }
  EXPECT_TRUE(masque);
  EXPECT_EQ(valeur("SELECT valeur FROM compteur"), "32");
}

TEST_F(Reprise, AUniqueViolationInsideATransactionRaisesAtOnce) {
  sgbd_->BeginTransaction();
  sgbd_->ExecSQL(L"INSERT INTO uniques(code) VALUES ('a')");
  std::string const avant = valeur("SELECT last_value FROM cle_uniques");
  JournalDeTest journal;
  Echec const e = echec([&] { sgbd_->ExecSQL(L"INSERT INTO uniques(code) VALUES ('a')"); });
  EXPECT_EQ(e.base, L"Erreur");
  EXPECT_NE(e.message.find(L"uniques_code_key"), std::wstring::npos) << toUtf8(e.message);
  // One INSERT reached the server: the sequence moved by one.
  EXPECT_EQ(std::stoll(valeur("SELECT last_value FROM cle_uniques")), std::stoll(avant) + 1);
  EXPECT_FALSE(journal.contient(tentative));
  EXPECT_TRUE(sgbd_->EnTransaction());
  sgbd_->Rollback();
  EXPECT_EQ(valeur("SELECT count(*) FROM uniques"), "0");
  sgbd_->ExecSQL(L"INSERT INTO uniques(code) VALUES ('b')");
  EXPECT_EQ(valeur("SELECT count(*) FROM uniques"), "1");
}

TEST_F(Reprise, AScriptLeavingItsOwnBlockOpenIsRolledBack) {
  EXPECT_TRUE(echec([&] {
    sgbd_->ExecSQL(L"BEGIN; INSERT INTO lignes VALUES (1); INSERT INTO table_absente VALUES (1);");
  }).leve);
  // The next statement runs alone and is committed at once.
  sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (2)");
  EXPECT_EQ(valeur("SELECT string_agg(n::text, ',') FROM lignes"), "2");
}

TEST_F(Reprise, ALinkLostBetweenTwoStatementsIsResetOnceWithItsSettings) {
  std::string const ancien = pid();
  boost::shared_ptr<bd::Vue> const avant = sgbd_->OpenSQL(L"SELECT generate_series(1, 2) AS n");
  tueServeur(ancien);
  JournalDeTest journal;
  boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(
      L"SELECT pg_backend_pid() AS pid, 'été ✓' AS texte, current_setting('DateStyle') AS dates,"
      L" current_setting('client_encoding') AS encodage, current_setting('standard_conforming_strings') AS chaines,"
      L" current_setting('TimeZone') AS zone, '05/04/2024'::date AS jour");
  EXPECT_NE(toUtf8(vue->ValeurColonne(L"pid").Chaine()), ancien);
  EXPECT_EQ(vue->ValeurColonne(L"texte").Chaine(), L"été ✓");
  EXPECT_EQ(vue->ValeurColonne(L"dates").Chaine(), L"ISO, DMY");
  EXPECT_EQ(vue->ValeurColonne(L"encodage").Chaine(), L"UTF8");
  EXPECT_EQ(vue->ValeurColonne(L"chaines").Chaine(), L"on");
  EXPECT_EQ(vue->ValeurColonne(L"zone").Chaine(), L"Europe/Paris");
  EXPECT_EQ(vue->ValeurColonne(L"jour").Chaine(), L"05/04/2024 00:00:00");
  EXPECT_TRUE(contientDebut(journal, ligneErreur));
  EXPECT_TRUE(journal.contient(tentative));
  EXPECT_TRUE(journal.contient(reussie));
  EXPECT_TRUE(sgbd_->EstConnecte());
  // A view of the old link is still whole.
  avant->DeplaceSur(1);
  EXPECT_EQ(avant->ValeurColonne(L"n").Entier(), 2);
}

// The program's local time at the minute, as the server writes it.
std::string minuteLocale() {
  std::time_t const t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char texte[32];
  std::strftime(texte, sizeof texte, "%Y-%m-%d %H:%M", &local);
  return texte;
}

// Whatever zone the database gives its sessions, the connection's session
// runs in the program's: the server's clock reads as the program's local
// time, before and after a reset of the link.
TEST_F(Reprise, TheSessionRunsInTheProgramsZoneAcrossAReset) {
  struct Cas {
    char const* programme;
    char const* serveur;
  } const cas[] = {{"UTC", "Europe/Paris"}, {"Europe/Paris", "UTC"}};
  std::string const nom = base().nom();
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.programme);
    BaseDeTest::administre("ALTER DATABASE " + nom + " SET timezone TO '" + c.serveur + "'");
    FuseauDeTest const fuseau(c.programme);
    sgbd_->Deconnecte();
    sgbd_->Connecte(L"reprise_test");
    EXPECT_EQ(valeur("SHOW TimeZone"), c.serveur);
    for (bool const apresReprise : {false, true}) {
      SCOPED_TRACE(apresReprise ? "after a reset" : "at connect");
      if (apresReprise) tueServeur(pid());
      std::string const avant = minuteLocale();
      boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(
          L"SELECT current_setting('TimeZone') AS zone, to_char(now(), 'YYYY-MM-DD HH24:MI') AS minute,"
          L" to_char(localtimestamp, 'YYYY-MM-DD HH24:MI') AS locale");
      std::string const apres = minuteLocale();
      EXPECT_EQ(toUtf8(vue->ValeurColonne(L"zone").Chaine()), c.programme);
      for (wchar_t const* colonne : {L"minute", L"locale"}) {
        std::string const lue = toUtf8(vue->ValeurColonne(colonne).Chaine());
        EXPECT_TRUE(lue == avant || lue == apres) << lue << " read, " << avant << " local";
      }
    }
  }
  BaseDeTest::administre("ALTER DATABASE " + nom + " RESET timezone");
}

TEST_F(Reprise, AStatementThatFailsAgainAfterTheResetRaisesWithBothTexts) {
  tueServeur(pid());
  JournalDeTest journal;
  Echec const e = echec([&] { sgbd_->ExecSQL(L"SELECT * FROM table_absente"); });
  EXPECT_EQ(e.base, L"Erreur");
  EXPECT_TRUE(commencePar(e.message,
                          L"Impossible de se reconnecter au serveur et de réexécuter la requête malgré une tentative de "
                          L"reconnexion.\nPGRES_FATAL_ERROR\n"))
      << toUtf8(e.message);
  EXPECT_TRUE(journal.contient(reussie));
}

// The failure of the statement sent again on the new link tells what the
// same failure on a live link tells: the server's code and sentence, by
// which callers know a refused text or a lock conflict. Before, it had
// neither, and a refused sort text stopped the work after a reconnection.
TEST_F(Reprise, AFailureOnTheNewLinkCarriesTheServersCodeAsOnTheFirst) {
  sgbd_->ExecSQL(L"INSERT INTO uniques(code) VALUES ('pris')");
  struct Cas {
    char const* nom;
    std::function<void()> envoi;
    std::wstring etat;
  };
  std::vector<Cas> const cas = {
      {"ExecSQL", [&] { sgbd_->ExecSQL(L"SELECT * FROM table_absente"); }, L"42P01"},
      {"OpenSQL", [&] { sgbd_->OpenSQL(L"SELECT 1/0"); }, L"22012"},
      {"ExecPrepare", [&] { sgbd_->ExecPrepare(L"INSERT INTO uniques(code) VALUES ($1)", {L"pris"}); }, L"23505"},
      {"OpenPrepare", [&] { sgbd_->OpenPrepare(L"SELECT * FROM table_absente WHERE code = $1", {L"x"}); }, L"42P01"},
  };
  auto const leve = [](std::function<void()> const& envoi) -> except::BDException {
    try {
      envoi();
    } catch (except::BDException const& e) {
      return e;
    }
    ADD_FAILURE() << "no BDException";
    return except::BDException(L"", L"", L"");
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    except::BDException const premier = leve(c.envoi);
    tueServeur(pid());
    JournalDeTest journal;
    except::BDException const second = leve(c.envoi);
    EXPECT_TRUE(journal.contient(reussie));
    EXPECT_TRUE(commencePar(second.getMessage(), L"Impossible de se reconnecter au serveur et de réexécuter la "
                                                 L"requête malgré une tentative de reconnexion.\n"))
        << toUtf8(second.getMessage());
    EXPECT_EQ(premier.getEtatSQL(), c.etat);
    EXPECT_FALSE(premier.getMessageServeur().empty());
    EXPECT_EQ(second.getEtatSQL(), premier.getEtatSQL());
    EXPECT_EQ(second.getMessageServeur(), premier.getMessageServeur());
  }
}

// A write sent alone whose answer is lost once the server ran it (a relay
// in front of the server, the server keeping the cut link's session), by
// every way a statement goes. Lost before its COMMIT, the renewed link
// ends the old session and its transaction, and the write runs again,
// once; its COMMIT's answer lost, the server tells that it committed.
// Either way it is stored once, without an error, and the rows it returns
// are the ones stored. Before, it went again blind on the new link: stored
// twice, or refused by its own row ("duplicate key").
TEST_F(Reprise, AWriteSentAloneWhoseAnswerIsLostIsStoredOnce) {
  auto const relais = relaisDeTest();
  relais->gardeSessionsPerdues(true);
  auto const parRelais = connecteParRelais(base(), *relais);
  auto const id = [](boost::shared_ptr<bd::Vue> const& vue) { return vue->ValeurColonne(0).Entier(); };
  struct Voie {
    char const* nom;
    // Writes the code; the id it returns, 0 for none.
    std::function<long long(std::wstring const&)> ecrit;
    int lignes;  // the rows it writes
  };
  std::vector<Voie> const voies = {
      {"ExecSQL", [&](std::wstring const& c) {
         parRelais->ExecSQL(L"INSERT INTO ecrites(code) VALUES ('" + c + L"')");
         return 0LL;
       }, 1},
      {"OpenSQL", [&](std::wstring const& c) {
         return id(parRelais->OpenSQL(L"INSERT INTO ecrites(code) VALUES ('" + c + L"') RETURNING id"));
       }, 1},
      {"ExecPrepare", [&](std::wstring const& c) {
         parRelais->ExecPrepare(L"INSERT INTO ecrites(code) VALUES ($1)", {c});
         return 0LL;
       }, 1},
      {"OpenPrepare", [&](std::wstring const& c) {
         return id(parRelais->OpenPrepare(L"INSERT INTO ecrites(code) VALUES ($1) RETURNING id", {c}));
       }, 1},
      {"a script", [&](std::wstring const& c) {
         return id(parRelais->OpenSQL(L"INSERT INTO ecrites(code) VALUES ('" + c + L"');\nINSERT INTO ecrites(code) "
                                      L"VALUES ('" + c + L"-2');\nSELECT currval('cle_ecrites') AS id"));
       }, 2},
      {"a read that writes", [&](std::wstring const& c) {
         return id(parRelais->OpenSQL(L"SELECT ecrit('" + c + L"') AS id"));
       }, 1},
      {"a read with values that writes", [&](std::wstring const& c) {
         return id(parRelais->OpenPrepare(L"SELECT ecrit($1) AS id", {c}));
       }, 1},
  };
  int pertes = 0;
  for (Voie const& v : voies) {
    for (bool const auCommit : {false, true}) {
      std::string const code = std::string(v.nom) + (auCommit ? ", commit" : ", instruction");
      SCOPED_TRACE(code);
      relais->perdReponse(auCommit ? "COMMIT;" : code);
      JournalDeTest journal;
      long long const rendu = v.ecrit(toUtf16(code));
      EXPECT_EQ(relais->pertes(), ++pertes);
      EXPECT_TRUE(journal.contient(reussie)) << journal.brut();
      EXPECT_EQ(valeur("SELECT count(*) FROM ecrites WHERE code LIKE '" + code + "%'"), std::to_string(v.lignes));
      if (rendu != 0) {
        EXPECT_EQ(std::to_string(rendu),
                  valeur("SELECT max(id) FROM ecrites WHERE code LIKE '" + code + "%'"));
      }
    }
  }
  relais->libereSessionsGardees();
}

// A write whose fate cannot be learned is never sent again, and the caller
// reads that it may have been stored (it was): a text carrying its own
// transaction, its answer lost; a COMMIT whose answer is lost where no new
// link can be made. A write lost before its COMMIT with no new link is the
// link's error, with nothing stored. Before, the first went again and
// stored its row twice without a word, and the others, sent alone, were
// stored while the caller read that the link could not be renewed.
TEST_F(Reprise, AWriteWhoseFateCannotBeLearnedIsNeverSentAgain) {
  struct Cas {
    char const* nom;
    std::function<void(bd::Sgbd&)> ecrit;
    std::string marque;
    bool fermer;  // no new link after the loss
    std::wstring base;
    std::wstring message;
    std::string stockees;
  };
  std::vector<Cas> const cas = {
      {"its own transaction",
       [](bd::Sgbd& s) { s.ExecSQL(L"BEGIN; INSERT INTO ecrites(code) VALUES ('propre'); COMMIT;"); }, "'propre'",
       false, L"PostgreSQL", incertaine, "1"},
      {"the COMMIT, no new link", [](bd::Sgbd& s) { s.ExecSQL(L"INSERT INTO ecrites(code) VALUES ('valide')"); },
       "COMMIT;", true, L"PostgreSQL", incertaine, "1"},
      {"the COMMIT of values, no new link",
       [](bd::Sgbd& s) { s.ExecPrepare(L"INSERT INTO ecrites(code) VALUES ($1)", {L"valeurs"}); }, "COMMIT;", true,
       L"PostgreSQL", incertaine, "1"},
      {"before the COMMIT, no new link",
       [](bd::Sgbd& s) { s.ExecSQL(L"INSERT INTO ecrites(code) VALUES ('avant')"); }, "'avant'", true, L"PostgreSQL",
       L"Impossible de se reconnecter au serveur", "0"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    base().connecte().execute("DELETE FROM ecrites");
    auto const relais = relaisDeTest();
    auto const parRelais = connecteParRelais(base(), *relais);
    relais->perdReponse(c.marque, {}, c.fermer);
    Echec const e = echec([&] { c.ecrit(*parRelais); });
    EXPECT_EQ(relais->pertes(), 1);
    EXPECT_EQ(e.base, c.base);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(valeur("SELECT count(*) FROM ecrites"), c.stockees);
    if (!c.fermer) {
      // The link is new and usable.
      parRelais->ExecSQL(L"INSERT INTO ecrites(code) VALUES ('ensuite')");
      EXPECT_EQ(valeur("SELECT count(*) FROM ecrites WHERE code = 'ensuite'"), "1");
    }
  }
}

// Reads go again on a renewed link, by every way a read goes: their answer
// lost, or the server stopped (the relay cutting every link and refusing
// connections: the read meanwhile is the link's error) and started again,
// as a form's lookups need.
TEST_F(Reprise, AReadGoesAgainAfterALostAnswerOrAServerRestart) {
  auto const relais = relaisDeTest();
  auto const parRelais = connecteParRelais(base(), *relais);
  struct Voie {
    char const* nom;
    std::function<std::wstring(std::wstring const&)> lit;
  };
  std::vector<Voie> const voies = {
      {"OpenSQL", [&](std::wstring const& c) { return premiere(*parRelais, L"SELECT '" + c + L"'::text"); }},
      {"OpenPrepare",
       [&](std::wstring const& c) { return parRelais->OpenPrepare(L"SELECT $1::text", {c})->ValeurColonne(0).Chaine(); }},
      {"a script", [&](std::wstring const& c) { return premiere(*parRelais, L"SELECT 1; SELECT '" + c + L"'::text"); }},
  };
  int pertes = 0;
  for (Voie const& v : voies) {
    for (bool const redemarrage : {false, true}) {
      std::string const code = std::string(v.nom) + (redemarrage ? ", restart" : ", lost");
      SCOPED_TRACE(code);
      if (redemarrage) {
        relais->arrete(true);
        EXPECT_EQ(echec([&] { v.lit(L"pendant"); }).message, L"Impossible de se reconnecter au serveur");
        relais->arrete(false);
      } else {
        relais->perdReponse(code);
      }
      JournalDeTest journal;
      EXPECT_EQ(v.lit(toUtf16(code)), toUtf16(code));
      EXPECT_TRUE(journal.contient(reussie)) << journal.brut();
      if (!redemarrage) {
        EXPECT_EQ(relais->pertes(), ++pertes);
      }
    }
  }
}

// What the connector takes from a text only spares round trips: the server
// has the last word, and every text runs as it did. A read that writes, a
// statement that cannot run in a transaction block, a block that commits
// itself, a script returning rows, a read locking its rows, session
// settings.
TEST_F(Reprise, EveryKindOfTextRunsAloneAsBefore) {
  sgbd_->ExecSQL(L"VACUUM ecrites");
  sgbd_->ExecSQL(L"CREATE INDEX CONCURRENTLY ecrites_code ON ecrites(code)");
  sgbd_->ExecSQL(L"DROP INDEX CONCURRENTLY ecrites_code");
  sgbd_->ExecSQL(L"DO $$ BEGIN INSERT INTO ecrites(code) VALUES ('do'); COMMIT; END $$");
  std::wstring const lu = premiere(*sgbd_, L"SELECT ecrit('lu') AS id");
  EXPECT_EQ(lu, toUtf16(valeur("SELECT id FROM ecrites WHERE code = 'lu'")));
  std::wstring const script =
      premiere(*sgbd_, L"INSERT INTO ecrites(code) VALUES ('script');\nSELECT currval('cle_ecrites') AS cle");
  EXPECT_EQ(script, toUtf16(valeur("SELECT id FROM ecrites WHERE code = 'script'")));
  EXPECT_EQ(premiere(*sgbd_, L"SELECT code FROM ecrites WHERE code = 'do' FOR UPDATE"), L"do");
  sgbd_->ExecSQL(L"SET application_name = 'reprise'");
  EXPECT_EQ(premiere(*sgbd_, L"SHOW application_name"), L"reprise");
  EXPECT_EQ(valeur("SELECT string_agg(code, ',' ORDER BY id) FROM ecrites"), "do,lu,script");
  // Nothing left open.
  sgbd_->ExecSQL(L"INSERT INTO ecrites(code) VALUES ('fin')");
  EXPECT_EQ(valeur("SELECT count(*) FROM ecrites WHERE code = 'fin'"), "1");
}

// A text carrying its own BEGIN whose link was lost is not sent again and
// leaves no block open on the new link: the next statement runs alone and
// is committed.
TEST_F(Reprise, AScriptCarryingItsOwnBlockIsNotSentAgainOnTheNewLink) {
  tueServeur(pid());
  EXPECT_EQ(echec([&] {
              sgbd_->ExecSQL(L"BEGIN; INSERT INTO lignes VALUES (1); INSERT INTO table_absente VALUES (1);");
            }).message,
            incertaine);
  sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (2)");
  EXPECT_EQ(valeur("SELECT string_agg(n::text, ',') FROM lignes"), "2");
}

TEST_F(Reprise, AResetThatFailsIsReportedAndTheNextStatementTriesAgain) {
  std::string const nom = base().nom();
  BaseDeTest::administre("ALTER DATABASE " + nom + " ALLOW_CONNECTIONS false");
  tueServeur(pid());
  {
    JournalDeTest journal;
    Echec const e = echec([&] { sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (1)"); });
    EXPECT_EQ(e.base, L"PostgreSQL");
    EXPECT_EQ(e.message, L"Impossible de se reconnecter au serveur");
    EXPECT_TRUE(journal.contient(tentative));
    EXPECT_FALSE(journal.contient(reussie));
    EXPECT_FALSE(sgbd_->EstConnecte());
  }
  BaseDeTest::administre("ALTER DATABASE " + nom + " ALLOW_CONNECTIONS true");
  sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (2)");
  EXPECT_TRUE(sgbd_->EstConnecte());
  EXPECT_EQ(valeur("SELECT string_agg(n::text, ',') FROM lignes"), "2");
}

TEST_F(Reprise, ALinkLostInsideATransactionLosesItWhole) {
  sgbd_->BeginTransaction();
  sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (1)");
  tueServeur(pid());
  JournalDeTest journal;
  Echec const perdue = echec([&] { sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (2)"); });
  EXPECT_EQ(perdue.base, L"PostgreSQL");
  EXPECT_EQ(perdue.message, transactionPerdue);
  EXPECT_TRUE(journal.contient(reussie));
  EXPECT_TRUE(sgbd_->EstConnecte());

  // Until the caller ends it, nothing runs outside the transaction it
  // believes open, and it cannot be committed.
  EXPECT_EQ(echec([&] { sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (3)"); }).message, transactionPerdue);
  EXPECT_EQ(echec([&] { sgbd_->Commit(); }).message, transactionPerdue);
  EXPECT_TRUE(sgbd_->EnTransaction());
  sgbd_->Rollback();
  EXPECT_FALSE(sgbd_->EnTransaction());
  EXPECT_EQ(valeur("SELECT count(*) FROM lignes"), "0");

  sgbd_->ExecSQLTrans(L"INSERT INTO lignes VALUES (4)");
  EXPECT_EQ(valeur("SELECT string_agg(n::text, ',') FROM lignes"), "4");
}

TEST_F(Reprise, ARollbackAfterALostLinkLetsTheCallersOwnFailureThrough) {
  // The failure the caller is handling: the lost link itself, or one of its
  // own while the link went down unnoticed.
  for (bool const sienne : {false, true}) {
    SCOPED_TRACE(sienne);
    sgbd_->BeginTransaction();
    sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (1)");
    tueServeur(pid());
    std::vector<std::wstring> lignesRollback;
    auto const travail = [&] {
      try {
        if (sienne) throw std::runtime_error("échec de l'appelant");
        sgbd_->ExecSQL(L"INSERT INTO lignes VALUES (2)");
      } catch (...) {
        JournalDeTest journal;
        sgbd_->Rollback();
        lignesRollback = journal.lignes();
        throw;
      }
    };
    if (sienne) {
      EXPECT_THROW(travail(), std::runtime_error);
      // The ROLLBACK itself met the lost link: its failure is logged, not
      // thrown.
      EXPECT_EQ(std::count_if(lignesRollback.begin(), lignesRollback.end(),
                              [](std::wstring const& l) { return commencePar(l, L"ATTENTION Annulation de la transaction"); }),
                1);
    } else {
      EXPECT_EQ(echec(travail).message, transactionPerdue);
      // Nothing sent: the transaction went with the link.
      ASSERT_EQ(lignesRollback.size(), 1u);
      EXPECT_TRUE(commencePar(lignesRollback[0], L"ATTENTION Annulation de la transaction sur essai : "))
          << toUtf8(lignesRollback[0]);
    }
    EXPECT_FALSE(sgbd_->EnTransaction());
    EXPECT_EQ(valeur("SELECT count(*) FROM lignes"), "0");
  }
  sgbd_->ExecSQLTrans(L"INSERT INTO lignes VALUES (4)");
  EXPECT_EQ(valeur("SELECT string_agg(n::text, ',') FROM lignes"), "4");
}

// The answer lost and the server side of the link kept open, as after a
// network cut that the server never learns of: the renewed link ends the
// old session, so that its locks and its transaction go at once. Before,
// it lived on (for hours without keepalives), and its row lock held every
// other writer.
TEST_F(Reprise, ARenewedLinkEndsTheOldSessionOnTheServer) {
  auto const relais = relaisDeTest();
  relais->gardeSessionsPerdues(true);
  auto const parRelais = connecteParRelais(base(), *relais);
  for (bool const enTransaction : {true, false}) {
    SCOPED_TRACE(enTransaction ? "inside a transaction" : "outside");
    std::string const ancien = toUtf8(premiere(*parRelais, L"SELECT pg_backend_pid()"));
    if (enTransaction) {
      parRelais->BeginTransaction();
      parRelais->ExecSQL(L"UPDATE compteur SET valeur = valeur + 1");
    }
    relais->perdReponse("'perdue'");
    JournalDeTest journal;
    if (enTransaction) {
      EXPECT_EQ(echec([&] { parRelais->ExecSQL(L"SELECT 'perdue'"); }).message, transactionPerdue);
      parRelais->Rollback();
    } else {
      EXPECT_EQ(premiere(*parRelais, L"SELECT 'perdue'"), L"perdue");
    }
    EXPECT_TRUE(journal.contient(reussie));
    EXPECT_EQ(valeur("SELECT count(*) FROM pg_stat_activity WHERE pid = " + ancien), "0");
    // No lock of the old session left: the row is free at once.
    EXPECT_EQ(valeur("SELECT valeur FROM compteur FOR UPDATE NOWAIT"), "0");
    EXPECT_EQ(journal.brut().find("session précédente"), std::string::npos) << journal.brut();
  }
  EXPECT_EQ(relais->pertes(), 2);
  relais->libereSessionsGardees();
}

// The answer to a COMMIT lost once the server ran it: the new session asks
// the server what became of the transaction, by the id learnt before the
// COMMIT. Committed (or nothing written), the commit succeeds with one
// ATTENTION line; rolled back by the server (a deferred check), or an
// answer lost before the COMMIT, it is the lost transaction's error with
// nothing stored. Before, every lost COMMIT answer said the transaction
// was cancelled, although the server had committed it.
TEST_F(Reprise, ALostCommitAnswerIsAskedOfTheServer) {
  auto const relais = relaisDeTest();
  relais->gardeSessionsPerdues(true);
  auto const parRelais = connecteParRelais(base(), *relais);
  std::wstring const confirme = L"ATTENTION La réponse au COMMIT sur relais a été perdue avec la connexion au serveur";
  struct Cas {
    char const* nom;
    std::function<void()> travail;
    std::string marque;        // the statement whose answer is lost
    std::string stocke;        // the rows then stored
    std::wstring ligne;        // the end of the ATTENTION line; empty: the link's error
  };
  auto const ajoute = [&](std::wstring const& code) {
    parRelais->ExecSQL(L"INSERT INTO uniques(code) VALUES ('" + code + L"')");
  };
  std::vector<Cas> const cas = {
      {"a write", [&] { ajoute(L"simple"); }, "COMMIT;", "simple", L"est validée."},
      {"a write with values",
       [&] { parRelais->ExecPrepare(L"INSERT INTO uniques(code) VALUES ($1)", {L"valeurs"}); }, "COMMIT;",
       "valeurs", L"est validée."},
      {"a batch",
       [&] {
         bd::Lot lot;
         lot.ajoute(L"INSERT INTO uniques(code) VALUES ($1)", {L"lot"});
         parRelais->ExecLot(lot);
       },
       "COMMIT;", "lot", L"est validée."},
      {"nothing written", [&] { premiere(*parRelais, L"SELECT 1"); }, "COMMIT;", "", L"la transaction n'avait rien écrit."},
      {"the id's answer", [&] { ajoute(L"avant"); }, "txid_current_if_assigned", "", L""},
      {"a deferred check", [&] { parRelais->ExecSQL(L"INSERT INTO differees VALUES ('d'), ('d')"); }, "COMMIT;", "",
       L""},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    std::string const ancien = toUtf8(premiere(*parRelais, L"SELECT pg_backend_pid()"));
    std::optional<bool> fin;
    parRelais->BeginTransaction();
    parRelais->ALaFinDeTransaction([&](bool validee) { fin = validee; });
    c.travail();
    relais->perdReponse(c.marque);
    JournalDeTest journal;
    if (c.ligne.empty()) {
      EXPECT_EQ(echec([&] { parRelais->Commit(); }).message, transactionPerdue);
      parRelais->Rollback();
    } else {
      parRelais->Commit();
      std::vector<std::wstring> const lignes = journal.lignes();
      EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                              [&](std::wstring const& l) {
                                return commencePar(l, confirme) && l.size() > c.ligne.size() &&
                                       l.compare(l.size() - c.ligne.size(), c.ligne.size(), c.ligne) == 0;
                              }),
                1)
          << journal.brut();
    }
    EXPECT_EQ(fin, std::optional<bool>(!c.ligne.empty()));
    EXPECT_FALSE(parRelais->EnTransaction());
    EXPECT_TRUE(journal.contient(reussie));
    EXPECT_EQ(valeur("SELECT count(*) FROM pg_stat_activity WHERE pid = " + ancien), "0");
    EXPECT_EQ(valeur("SELECT coalesce(string_agg(code, ','), '') FROM uniques"), c.stocke);
    EXPECT_EQ(valeur("SELECT count(*) FROM differees"), "0");
    base().connecte().execute("DELETE FROM uniques");
  }
  EXPECT_EQ(relais->pertes(), static_cast<int>(cas.size()));
  // The next transaction runs as any.
  parRelais->ExecSQLTrans(L"INSERT INTO lignes VALUES (1)");
  EXPECT_EQ(valeur("SELECT count(*) FROM lignes"), "1");
}

TEST_F(Reprise, ServerTextsHideDigestsButNotWhatFailed) {
  std::wstring const empreinte = toUtf16(valeur("SELECT md5('secret')"));
  sgbd_->ExecSQL(L"INSERT INTO uniques(code) SELECT md5('secret')");
  struct Cas {
    std::wstring sql;
    std::wstring lisible;  // what the message must still say
  };
  std::vector<Cas> const cas = {
      // The digest echoed in a key detail, never written in the statement.
      {L"INSERT INTO uniques(code) SELECT md5('secret')", L"uniques_code_key"},
      {L"INSERT INTO uniques(code) VALUES ('" + empreinte + L"')", L"Key (code)=(********) already exists."},
      // Echoed between double quotes.
      {L"SELECT md5('secret')::integer", L"invalid input syntax for type integer"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.sql));
    JournalDeTest journal;
    Echec const e = echec([&] { sgbd_->ExecSQL(c.sql); });
    EXPECT_EQ(e.message.find(empreinte), std::wstring::npos) << toUtf8(e.message);
    EXPECT_NE(e.message.find(c.lisible), std::wstring::npos) << toUtf8(e.message);
    ASSERT_FALSE(journal.lignes().empty());
    EXPECT_EQ(journal.brut().find(toUtf8(empreinte)), std::string::npos) << journal.brut();
  }
}

TEST_F(Reprise, ServerNoticesReachTheLogAtTheirLevel) {
  JournalDeTest journal;
  sgbd_->ExecSQL(L"SET client_min_messages = debug1");
  sgbd_->ExecSQL(
      L"DO $$ BEGIN RAISE WARNING 'prudence %', md5('secret'); RAISE NOTICE 'pour information';"
      L" RAISE INFO 'à savoir'; RAISE DEBUG 'détail'; END $$");
  EXPECT_TRUE(journal.contient(L"ATTENTION Message du serveur : prudence ********"));
  EXPECT_TRUE(journal.contient(L"INFO Message du serveur : pour information"));
  EXPECT_TRUE(journal.contient(L"INFO Message du serveur : à savoir"));
  EXPECT_TRUE(journal.contient(L"DEBUG Message du serveur : détail"));
}

// A write sent alone whose link the network cuts once the server ran it,
// before its COMMIT, the server keeping the session (it has not learnt that
// its client went away) and the link not renewable: the connector's own
// transaction around it waits on the server for that COMMIT at most
// "zyl.inactivite_ecriture", then the server ends it, nothing stored, and
// the row it held is free. Before, the transaction held its row until the
// server noticed the client was gone (hours with the system's keepalives):
// a statement sent alone had held nothing once run.
TEST_F(Reprise, ALoneWriteCutBeforeItsCommitHoldsNothingPastTheBound) {
  auto const relais = relaisDeTest();
  relais->gardeSessionsPerdues(true);
  auto const parRelais = connecteParRelais(base(), *relais);
  bd::DansTransaction(*parRelais, [&] { parRelais->ExecSQL(L"SET zyl.inactivite_ecriture = '300ms'"); });
  relais->perdReponse("valeur + 1", {}, true);
  EXPECT_TRUE(echec([&] { parRelais->ExecSQL(L"UPDATE compteur SET valeur = valeur + 1"); }).leve);
  EXPECT_EQ(relais->pertes(), 1);
  // Another session waits for the row a few seconds at most.
  auto autre = base().connecte();
  autre.execute("SET lock_timeout = '5s'");
  EXPECT_NO_THROW(autre.execute("UPDATE compteur SET valeur = valeur + 10")) << "the cut write still holds its row";
  EXPECT_EQ(valeur("SELECT valeur FROM compteur"), "10") << "the cut write is not stored";
  EXPECT_EQ(valeur("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state LIKE 'idle "
                   "in transaction%'"),
            "0");
  relais->libereSessionsGardees();
}

// A write sent alone whose COMMIT reaches the server after the bound (a
// slow network, a client held up): the server has ended the session and
// its transaction, and says so instead of committing. The connector reads
// it as an answer lost before the COMMIT: it renews the link, learns from
// the server that the transaction was rolled back, and sends the write
// again, once: stored once, no failure. The renewed session has the
// database's bound (5 seconds), which the network's round trip stays
// within.
TEST_F(Reprise, AWriteTheServerEndedBeforeItsCommitIsSentAgainOnce) {
  auto const lent = Retardateur::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port(),
                                            std::chrono::milliseconds(100));
  auto sgbd = creePostgres(base(), L"lent");
  sgbd->ConnecteChaine(toUtf16("host=127.0.0.1 port=" + std::to_string(lent->port()) + " dbname=" + base().nom() +
                               " user=" + BaseDeTest::utilisateur() + " sslmode=disable gssencmode=disable"));
  // This session's bound is shorter than a round trip.
  bd::DansTransaction(*sgbd, [&] { sgbd->ExecSQL(L"SET zyl.inactivite_ecriture = '50ms'"); });
  JournalDeTest journal;
  EXPECT_NO_THROW(sgbd->ExecSQL(L"UPDATE compteur SET valeur = valeur + 1"));
  EXPECT_EQ(valeur("SELECT valeur FROM compteur"), "1");
  EXPECT_EQ(sgbd->Renouvellements(), 1u);
  EXPECT_TRUE(contientDebut(journal, L"ATTENTION La réponse")) << journal.brut();
  bool annulee = false;
  for (std::wstring const& ligne : journal.lignes()) annulee = annulee || ligne.find(L"est annulée") != ligne.npos;
  EXPECT_TRUE(annulee) << journal.brut();
  sgbd->Deconnecte();
}

// The settings a program keeps for its session (Sgbd::RetientReglage) are
// set again on the session a renewed link brings, before the statement
// sent again; the renewals are counted. A new connection forgets them.
TEST_F(Reprise, TheSessionsSettingsKeptAreSetOnARenewedLink) {
  auto const relais = relaisDeTest();
  auto const parRelais = connecteParRelais(base(), *relais);
  parRelais->ExecSQL(L"SELECT set_config('lock_timeout', '1234ms', false)");
  parRelais->RetientReglage(L"lock_timeout", L"1234ms");
  EXPECT_EQ(parRelais->Renouvellements(), 0u);
  std::string const avant = toUtf8(premiere(*parRelais, L"SELECT pg_backend_pid()"));
  relais->perdReponse("'perdue'");
  EXPECT_EQ(premiere(*parRelais, L"SELECT current_setting('lock_timeout'), 'perdue'"), L"1234ms");
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(parRelais->Renouvellements(), 1u);
  EXPECT_NE(toUtf8(premiere(*parRelais, L"SELECT pg_backend_pid()")), avant);

  parRelais->Deconnecte();
  parRelais->ConnecteChaine(toUtf16("host=127.0.0.1 port=" + std::to_string(relais->port()) + " dbname=" +
                                    base().nom() + " user=" + BaseDeTest::utilisateur() +
                                    " sslmode=disable gssencmode=disable"));
  relais->perdReponse("'encore perdue'");
  EXPECT_EQ(premiere(*parRelais, L"SELECT current_setting('lock_timeout'), 'encore perdue'"), L"0");
  EXPECT_EQ(relais->pertes(), 2);
}

}  // namespace
}  // namespace zyl::test
