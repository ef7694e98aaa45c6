// tarvik run as a process offscreen: how to stop it where no notification
// area exists, one instance at a time, and a start-up that cannot connect
// ends with 1, its reasons on standard error.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "zyl/test/Programme.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using zyl::test::compteLignes;
using zyl::test::contient;
using zyl::test::DossierTemporaire;
using zyl::test::lignesJournal;

std::filesystem::path tarvik() { return zyl::test::programme("tarvik"); }

class Programme : public zyl::test::AvecBase<Programme, zyl::test::Saveur::MultiTransporteur> {
 protected:
  int lance(DossierTemporaire const& racine) {
    return zyl::test::execute(tarvik(), {racine.chemin().string()}, travail_.chemin(), nullptr, &erreurs_);
  }
  static std::vector<std::wstring> journal(DossierTemporaire const& racine) {
    return lignesJournal(racine.chemin() / "logs" / "tarvik.log");
  }

  DossierTemporaire travail_{"travail"};
  std::string erreurs_;  // the last run's standard error
};

// Offscreen, as on a desktop without a notification area, neither the
// icon nor its "Quitter" can be shown: one ATTENTION line at start says so
// and how to stop the program, which that signal then does. It ran
// without a word.
TEST_F(Programme, SansZoneDeNotificationUneLigneDitCommentLArreter) {
  DossierTemporaire const racine("racine");
  zyl::test::ecritParams(racine, base().nom());
  racine.ecrit("conf/tarvik.xml", "<tarvik.xml><periode>0</periode><chemin>.</chemin></tarvik.xml>");
  zyl::test::ProcessusProgramme p(tarvik(), {racine.chemin().string()}, travail_.chemin());
  std::wstring const ligne = L"ATTENTION Aucune zone de notification sur ce bureau : Tarvik tourne sans icône ni menu "
                             L"« Quitter » ; pour l'arrêter : kill -TERM " + std::to_wstring(p.pid());
  auto const dite = [&] { return compteLignes(journal(racine), ligne) == 1; };
  for (int i = 0; i < 6000 && !dite(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(dite()) << p.sorties();
  p.signale(SIGTERM);
  EXPECT_EQ(p.attends(), 0) << p.sorties();
  EXPECT_EQ(compteLignes(journal(racine), ligne), 1);
  EXPECT_EQ(compteLignes(journal(racine), L"INFO Arrêt demandé par le système."), 1);
}

TEST_F(Programme, UneSecondeInstanceSArreteAvecUn) {
  DossierTemporaire const racine("racine");
  zyl::test::ecritParams(racine, base().nom());
  // A pass every 50 ms over a folder it refuses: its first line says the
  // form and its loop are up.
  racine.ecrit("conf/tarvik.xml", "<tarvik.xml><periode>50</periode><chemin>.</chemin></tarvik.xml>");
  zyl::test::ProcessusProgramme premiere(tarvik(), {racine.chemin().string()}, travail_.chemin());
  auto const enRoute = [&] { return contient(journal(racine), L"ERREUR Dossier d'import invalide : ."); };
  for (int i = 0; i < 6000 && !enRoute(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(enRoute()) << premiere.sorties();

  DossierTemporaire const autre("autre");
  EXPECT_EQ(lance(autre), 1);
  auto const lignes = journal(autre);
  EXPECT_EQ(compteLignes(lignes, L"ERREUR FATALE Une autre instance est déjà lancée. Arrêt."), 1);
  EXPECT_TRUE(zyl::test::erreursRecopiees(autre.chemin() / "logs" / "tarvik.log", erreurs_));
  EXPECT_FALSE(contient(lignes, L"Fermeture de l'application"));
}

// The name is taken as soon as the settings are read, before the
// connection and the form: of two started together, exactly one runs
// (which one is the system's business); the other ends as a second
// instance does, without a session.
TEST_F(Programme, DeuxInstancesLanceesEnsembleUneSeuleTourne) {
  DossierTemporaire const racines[] = {DossierTemporaire("une"), DossierTemporaire("autre")};
  for (DossierTemporaire const& racine : racines) {
    zyl::test::ecritParams(racine, base().nom());
    racine.ecrit("conf/tarvik.xml", "<tarvik.xml><periode>50</periode><chemin>.</chemin></tarvik.xml>");
  }
  zyl::test::ProcessusProgramme premiere(tarvik(), {racines[0].chemin().string()}, travail_.chemin());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  zyl::test::ProcessusProgramme seconde(tarvik(), {racines[1].chemin().string()}, travail_.chemin());
  auto const finie = [](zyl::test::ProcessusProgramme& p) { return p.attends(std::chrono::seconds(0)).has_value(); };
  auto const enRoute = [&](DossierTemporaire const& racine) {
    return contient(journal(racine), L"ERREUR Dossier d'import invalide : .");
  };
  // Until one has ended, or both run their loop (the fault).
  auto const tranche = [&] {
    return finie(premiere) || finie(seconde) || (enRoute(racines[0]) && enRoute(racines[1]));
  };
  for (int i = 0; i < 6000 && !tranche(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(finie(premiere) || finie(seconde)) << "both run\n" << premiere.sorties() << seconde.sorties();
  bool const premierePerd = finie(premiere);
  zyl::test::ProcessusProgramme& perdante = premierePerd ? premiere : seconde;
  zyl::test::ProcessusProgramme& gagnante = premierePerd ? seconde : premiere;
  DossierTemporaire const& racinePerdante = racines[premierePerd ? 0 : 1];
  DossierTemporaire const& racineGagnante = racines[premierePerd ? 1 : 0];

  std::string const erreurs = perdante.erreurs();
  EXPECT_EQ(perdante.attends(), 1) << erreurs;
  auto const lignes = journal(racinePerdante);
  EXPECT_EQ(compteLignes(lignes, L"ERREUR FATALE Une autre instance est déjà lancée. Arrêt."), 1);
  EXPECT_TRUE(zyl::test::erreursRecopiees(racinePerdante.chemin() / "logs" / "tarvik.log", erreurs));
  EXPECT_FALSE(contient(lignes, L"Fermeture de l'application"));

  for (int i = 0; i < 6000 && !enRoute(racineGagnante); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(enRoute(racineGagnante)) << gagnante.sorties();
  EXPECT_FALSE(finie(gagnante));
  EXPECT_EQ(base().connecte().valeur("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND application_name LIKE 'Tarvik %'")
                .value_or(""),
            "1")
      << "the other one never connected";
}

TEST_F(Programme, UneConnexionRefuseeFinitAvecUn) {
  DossierTemporaire const racine("racine");
  zyl::test::ecritParams(racine, base().nom() + "_absente");
  EXPECT_EQ(lance(racine), 1);
  EXPECT_TRUE(contient(journal(racine), L"Impossible de se connecter à la base de donnée"));
  // Nobody watches its window: the reason is on standard error too.
  EXPECT_TRUE(zyl::test::erreursRecopiees(racine.chemin() / "logs" / "tarvik.log", erreurs_));
}

}  // namespace
