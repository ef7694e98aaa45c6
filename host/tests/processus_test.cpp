// The host as a real process, offscreen, on a data root of the test's own:
// its session's application name while it runs, its exit code and message
// when the start-up fails, and one host per user unless the settings allow
// more (a second one brings the first forward and says so).
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "Hote.h"
#include "zyl/test/Soutien.h"
#include "zyl/version.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/Environnement.h"
#include "zylwin/process.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using pintral::test::Installation;
using pintral::test::Reglages;

class Pintral : public zyl::test::AvecBase<Pintral> {
 protected:
  Reglages reglages(std::string const& multi = "0") const {
    Reglages r;
    r.bases = {{"principale", base().nom(), "", "", ""}};
    r.defaut = "principale";
    r.multiInstances = multi;
    return r;
  }
  zylwin::Processus lance() const {
    return zylwin::Processus({zylwin::utf8VersWide(PINTRAL), zyl::test::versWide(installation_.racine())});
  }
  // The host's sessions on the test database.
  std::vector<std::string> sessions() const {
    std::vector<std::string> r;
    for (auto const& l : base().connecte().execute("SELECT application_name FROM pg_stat_activity WHERE datname = "
                                                   "current_database() AND pid <> pg_backend_pid()"))
      r.push_back(l[0].value_or(""));
    return r;
  }
  // Waits (at most 60 s) until the condition holds.
  static bool attends(std::function<bool()> const& condition) {
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > limite) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
  int lancements() const { return installation_.compte(L"INFO Lancement de Pintral."); }
  // Runs a host that is expected to end by itself; its exit code.
  static int code(zylwin::Processus& p) {
    if (p.attends(120s) != zylwin::Attente::Terminee) return -1;
    return p.codeSortie().value_or(-1);
  }

  Installation installation_;
};

TEST_F(Pintral, UneSeuleInstanceParUtilisateurSaufSiLesReglagesLePermettent) {
  installation_.ecritParams(reglages());
  zylwin::Processus premier = lance();
  ASSERT_TRUE(premier.demarre());
  const std::string attendu = "Pintral " + zylwin::wideVersUtf8(zyl::version(zylwin::utf8VersWide(PINTRAL)).fileVersion());
  EXPECT_EQ(attendu.rfind("Pintral 3.0.0.", 0), 0u) << "the program carries its version";
  ASSERT_TRUE(attends([&] { return sessions().size() == 1; })) << premier.litErreurs();
  EXPECT_THAT(sessions(), ::testing::ElementsAre(attendu));
  ASSERT_TRUE(attends([&] { return installation_.compte(L"INFO Initialisation terminée.") == 1; }));

  zylwin::Processus second = lance();
  EXPECT_EQ(code(second), 1) << second.litErreurs();
  // It says why nothing opens, where it said nothing (scripts/run ends
  // with it).
  EXPECT_THAT(second.litErreurs(), HasSubstr("Pintral est déjà lancé pour cet utilisateur : sa fenêtre est mise au "
                                             "premier plan."));
  EXPECT_EQ(lancements(), 1) << "the second one wrote no start line";
  int demarrages = 0;
  for (std::wstring const& l : installation_.lignes()) demarrages += l.rfind(L"Loggueur démarré le ", 0) == 0;
  EXPECT_EQ(demarrages, 1) << "nor started the log";
  EXPECT_EQ(sessions().size(), 1u);
  EXPECT_FALSE(premier.termine());

  // Allowed by the settings, a second one starts.
  installation_.ecritParams(reglages("1"));
  zylwin::Processus troisieme = lance();
  EXPECT_TRUE(attends([&] { return sessions().size() == 2; })) << troisieme.litErreurs();
  EXPECT_TRUE(attends([&] { return installation_.compte(L"INFO Initialisation terminée.") == 2; }));
  ::kill(troisieme.pid(), SIGKILL);
  troisieme.attends(30s);

  // A host killed outright frees its name at once.
  installation_.ecritParams(reglages("0"));
  ::kill(premier.pid(), SIGKILL);
  premier.attends(30s);
  zylwin::Processus quatrieme = lance();
  EXPECT_TRUE(attends([&] { return lancements() == 3; })) << quatrieme.litErreurs();
  EXPECT_TRUE(attends([&] { return installation_.compte(L"INFO Initialisation terminée.") == 3; }));
  EXPECT_FALSE(quatrieme.termine());
}

// The name is taken as soon as the settings are read, not when the main
// window appears: a host started while another is on its splash (its
// connection, its modules) finds it. Which of the two wins is the system's
// business; exactly one runs.
TEST_F(Pintral, DeuxHotesLancesEnsembleUnSeulTourne) {
  installation_.ecritParams(reglages());
  zylwin::Processus premier = lance();
  ASSERT_TRUE(premier.demarre());
  std::this_thread::sleep_for(50ms);
  zylwin::Processus second = lance();
  ASSERT_TRUE(second.demarre());
  auto const fini = [](zylwin::Processus& p) { return p.attends(0ms) == zylwin::Attente::Terminee; };
  ASSERT_TRUE(attends([&] { return fini(premier) || fini(second); })) << premier.litErreurs() << second.litErreurs();
  zylwin::Processus& perdant = premier.termine() ? premier : second;
  zylwin::Processus& gagnant = premier.termine() ? second : premier;
  EXPECT_EQ(code(perdant), 1) << perdant.litErreurs();
  ASSERT_TRUE(attends([&] { return installation_.compte(L"INFO Initialisation terminée.") == 1; }))
      << gagnant.litErreurs();
  EXPECT_EQ(lancements(), 1) << "the other wrote no start line";
  EXPECT_EQ(sessions().size(), 1u);
  EXPECT_FALSE(fini(gagnant));
  ::kill(gagnant.pid(), SIGKILL);
  gagnant.attends(30s);
}

TEST_F(Pintral, UnFichierDeParametresIllisibleArreteAvecUn) {
  installation_.ecritParamsBruts("<?xml version=\"1.0\"?>\n<params><General>");
  zylwin::Processus p = lance();
  EXPECT_EQ(code(p), 1);
  EXPECT_THAT(p.litErreurs(), HasSubstr("Impossible de charger le fichier de paramètres (impossible à parser) : " +
                                        (installation_.racine() / "conf" / "params.xml").string()));
  EXPECT_FALSE(fs::exists(installation_.journal())) << "before the log";
}

// Outside a desktop session XDG_RUNTIME_DIR is often unset: Qt, which
// starts before the settings are read, says nothing about it.
TEST_F(Pintral, SansDossierDExecutionQtNeDitRien) {
  installation_.ecritParamsBruts("<?xml version=\"1.0\"?>\n<params><General>");
  zyl::test::SansVariable const sansDossier("XDG_RUNTIME_DIR");
  zylwin::Processus p = lance();
  EXPECT_EQ(code(p), 1);
  std::string const erreurs = p.litErreurs();
  EXPECT_THAT(erreurs, HasSubstr("Impossible de charger le fichier de paramètres"));
  EXPECT_THAT(erreurs, Not(HasSubstr("XDG_RUNTIME_DIR"))) << erreurs;
}

TEST_F(Pintral, UnFichierSansSectionGeneralArreteAvecUn) {
  installation_.ecritParamsBruts("<?xml version=\"1.0\"?>\n<params><BDD/></params>\n");
  zylwin::Processus p = lance();
  EXPECT_EQ(code(p), 1);
  EXPECT_THAT(p.litErreurs(), HasSubstr("Fichier de paramètres incorrect (pas de section \"General\")"));
  EXPECT_FALSE(fs::exists(installation_.journal()));
}

TEST_F(Pintral, UneConnexionRefuseeArreteAvecUn) {
  Reglages r = reglages();
  r.bases = {{"principale", base().nom() + "_absente", "", "", ""}};
  installation_.ecritParams(r);
  zylwin::Processus p = lance();
  EXPECT_EQ(code(p), 1) << p.litErreurs();
  EXPECT_EQ(installation_.compte(L"INFO Impossible de se connecter à la base de donnée : Un problème a eu lieu lors de "
                                 L"la connexion à la base de donnée. L'application va se fermer. (fermée sans "
                                 L"réponse : OK)"),
            1);
  EXPECT_EQ(installation_.compte(L"INFO Fermeture de Pintral"), 0);
}

}  // namespace
