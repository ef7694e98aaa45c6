// Connections made the way programs make them: "params.xml" read by
// CreeBases, the connector loaded from the "connecteurs" folder, a login
// with a password checked by the server over TCP.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "zyl/test/Postgres.h"
#include "zyl/bd/Bdd.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/secrets.h"

namespace zyl::test {
namespace {

using bd::Bdd;
using Textes = std::vector<std::wstring>;

// Blanks, an apostrophe, a backslash and an accent: none may break the
// connection parameters.
std::wstring const motDePasse = L"a b'c\\d é";
// The same password as an SQL literal for CREATE ROLE, with only the apostrophe doubled; keep both
// texts in step.
std::string const motDePasseSql = "a b''c\\d é";

// Adds, for the whole suite, a login role that reads the test base's tables.
class Connexion : public AvecBase<Connexion> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    // The process id keeps the roles of runs started at the same time apart.
    role_ = "zyl_t_role_" + std::to_string(getpid());
    BaseDeTest::administre("DROP ROLE IF EXISTS " + role_ + "; CREATE ROLE " + role_ + " LOGIN PASSWORD '" +
                           motDePasseSql + "'");
    // deux_fois gives a known column list, a then b, for the reconnection test.
    base().connecte().execute("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + role_ +
                              "; CREATE TABLE IF NOT EXISTS deux_fois (a integer, b text);"
                              "GRANT SELECT ON deux_fois TO " + role_);
  }
  static void TearDownTestSuite() {
    AvecBase::TearDownTestSuite();
    BaseDeTest::administre("DROP ROLE IF EXISTS " + role_);
  }

  // Section BDD of the main parameter file: one base "principale" of type
  // Postgres, its password enciphered, written and closed.
  static void ecritParams(std::wstring const& serveur, std::wstring const& motDePasseStocke) {
    params::param* p = params::Parametres::get(chemins::fichierParams());
    p->StartSection(L"BDD");
    p->AddValue(L"General", L"Defaut", L"principale");
    p->StartSection(L"Bases");
    p->StartSection(L"principale");
    p->AddValue(L"TypeBase", L"Postgres");
    p->AddValue(L"Serveur", serveur);
    p->AddValue(L"Fichier", toUtf16(base().nom()));
    p->AddValue(L"Login", toUtf16(role_));
    // Enciphers under whatever key secrets holds at this moment, which the key test changes around
    // this call.
    p->WriteCrypted(L"Password", motDePasseStocke);
    p->AddValue(L"Port", toUtf16(BaseDeTest::portTcp()));
    p->EndAllSections();
    params::Parametres::release();
  }

  // No line of the log holds the password, nor a part of it.
  static void aucuneTraceDuMotDePasse(JournalDeTest const& journal) {
    for (std::wstring const& ligne : journal.lignes()) {
      // Two overlapping fragments, so a password cut at the apostrophe or at the backslash is
      // still caught.
      EXPECT_EQ(ligne.find(L"b'c"), std::wstring::npos) << toUtf8(ligne);
      EXPECT_EQ(ligne.find(L"c\\d"), std::wstring::npos) << toUtf8(ligne);
    }
  }

  static inline std::string role_;
};

TEST_F(Connexion, CreeBasesConnectsOverTcpWithTheEncipheredPassword) {
  // Both a numeric address and a host name must lead to a TCP login; the disconnect message names
  // the server as written.
  for (std::wstring const serveur : {L"127.0.0.1", L"localhost"}) {
    SCOPED_TRACE(toUtf8(serveur));
    Installation installation;
    JournalDeTest journal;
    ecritParams(serveur, motDePasse);
    bd::CreeBases();
    // The connecteurs folder must yield the Postgres type and nothing else.
    EXPECT_EQ(bd::FabriqueSGBD::ListeTypes(), (Textes{L"Postgres"}));
    boost::shared_ptr<bd::Sgbd> const sgbd = Bdd::BD();
    EXPECT_EQ(sgbd->TypeBase(), L"Postgres");
    EXPECT_FALSE(sgbd->EstConnecte());

    // The text given to Connecte becomes the session's application_name.
    sgbd->Connecte(L"connexion_test 3.0.0.7");
    ASSERT_TRUE(sgbd->EstConnecte());
    boost::shared_ptr<bd::Vue> const session = sgbd->OpenSQL(
        L"SELECT application_name, current_user AS utilisateur, client_addr IS NOT NULL AS tcp,"
        L" current_setting('client_encoding') AS encodage, current_setting('DateStyle') AS dates,"
        L" current_setting('standard_conforming_strings') AS chaines"
        L" FROM pg_stat_activity WHERE pid = pg_backend_pid()");
    // The single row is this backend's own entry, through which the session settings are read.
    ASSERT_EQ(session->NombreLignes(), 1);
    EXPECT_EQ(session->ValeurColonne(L"application_name").Chaine(), L"connexion_test 3.0.0.7");
    EXPECT_EQ(session->ValeurColonne(L"utilisateur").Chaine(), toUtf16(role_));
    EXPECT_TRUE(session->ValeurColonne(L"tcp").Booleen());
    EXPECT_EQ(session->ValeurColonne(L"encodage").Chaine(), L"UTF8");
    // ISO, DMY, UTF8 and standard strings on are expected from the connector alone, since
    // params.xml names none of them.
    EXPECT_EQ(session->ValeurColonne(L"dates").Chaine(), L"ISO, DMY");
    EXPECT_EQ(session->ValeurColonne(L"chaines").Chaine(), L"on");

    // The logger, subscribed by CreeBases, receives the connection messages.
    EXPECT_TRUE(journal.contient(L"INFO Connecté."));
    EXPECT_TRUE(journal.contient(L"INFO Exploration de la base de données..."));
    // The version messages exist only when the test base carries the schema with its parametres
    // table.
    if (base().aLeSchema()) {
      std::string const version = *base().connecte().valeur("SELECT valeur FROM parametres WHERE cle = 'version'");
      // The log shows the stored value behind a fixed 2.7. prefix, and VersionRelease returns it
      // as a number: a stored 12 gives 2.7.12 and 12.
      EXPECT_TRUE(journal.contient(L"INFO Version de la base : 2.7." + toUtf16(version)));
      EXPECT_EQ(sgbd->VersionRelease(), std::stoi(version));
    }
    Bdd::Release();
    EXPECT_FALSE(sgbd->EstConnecte());
    EXPECT_TRUE(journal.contient(L"INFO Déconnexion de " + toUtf16(base().nom()) + L" sur " + serveur));
    aucuneTraceDuMotDePasse(journal);
  }
}

TEST_F(Connexion, AWrongPasswordOrOneEncipheredUnderAnotherKeyIsRefused) {
  struct Cas {
    char const* nom;
    std::wstring stocke;
    char const* cle;  // the cipher key in force while writing the file
  };
  std::vector<Cas> const cas = {
      {"wrong password", L"a b'c\\d è", nullptr},
      {"other key", motDePasse, "QWERTYUIOPASDFGHJKLZXCVBNMQ"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    Installation installation;
    JournalDeTest journal;
    // The other key is in force only while the file is written. The key is then removed and
    // secrets reset, so CreeBases deciphers without it and gets a different password.
    if (c.cle != nullptr) {
      setenv("ZYL_CLE_CHIFFREMENT", c.cle, 1);
      secrets::reinitialisePourTest();
    }
    ecritParams(L"127.0.0.1", c.stocke);
    unsetenv("ZYL_CLE_CHIFFREMENT");
    secrets::reinitialisePourTest();

    bd::CreeBases();
    boost::shared_ptr<bd::Sgbd> const sgbd = Bdd::BD();
    try {
      sgbd->Connecte(L"connexion_test");
      FAIL() << "connected";
    } catch (except::BDException const& e) {
      EXPECT_EQ(e.getBase(), L"principale");
      EXPECT_STREQ(e.getTitre(), L"Erreur de base de données");
      EXPECT_NE(std::wstring(e.getMessage()).find(L"password authentication failed"), std::wstring::npos)
          << toUtf8(e.getMessage());
      // The message is followed by the base name in parentheses, with no blank before them;
      // message M gives Erreur de base de données ' M(principale).
      EXPECT_STREQ(e.getDebug(), (L"Erreur de base de données ' " + std::wstring(e.getMessage()) + L"(principale)").c_str());
    }
    EXPECT_FALSE(sgbd->EstConnecte());
    EXPECT_FALSE(journal.contient(L"INFO Connecté."));
    sgbd->Deconnecte();  // releases the failed attempt
    EXPECT_FALSE(sgbd->EstConnecte());
    aucuneTraceDuMotDePasse(journal);
  }
}

TEST_F(Connexion, ConnectingAgainReplacesTheEarlierSessionAndItsExploration) {
  Installation installation;
  ecritParams(L"127.0.0.1", motDePasse);
  bd::CreeBases();
  boost::shared_ptr<bd::Sgbd> const sgbd = Bdd::BD();
  // The pid keeps the application name unique, so the count below sees only this test's sessions.
  std::string const application = "deux_fois_" + std::to_string(getpid());
  sgbd->Connecte(toUtf16(application));
  sgbd->Connecte(toUtf16(application));
  // A count of one shows the second Connecte closed the first session rather than keeping both.
  EXPECT_EQ(BaseDeTest::administre("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + application +
                                   "'")[0][0],
            "1");
  // The new session's exploration must still find the table's columns, a then b.
  EXPECT_EQ(sgbd->NomsColonnes(L"deux_fois"), (Textes{L"a", L"b"}));
  Bdd::Release();
}

TEST_F(Connexion, AConnectionTextIsTakenAsGivenAndKeepsTheSessionSettings) {
  Installation installation;
  // Makes a connector for the test base without params.xml; ConnecteChaine then gives it the whole
  // connection text.
  boost::shared_ptr<bd::Sgbd> const sgbd = creePostgres(base());
  // Quoting inside the text is the text's own business.
  sgbd->ConnecteChaine(toUtf16("host=127.0.0.1 port=" + BaseDeTest::portTcp() + " dbname=" + base().nom() + " user=" +
                               role_ + " application_name=chaine") +
                       L" password='a b\\'c\\\\d é'");
  ASSERT_TRUE(sgbd->EstConnecte());
  EXPECT_EQ(premiere(*sgbd, L"SELECT application_name || ' / ' || current_setting('DateStyle') || ' / ' ||"
                            L" current_setting('client_encoding') FROM pg_stat_activity WHERE pid = pg_backend_pid()"),
            L"chaine / ISO, DMY / UTF8");
  sgbd->Deconnecte();
  EXPECT_FALSE(sgbd->EstConnecte());

  // A password with a blank, unquoted: libpq cannot read the text, and
  // what it would say quotes the password.
  JournalDeTest journal;
  Echec const e = echec([&] {
    // Unquoted, the blank ends the password at a, and the next word has no equals sign, so libpq
    // rejects the text before any login.
    sgbd->ConnecteChaine(toUtf16("host=127.0.0.1 port=" + BaseDeTest::portTcp() + " user=" + role_) +
                         L" password=a b'c\\d");
  });
  // The connector's own fixed message replaces libpq's report.
  EXPECT_EQ(e.message, L"La chaîne de connexion est mal formée.");
  EXPECT_FALSE(sgbd->EstConnecte());
  aucuneTraceDuMotDePasse(journal);
}

TEST_F(Connexion, AConnectionTextCannotTurnTheSessionSettingsOff) {
  Installation installation;
  boost::shared_ptr<bd::Sgbd> const sgbd = creePostgres(base());
  std::wstring const debut = toUtf16("host=127.0.0.1 port=" + BaseDeTest::portTcp() + " dbname=" + base().nom() +
                                     " user=" + role_) +
                             L" password='a b\\'c\\\\d é'";
  // The text's other options still apply; a final backslash escapes nothing.
  for (std::wstring const options : {L"-c standard_conforming_strings=off -c DateStyle=SQL,MDY -c work_mem=5MB",
                                     L"-c standard_conforming_strings=off -c work_mem=5MB\\\\"}) {
    SCOPED_TRACE(toUtf8(options));
    // LATIN1 is asked for here, yet UTF8 is expected below.
    sgbd->ConnecteChaine(debut + L" client_encoding=LATIN1 options='" + options + L"'");
    std::wstring const texte = L"a\\'b\\\\ été";
    // The second pass ends the current backend first, so the same checks must hold on the session
    // OpenSQL then uses.
    for (int passage = 0; passage < 2; ++passage) {
      SCOPED_TRACE(passage);
      if (passage == 1) tueServeur(toUtf8(premiere(*sgbd, L"SELECT pg_backend_pid()")));  // settings after a reset
      boost::shared_ptr<bd::Vue> const vue = sgbd->OpenSQL(
          L"SELECT current_setting('standard_conforming_strings') AS chaines, current_setting('DateStyle') AS dates,"
          L" current_setting('client_encoding') AS encodage, current_setting('work_mem') AS memoire, " +
          Variant(texte).SQL() + L" AS texte, '" + sgbd->EchappeChaine(texte) + L"' AS echappe");
      EXPECT_EQ(vue->ValeurColonne(L"chaines").Chaine(), L"on");
      EXPECT_EQ(vue->ValeurColonne(L"dates").Chaine(), L"ISO, DMY");
      EXPECT_EQ(vue->ValeurColonne(L"encodage").Chaine(), L"UTF8");
      // work_mem shows that the text's own options still reach the server beside the forced
      // settings.
      EXPECT_EQ(vue->ValeurColonne(L"memoire").Chaine(), L"5MB");
      EXPECT_EQ(vue->ValeurColonne(L"texte").Chaine(), texte);
      EXPECT_EQ(vue->ValeurColonne(L"echappe").Chaine(), texte);
    }
    sgbd->Deconnecte();
  }
}

}  // namespace
}  // namespace zyl::test
