// solmek run as a process offscreen: how to stop it where no notification
// area exists, and a start-up that cannot connect ends with 1, its log's
// ERREUR lines on standard error too.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "zyl/test/Programme.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using zyl::test::DossierTemporaire;

class Programme : public zyl::test::AvecBase<Programme> {};

// Offscreen, as on a desktop without a notification area, neither the
// icon nor its "Quitter" can be shown: one ATTENTION line at start says so
// and how to stop the program, which that signal then does. It ran
// without a word.
TEST_F(Programme, SansZoneDeNotificationUneLigneDitCommentLArreter) {
  DossierTemporaire const racine("racine");
  DossierTemporaire const travail("travail");
  zyl::test::ecritParams(racine, base().nom());
  racine.ecrit("conf/solmek.xml", "<solmek.xml><periode>0</periode><chemin>.</chemin></solmek.xml>");
  zyl::test::ProcessusProgramme p(zyl::test::programme("solmek"), {racine.chemin().string()}, travail.chemin());
  std::wstring const ligne = L"ATTENTION Aucune zone de notification sur ce bureau : Solmek tourne sans icône ni menu "
                             L"« Quitter » ; pour l'arrêter : kill -TERM " + std::to_wstring(p.pid());
  auto const journal = [&] { return zyl::test::lignesJournal(racine.chemin() / "logs" / "solmek.log"); };
  auto const dite = [&] { return zyl::test::compteLignes(journal(), ligne) == 1; };
  for (int i = 0; i < 6000 && !dite(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(dite()) << p.sorties();
  p.signale(SIGTERM);
  EXPECT_EQ(p.attends(), 0) << p.sorties();
  EXPECT_EQ(zyl::test::compteLignes(journal(), ligne), 1);
  EXPECT_EQ(zyl::test::compteLignes(journal(), L"INFO Arrêt demandé par le système."), 1);
}

TEST_F(Programme, UneConnexionRefuseeFinitAvecUnEtSesRaisonsSurLaSortieDErreur) {
  DossierTemporaire const racine("racine");
  DossierTemporaire const travail("travail");
  zyl::test::ecritParams(racine, base().nom() + "_absente");
  std::string erreurs;
  EXPECT_EQ(zyl::test::execute(zyl::test::programme("solmek"), {racine.chemin().string()}, travail.chemin(), nullptr,
                               &erreurs),
            1);
  EXPECT_TRUE(zyl::test::erreursRecopiees(racine.chemin() / "logs" / "solmek.log", erreurs));
}

}  // namespace
