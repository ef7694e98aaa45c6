// The host against a database server that takes the connection and never
// answers: with "DelaiConnexion" 2 it gives up, shows its connection error
// and ends with 1 instead of staying on its splash. Without the time-out
// the test hangs until CTest stops it.
#include <gmock/gmock.h>

#include <chrono>
#include <string>

#include "Hote.h"
#include "zyl/test/ServeurMuet.h"
#include "zylwin/process.h"
#include "zylwin/text.h"

namespace {

using namespace std::chrono_literals;
using pintral::test::Installation;
using pintral::test::Reglages;

TEST(DelaiConnexion, UnServeurMuetArreteLeDemarrageAvecUn) {
  zyl::test::ServeurMuet muet;
  Installation installation;
  Reglages r;
  r.bases = {{"principale", "zyl", std::to_string(muet.port()), "127.0.0.1", "2"}};
  r.defaut = "principale";
  installation.ecritParams(r);
  zylwin::Processus p({zylwin::utf8VersWide(PINTRAL), zyl::test::versWide(installation.racine())});
  ASSERT_EQ(p.attends(), zylwin::Attente::Terminee);
  EXPECT_EQ(p.codeSortie(), 1) << p.litErreurs();
  EXPECT_GE(muet.connexions(), 1);
  EXPECT_EQ(installation.compte(L"INFO Impossible de se connecter à la base de donnée : Un problème a eu lieu lors de "
                                L"la connexion à la base de donnée. L'application va se fermer. (fermée sans "
                                L"réponse : OK)"),
            1)
      << p.litErreurs();
  EXPECT_EQ(installation.compte(L"INFO Fermeture de Pintral"), 0);
}

}  // namespace
