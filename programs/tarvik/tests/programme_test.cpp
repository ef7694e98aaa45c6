// tarvik run as a process offscreen: one instance at a time, and a
// start-up that cannot connect ends with 1, its reasons on standard error.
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

TEST_F(Programme, UneConnexionRefuseeFinitAvecUn) {
  DossierTemporaire const racine("racine");
  zyl::test::ecritParams(racine, base().nom() + "_absente");
  EXPECT_EQ(lance(racine), 1);
  EXPECT_TRUE(contient(journal(racine), L"Impossible de se connecter à la base de donnée"));
  // Nobody watches its window: the reason is on standard error too.
  EXPECT_TRUE(zyl::test::erreursRecopiees(racine.chemin() / "logs" / "tarvik.log", erreurs_));
}

}  // namespace
