// Writes whose returned rows drive what follows, with their answer lost
// once the server ran them (a relay in front of the server): the caller
// hears the link's error with nothing done. Sent alone, the statement went
// again on a new link, found its work done and named nothing.
#include <gtest/gtest.h>

#include "zyl/quirel/exp/ot.h"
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

}  // namespace
}  // namespace zyl::quirel::test
