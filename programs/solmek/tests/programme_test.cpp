// solmek run as a process offscreen: a start-up that cannot connect ends
// with 1, and its log's ERREUR lines are on standard error too.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "zyl/test/Programme.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using zyl::test::DossierTemporaire;

class Programme : public zyl::test::AvecBase<Programme> {};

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
