// The host's entry run in-process on a data root of the test's own, against
// the test server: start-up and shut-down in order, the opening and closing
// commands, the modules placed, and a module's database failure ending the
// start-up. The message loop runs once per process, so one test runs it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "FenSplash.h"
#include "FenetrePintral.h"
#include "Hote.h"
#include "Modules.h"
#include "Pintral.h"
#include "hurnet/combobox.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/forms/Application.h"
#include "zyl/ihm/FenPanneau.h"
#include "vcl/testing/Fiches.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/test/Soutien.h"
#include "zyltest/BaseDeTest.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using pintral::test::Installation;
using pintral::test::Reglages;

using pintral::test::w;

// Builds the path of a screenshot named `nom`: inside the folder that ZYL_CAPTURES names when that
// variable is set, otherwise inside gtest's temporary folder, so a run without the variable still
// writes its PNGs somewhere.
fs::path capture(std::string const& nom) {
  const char* dossier = std::getenv("ZYL_CAPTURES");
  return fs::path(dossier != nullptr ? dossier : ::testing::TempDir()) / nom;
}

// The position of the first line equal to the text at or after `depuis`,
// or -1.
int ligne(std::vector<std::wstring> const& lignes, std::wstring const& texte, int depuis = 0) {
  // A negative `depuis` is raised to 0, so ligne(l, t, -5) scans from the first line. A `depuis`
  // at or past the end skips the loop and gives -1, the same answer as a text that is absent.
  for (int i = std::max(depuis, 0); i < static_cast<int>(lignes.size()); ++i)
    if (lignes[static_cast<std::size_t>(i)] == texte) return i;
  return -1;
}

// Each test gets its own Installation, a data root with its own settings, modules and log, next to
// the test database that AvecBase provides through base().
class Entree : public zyl::test::AvecBase<Entree> {
 protected:
  // The process goes on to the next test instead of ending, so what a program end would free is
  // freed here. The splash goes first, then the remaining forms, the module list and the database
  // singleton. The data is reset after that, and queued events are drained last.
  void TearDown() override {
    // What a start-up that failed leaves for the end of the program.
    pintral::splash::libere();
    vcl::detail::LibereFichesRestantes();
    zyl::modules::ListeModules::libere();
    zyl::bd::Bdd::Release();
    zyl::test::reinitialiseDonnees();
    vcl::test::Traite();
  }
  // One base, "principale", on the test database, and it is the default. Tests change the returned
  // copy (commands, keys) before writing it with ecritParams.
  Reglages reglages() const {
    Reglages r;
    r.bases = {{"principale", base().nom(), ""}};
    r.defaut = "principale";
    return r;
  }
  // The binary folder, passed to Entree as the program's location.
  std::wstring programme() const { return w(std::getenv("ZYL_BIN_DIR")); }
  Installation installation_;
};

TEST_F(Entree, DemarreMontreLaFenetreEtSArreteDansLOrdre) {
  Reglages r = reglages();
  const fs::path ouverture = installation_.racine() / "ouverture.marque";
  const fs::path fermeture = installation_.racine() / "fermeture.marque";
  // Each command creates a marker file, so the test can tell when it ran. The opening one must
  // exist before the splash shows (132). The closing one appears only when the window is freed
  // (203, 207).
  r.ouverture = "touch '" + ouverture.string() + "'";
  r.fermeture = "touch '" + fermeture.string() + "'";
  installation_.ecritParams(r);
  // The modules are installed in the order 30, 10, 20. The check at 150-152 therefore shows that
  // the menu places them by name and not in the order they were installed.
  installation_.installe({{"30", "a.so"}, {"10", "b.so"}, {"20", "c.so"}});

  // Filled inside the main window's step, while the host's connection is open, and checked only
  // after Entree returns.
  std::vector<std::string> sessions;
  vcl::test::RepondeurFiches repondeur;
  // The responder meets the shown forms in order: splash, main window, about box. Each step ends
  // by opening or closing what leads to the next one. Epuise at 180 checks that all three steps
  // ran.
  repondeur
      .Puis([&](vcl::TCustomForm* f) {
        EXPECT_EQ(f->Name(), L"FSplash");
        EXPECT_TRUE(fs::exists(ouverture)) << "the opening command ran before the splash";
        vcl::test::EnregistrePng(f, capture("pintral-splash.png"));
      })
      .Puis([&](vcl::TCustomForm* f) {
        auto* fenetre = dynamic_cast<TPintralMainForm*>(f);
        ASSERT_NE(fenetre, nullptr);
        EXPECT_EQ(pintral::splash::get(), nullptr) << "the splash is gone";
        EXPECT_EQ(fenetre->LblMessage->Caption(), L"Initialisation terminée.");
        EXPECT_EQ(fenetre->BarreTitre->Caption().rfind(L"Pintral ", 0), 0u);
        EXPECT_EQ(fenetre->Bases->Text(), L"principale");
        ASSERT_EQ(fenetre->Menu->ControlCount(), 3);
        // Pairs of (Top, module name). Sorting them gives the panels from top to bottom.
        std::vector<std::pair<int, std::wstring>> places;
        for (int i = 0; i < 3; ++i) {
          auto* p = dynamic_cast<TPanneau*>(fenetre->Menu->Controls(i));
          ASSERT_NE(p, nullptr);
          places.emplace_back(p->Top(), p->NomModule());
        }
        std::sort(places.begin(), places.end());
        EXPECT_EQ(places[0].second, L"10");
        EXPECT_EQ(places[1].second, L"20");
        EXPECT_EQ(places[2].second, L"30");
        EXPECT_EQ(fenetre->MessagesPanel->ControlCount(), 3) << "each module's message line";
        // Lists the other sessions on the test database, leaving out this query's own. ElementsAre
        // at 181 then requires exactly one: the host's, named "Pintral ...".
        for (auto const& l : base().connecte().execute(
                 "SELECT application_name FROM pg_stat_activity WHERE datname = current_database()"
                 " AND pid <> pg_backend_pid()"))
          sessions.push_back(l[0].value_or(""));
        // A workstation's transaction may sit idle only so long, holding
        // its locks: 3 minutes, "zyl.inactivite_poste" being unset.
        {
          // The SHOW runs inside a transaction that is rolled back, so the check leaves nothing
          // open on the host's own connection.
          auto const connexion = zyl::bd::Bdd::BD();
          connexion->BeginTransaction();
          auto const vue = connexion->OpenSQL(L"SHOW idle_in_transaction_session_timeout");
          vue->Premier();
          EXPECT_EQ(vue->ValeurColonne(0).Chaine(), L"3min");
          connexion->Rollback();
        }
        vcl::test::EnregistrePng(fenetre, capture("pintral-fenetre.png"));
        // Opening the about box from here hands the next step to the responder.
        fenetre->AProposDeClick(nullptr);
      })
      .Puis([&](vcl::TCustomForm* f) {
        auto* propos = dynamic_cast<TFichePropos*>(f);
        ASSERT_NE(propos, nullptr);
        vcl::test::EnregistrePng(propos, capture("pintral-apropos.png"));
        propos->cancel();
        // Closing the main window ends the message loop, so Entree can return.
        TPintralMainForm::instance()->FermerClick(nullptr);
      });

  // A normal close returns 0; the failed start-up in the next test returns 1.
  EXPECT_EQ(pintral::Entree(programme(), zyl::test::versWide(installation_.racine())), 0);
  EXPECT_TRUE(repondeur.Epuise());
  EXPECT_THAT(sessions, ::testing::ElementsAre(::testing::StartsWith("Pintral ")));
  EXPECT_TRUE(base().connecte().execute("SELECT 1 FROM pg_stat_activity WHERE datname = current_database()"
                                        " AND application_name LIKE 'Pintral%'")
                  .empty())
      << "disconnected at the end";

  const std::vector<std::wstring> l = installation_.lignes();
  const int lancement = ligne(l, L"INFO Lancement de Pintral.");
  ASSERT_GE(lancement, 0);
  // If the folder line were missing, ligne would give -1 and this comparison would still pass. The
  // ASSERT above only guarantees that the launch line exists.
  EXPECT_GT(lancement, ligne(l, L"INFO Le chemin logs a été résolu en " + w(installation_.racine()) + L"/logs/"))
      << "after the folder table";
  EXPECT_EQ(l[static_cast<std::size_t>(lancement) + 1], L"INFO " + w(installation_.racine())) << "the command line";
  // `i` walks forward, and each expected line is searched for only after the previous match, so
  // the order is enforced. When a line is missing, `i` stays where it was and the lines after it
  // are still looked for from there.
  int i = lancement;
  for (std::wstring const attendue :
       {L"INFO Initialisation du moteur de données", L"INFO Initialisation des modules",
        L"INFO Chargement des modules", L"INFO Ouverture de la fiche principale", L"INFO Initialisation terminée.",
        L"INFO Fermeture de Pintral"}) {
    const int suivante = ligne(l, attendue, i + 1);
    EXPECT_GT(suivante, i) << zylwin::wideVersUtf8(attendue);
    if (suivante > i) i = suivante;
  }
  EXPECT_EQ(ligne(l, L"INFO Fermeture de la fiche principale"), -1) << "the window is not destroyed yet";
  EXPECT_FALSE(fs::exists(fermeture));

  // The program's end frees the window: its closing command runs then.
  vcl::detail::LibereFichesRestantes();
  EXPECT_TRUE(fs::exists(fermeture));
  const std::vector<std::wstring> fin = installation_.lignes();
  // After the forms are freed, the window's closing line must come after the shut-down line, and
  // the closing command's line must come after that.
  const int fermee = ligne(fin, L"INFO Fermeture de la fiche principale");
  EXPECT_GT(fermee, ligne(fin, L"INFO Fermeture de Pintral"));
  EXPECT_GT(ligne(fin, L"INFO Exécution de : " + w(r.fermeture)), fermee);
}

TEST_F(Entree, UneErreurDeBaseDUnModuleArreteLeDemarrage) {
  Reglages r = reglages();
  r.multiInstances.clear();  // a key missing: logged before the log has its file
  installation_.ecritParams(r);
  // The module "leve_bd" stands between a.so and c.so. Its database failure must stop the start-up
  // before c is loaded (227).
  installation_.installe({{"30", "a.so"}, {"leve_bd", "b.so"}, {"20", "c.so"}});
  EXPECT_EQ(pintral::Entree(programme(), zyl::test::versWide(installation_.racine())), 1);
  const std::vector<std::wstring> l = installation_.lignes();
  ASSERT_FALSE(l.empty());
  EXPECT_THAT(l[0], ::testing::StartsWith(L"Loggueur démarré le ")) << "the log's own start line, in its file";
  EXPECT_THAT(l, ::testing::Contains(L"INFO Impossible de se connecter à la base de donnée : Un problème a eu lieu lors "
                                     L"de la connexion à la base de donnée. L'application va se fermer. (fermée sans "
                                     L"réponse : OK)"));
  EXPECT_EQ(ligne(l, L"INFO Fermeture de Pintral"), -1) << "no shut-down after a failed start";
  EXPECT_EQ(ligne(l, L"INFO Chargement du module c"), -1);
  // The splash is still alive here; TearDown frees it.
  EXPECT_NE(pintral::splash::get(), nullptr) << "the splash stays until the program ends";
}

TEST_F(Entree, UnFichierSansSectionGeneralEstRefuse) {
  // A settings file without its "General" section. The log does not exist yet, so the error is
  // only printed on stderr, which gtest captures here.
  installation_.ecritParamsBruts("<?xml version=\"1.0\"?>\n<params><BDD/></params>\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(pintral::Entree(programme(), zyl::test::versWide(installation_.racine())), 1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("Fichier de paramètres incorrect (pas de section \"General\")"));
  EXPECT_FALSE(fs::exists(installation_.journal())) << "before the log";
}

}  // namespace
