// Intervenants: the free subcontractors ('DP' and named by no
// subcontracting record) are listed, by name.
#include <gtest/gtest.h>

#include "zyl/dossan/intervenant.h"
#include "zyl/test/Depot.h"

namespace zyl::test {
namespace {

using dossan::intervenant;

class Intervenants : public AvecDepot<Intervenants> {
 protected:
  std::vector<std::wstring> noms() {
    std::vector<std::wstring> resultat;
    for (auto const& i : intervenant::Liste(sgbd_)) resultat.push_back(i->Label());
    return resultat;
  }
};

TEST_F(Intervenants, ADPIsListedUntilARecordNamesIt) {
  // The seed holds the carrier ('TR') and "Sous-traitant Démo" ('DP').
  execute("INSERT INTO intervenant (qualifiant, nom1) VALUES ('DP', 'Affréteur Alpes'), ('DPX', 'Autre')");
  EXPECT_EQ(noms(), (std::vector<std::wstring>{L"Affréteur Alpes", L"Sous-traitant Démo"}));

  std::string const recepteur = valeur("SELECT id FROM intervenant WHERE nom1 = 'Affréteur Alpes'");
  std::string const emetteur = valeur("SELECT id FROM intervenant WHERE qualifiant = 'TR'");
  execute("INSERT INTO soustraitance (type, idemetteur, idrecepteur) VALUES ('Scontr', " + emetteur + ", " + recepteur + ")");
  EXPECT_EQ(noms(), (std::vector<std::wstring>{L"Sous-traitant Démo"}));

  execute("DELETE FROM soustraitance");
  auto const liste = intervenant::Liste(sgbd_);
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0]->get(L"qualifiant").Chaine(), L"DP");
  EXPECT_EQ(liste[0]->NomType(), L"intervenant");
}

}  // namespace
}  // namespace zyl::test
