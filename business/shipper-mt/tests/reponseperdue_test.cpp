// Writes whose returned rows drive what follows, with their answer lost
// once the server ran them (a relay in front of the server): the caller
// hears the link's error with nothing done. Sent alone, the statement went
// again on a new link, found its work done and named nothing.
#include <gtest/gtest.h>

#include "zyl/quirel/exp/ot.h"
#include "zyl/quirel/ihm/client.h"
#include "zyl/test/Expedition.h"
#include "zyl/test/RelaisPostgres.h"

namespace zyl::quirel::test {
namespace {

using exp::ot;

class ReponsePerdue : public BaseExpedition<ReponsePerdue> {};

// The deletion of a batch's last order: its answer lost, the order and
// the batch stay, with the link's error; before, the order went and the
// batch it emptied stayed.
TEST_F(ReponsePerdue, AnOrdersDeletionWhoseAnswerIsLostLeavesItsBatch) {
  int const idot = stocke();
  std::string const lot = valeur("SELECT idconsignation FROM exp.ot WHERE id = " + std::to_string(idot));
  auto const relais = zyl::test::relaisDeTest();
  auto const parRelais = zyl::test::connecteParRelais(base(), *relais);
  auto const ordres = ot::ListeConsignation(parRelais, std::stoi(lot), L"");
  ASSERT_EQ(ordres.size(), 1u);

  relais->perdReponse("DELETE FROM exp.ot WHERE id IN");
  zyl::test::Echec const e = zyl::test::echec([&] { ot::eraseListe(parRelais, ordres); });
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(e.message, L"La connexion au serveur a été perdue : la transaction en cours est annulée.");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot") + "/" + valeur("SELECT count(*) FROM exp.consignation"), "1/1");

  ot::eraseListe(parRelais, ordres);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot") + "/" + valeur("SELECT count(*) FROM exp.consignation"), "0/0");
}

// A customer screen's new customer (the customer, its address, its first
// site and its default, four statements in one text) with its answer lost
// once the server ran it, before its COMMIT or at it: stored once, without
// an error. Before, the text went again on the new link and stored a
// second customer of the same reference.
TEST_F(ReponsePerdue, ANewCustomerWhoseAnswerIsLostIsStoredOnce) {
  auto const relais = zyl::test::relaisDeTest();
  auto const parRelais = zyl::test::connecteParRelais(base(), *relais);
  int pertes = 0;
  for (std::string const marque : {"PERDU-1", "COMMIT;"}) {
    SCOPED_TRACE(marque);
    std::wstring const reference = marque == "COMMIT;" ? L"PERDU-2" : L"PERDU-1";
    ihm::client c(parRelais, true);
    for (auto const& [champ, texte] :
         {std::pair{L"reference", reference.c_str()}, std::pair{L"nom", L"Client perdu"},
          std::pair{L"site_nom", L"Siège"}, std::pair{L"adresse_ligne1", L"1 RUE"},
          std::pair{L"adresse_codepostal", L"13001"}, std::pair{L"adresse_ville", L"MARSEILLE"},
          std::pair{L"adresse_pays", L"fr"}}) {
      c.set(champ, Variant(texte));
    }
    relais->perdReponse(marque, {}, false, marque == "COMMIT;" ? "PERDU-2" : "");
    c.insert();
    EXPECT_EQ(relais->pertes(), ++pertes);
    std::string const ref = toUtf8(reference);
    EXPECT_EQ(valeur("SELECT count(*) || '/' || count(s.id) FROM ihm.client c LEFT JOIN ihm.site_client s ON s.id = "
                     "c.idsiteclientdefaut AND s.idclient = c.id WHERE c.reference = '" +
                     ref + "'"),
              "1/1");
  }
}

}  // namespace
}  // namespace zyl::quirel::test
