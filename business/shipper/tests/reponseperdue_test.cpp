// Writes whose returned rows tell the caller what they did, with their
// answer lost once the server ran them (a relay in front of the server):
// the caller hears the link's error with nothing done. Sent alone, the
// statement went again on a new link, found its work done and named
// nothing.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/lv.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/RelaisPostgres.h"

namespace zyl::test {
namespace {

using bavrin::lv;

std::wstring const transactionPerdue = L"La connexion au serveur a été perdue : la transaction en cours est annulée.";

class ReponsePerdue : public AvecChargeur<ReponsePerdue> {
 protected:
  void SetUp() override {
    AvecChargeur::SetUp();
    execute("DELETE FROM lv");
  }

  // The notes of those ids, as a list shows them, on the relay's link.
  metier::ListeObjets notes(std::vector<int> const& ids) const {
    metier::ListeObjets liste;
    for (int id : ids) {
      auto note = boost::make_shared<lv>(parRelais_, false);
      note->set(L"id", Variant(id));
      liste.push_back(note);
    }
    return liste;
  }

  std::unique_ptr<Relais> relais_ = relaisDeTest();
  boost::shared_ptr<bd::Sgbd> parRelais_ = connecteParRelais(base(), *relais_);
};

TEST_F(ReponsePerdue, ADeletionWhoseAnswerIsLostDeletesNothingAndSaysSo) {
  int const a = creeNote(connexion(), {});
  int const b = creeNote(connexion(), {});
  relais_->perdReponse("DELETE FROM lv WHERE idexpediteur");
  Echec const e = echec([&] { lv::eraseListe(parRelais_, notes({a, b})); });
  EXPECT_EQ(relais_->pertes(), 1);
  EXPECT_EQ(e.message, transactionPerdue);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "2");

  // On the new link the deletion names the notes it deleted.
  EXPECT_EQ(lv::eraseListe(parRelais_, notes({a, b})), (std::set<long long>{a, b}));
  EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "0");
}

}  // namespace
}  // namespace zyl::test
