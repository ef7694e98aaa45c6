// Find-or-insert of the shipments' carriers on a fresh multi-carrier
// database.
#include "zyl/quirel/exp/transporteur.h"

#include <gtest/gtest.h>

#include <string>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"

namespace zyl::quirel::test {
namespace {

class TransporteurExp : public BaseExpedition<TransporteurExp> {
 protected:
  int transporteur(std::wstring const& nom, std::wstring const& siret, std::wstring const& adresse = L"5 RUE DU PORT") {
    return exp::transporteur::insertOrSelect(sgbd_, nom, L"900000004", siret, L"CT'01", L"TRANSPORTS", adresse, L"",
                                             L"", L"13002", L"MARSEILLE", L"fr", L"", L"", L"", L"");
  }
};

TEST_F(TransporteurExp, TheSameCarrierIsFoundAgainAndSharesItsAddressWithOthers) {
  int const id = transporteur(L"L'Express", L"90000000400012");
  EXPECT_EQ(transporteur(L"L'Express", L"90000000400012"), id);
  int const autre = transporteur(L"Autre", L"90000000400099");
  EXPECT_NE(autre, id);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.transporteur"), "2");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse"), "1");
  EXPECT_EQ(valeur("SELECT nom || '|' || numerocontrat FROM exp.transporteur WHERE id = " + std::to_string(id)),
            "L'Express|CT'01");
  // Another address, another carrier row.
  EXPECT_NE(transporteur(L"L'Express", L"90000000400012", L"6 RUE DU PORT"), id);
}

// A uniqueness rule on fewer columns than the five compared skips the
// insertion of a renamed carrier; the lookup then fails with the system's
// message, and the address stays.
TEST_F(TransporteurExp, ARenamedCarrierUnderAUniqueSiretCannotBeRetrieved) {
  execute("CREATE UNIQUE INDEX essai_siret ON exp.transporteur(siret) WHERE siret = '77700000000001'");
  transporteur(L"Ancien nom", L"77700000000001");
  try {
    transporteur(L"Nouveau nom", L"77700000000001", L"7 RUE NEUVE");
    ADD_FAILURE() << "no exception";
  } catch (except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur");
    EXPECT_STREQ(e.getMessage(), L"La récupération du transporteur a échoué !");
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.transporteur"), "1");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse WHERE ligne1 = '7 RUE NEUVE'"), "1");
  execute("DROP INDEX exp.essai_siret");
}

}  // namespace
}  // namespace zyl::quirel::test
