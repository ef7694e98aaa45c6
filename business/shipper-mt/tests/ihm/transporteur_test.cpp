// Carriers of the reference data on a fresh multi-carrier database: the
// list by name, the lookup by SIRET and its message, and the label.
#include "zyl/quirel/ihm/transporteur.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::quirel::test {
namespace {

using ihm::transporteur;

class TransporteursIhm : public BaseExpedition<TransporteursIhm> {};

TEST_F(TransporteursIhm, TheLookupBySiretGivesEveryColumnOfTheCarrier) {
  auto const t = transporteur::getBySiret(sgbd_, L"90000000400012");
  EXPECT_FALSE(t->EstNouveau());
  EXPECT_EQ(t->Label(), L"Transports Rapides - CT-RAP-0001");
  EXPECT_EQ(t->NomType(), L"transporteur");
  EXPECT_EQ(t->get(L"siren").Chaine(), L"900000004");
  EXPECT_EQ(t->get(L"adresse_ligne1").Chaine(), L"5 RUE DU PORT");
  EXPECT_EQ(t->get(L"adresse_ville").Chaine(), L"MARSEILLE");
  EXPECT_TRUE(t->champExiste(L"adresse_contact_email"));
}

// The SIRET is compared exactly and quoted unchanged in the message; a
// quote in it is escaped in the query.
TEST_F(TransporteursIhm, AnUnknownSiretIsNamedInTheMessage) {
  for (std::wstring const siret : {L"123", L"", L" 90000000400012", L"9000'0"}) {
    Erreur const e = erreurDe([&] { transporteur::getBySiret(sgbd_, siret); });
    EXPECT_EQ(e.titre, L"Erreur");
    EXPECT_EQ(e.message, L"Le transporteur de siret '" + siret + L"' n'existe pas !");
  }
}

TEST_F(TransporteursIhm, TheListComesByNameAndTheLabelShowsAContractOnlyWhenThereIsOne) {
  execute(
      "INSERT INTO base.adresse(nom) VALUES ('ALPHA');"
      "INSERT INTO ihm.transporteur(nom, siret, numerocontrat, idadresse)"
      " VALUES ('Alpha Fret', '11100000000001', '', currval('base.adresse_id_seq'));");
  metier::ListeObjets const liste = transporteur::Liste(sgbd_);
  std::vector<std::wstring> labels;
  for (auto const& t : liste) labels.push_back(t->Label());
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Alpha Fret", L"Transports Rapides - CT-RAP-0001"}));
  execute("DELETE FROM ihm.transporteur WHERE siret = '11100000000001'");
}

}  // namespace
}  // namespace zyl::quirel::test
