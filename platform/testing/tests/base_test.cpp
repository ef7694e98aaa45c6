// The test cluster and the fresh databases every suite works in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "zyl/defauts.h"
#include "zyltest/BaseDeTest.h"

namespace zyl::test {
namespace {

// Each suite deriving from AvecBase gets its own fresh database, created in SetUpTestSuite.
class BaseFraiche : public AvecBase<BaseFraiche> {};

TEST_F(BaseFraiche, ConnectsOverTheSocketToItsOwnCopy) {
  auto c = base().connecte();
  EXPECT_EQ(c.valeur("SELECT current_database()"), base().nom());
  EXPECT_EQ(c.valeur("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database()"),
            "UTF8");
  // These checks confirm the session settings every copy is expected to carry.
  EXPECT_EQ(c.valeur("SHOW TimeZone"), "Europe/Paris");
  EXPECT_EQ(c.valeur("SHOW standard_conforming_strings"), "on");
  // Day first on input, ISO on output.
  EXPECT_EQ(c.valeur("SELECT '03/04/2026'::date"), "2026-04-03");
}

TEST_F(BaseFraiche, CopiesTheSchemaOfTheTemplate) {
  // Without a template, the copy comes from template0 and has no parametres table to query.
  if (!base().aLeSchema()) GTEST_SKIP() << "this run built no template";
  auto c = base().connecte();
  EXPECT_EQ(c.valeur("SELECT count(*) FROM parametres WHERE cle = 'version'"), "1");
}

TEST_F(BaseFraiche, ChangesMadeInOneCopyStayThere) {
  auto c = base().connecte();
  c.execute("CREATE TABLE essai_isolement (x integer)");
  BaseDeTest autre("autre");
  auto d = autre.connecte();
  // A second BaseDeTest is a separate copy, so a table created in the suite's base must be absent
  // from it.
  EXPECT_EQ(d.valeur("SELECT count(*) FROM pg_class WHERE relname = 'essai_isolement'"), "0");
}

class BaseMultiTransporteur : public AvecBase<BaseMultiTransporteur, Saveur::MultiTransporteur> {};

TEST_F(BaseMultiTransporteur, ReachesTheMultiCarrierSchemasFirst) {
  auto c = base().connecte();
  // search_path is checked before the skip because it does not depend on the template's schema.
  EXPECT_EQ(c.valeur("SHOW search_path"), "base, exp, ihm, public");
  if (!base().aLeSchema()) GTEST_SKIP() << "this run built no template";
  // Bare names reach the multi-carrier tables before the carrier's.
  EXPECT_EQ(c.valeur("SELECT 'adresse'::regclass::text"), "adresse");
  EXPECT_EQ(c.valeur("SELECT n.nspname FROM pg_class r JOIN pg_namespace n ON n.oid = r.relnamespace "
                     "WHERE r.oid = 'adresse'::regclass"),
            "base");
}

// Password checks happen over TCP, where the cluster asks for SCRAM.
class MotDePasse : public AvecBase<MotDePasse> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    // The role name includes the process id, and the password goes through litteral so that its
    // quotes survive the SQL.
    BaseDeTest::administre("CREATE ROLE " + role() + " LOGIN PASSWORD " + litteral(motDePasse()));
  }
  static void TearDownTestSuite() {
    AvecBase::TearDownTestSuite();
    // The role is dropped after the database, so the suite's base is gone before its role.
    BaseDeTest::administre("DROP ROLE IF EXISTS " + role());
  }
  static std::string role() { return "zyl_t_role_" + std::to_string(getpid()); }
  // Blanks, both quotes, a backslash and an accent: everything a naive
  // connection string would mangle.
  static std::string motDePasse() { return "mot de 'passe' \"très\" \\ sûr"; }
  static std::string litteral(const std::string& s) {
    std::string r = "'";
    // Single quotes are doubled: 'passe' becomes ''passe''. The backslash stays as written, which
    // relies on standard_conforming_strings being on, as the first test checks.
    for (char ch : s) r += (ch == '\'') ? std::string("''") : std::string(1, ch);
    return r + "'";
  }
  static std::vector<std::pair<std::string, std::string>> tcp(const std::string& mdp) {
    return {{"host", "127.0.0.1"}, {"port", BaseDeTest::portTcp()}, {"user", role()},
            {"password", mdp},     {"dbname", base().nom()},         {"connect_timeout", "10"}};
  }
};

TEST_F(MotDePasse, TheRightPasswordConnects) {
  Connexion c(tcp(motDePasse()));
  EXPECT_EQ(c.valeur("SELECT current_user"), role());
  // inet_server_addr is NULL over a Unix socket, so this value shows that the connection really
  // went over TCP.
  EXPECT_EQ(c.valeur("SELECT inet_server_addr()::text"), "127.0.0.1/32");
}

TEST_F(MotDePasse, AWrongPasswordIsRefused) {
  // The wrong passwords are empty, nearly right, and right with a trailing blank.
  for (const std::string& mauvais : std::vector<std::string>{"", "mot de passe", motDePasse() + " "}) {
    const auto refus = refusConnexion(tcp(mauvais));
    ASSERT_TRUE(refus.has_value()) << "accepted: '" << mauvais << "'";
    // The refusal must mention "password", not merely be some other connection failure.
    EXPECT_NE(refus->find("password"), std::string::npos) << *refus;
  }
}

TEST(Defauts, TheGeneratedHeaderFollowsTheDefaultsFile) {
  std::ifstream in(std::getenv("ZYL_DEFAULTS_FILE"));
  ASSERT_TRUE(in) << "defaults file not found";
  std::map<std::string, std::string> valeurs;
  for (std::string ligne; std::getline(in, ligne);) {
    const auto eq = ligne.find('=');
    // Lines are split as KEY=VALUE at the first '='. Lines without a '=' are ignored.
    if (eq != std::string::npos) valeurs[ligne.substr(0, eq)] = ligne.substr(eq + 1);
  }
  EXPECT_EQ(valeurs["ZYL_CLE_CHIFFREMENT"], zyl::defauts::cleChiffrement);
  EXPECT_EQ(valeurs["ZYL_SEL_MOTDEPASSE"], zyl::defauts::selMotDePasse);
}

}  // namespace
}  // namespace zyl::test
