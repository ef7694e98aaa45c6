// Writes whose returned rows tell the caller what they did, with their
// answer lost once the server ran them (a relay in front of the server):
// the caller hears the link's error with nothing done. Sent alone, the
// statement went again on a new link, found its work done and named
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/destinataire.h"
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


// A new address and a new book entry (five rows in one text) with the
// answer lost once the server ran them: lost before the COMMIT, the link's
// error and nothing stored; the COMMIT's lost, stored once. Before, the
// text, sent alone, went again on a new link and stored its rows twice.
TEST_F(ReponsePerdue, AnInsertWhoseAnswerIsLostStoresItsRowsOnce) {
  auto const adresseNouvelle = [&] {
    bavrin::adresse a(parRelais_, true);
    for (auto const& [nom, valeur] : {std::pair{L"libelle", L"Bureau"}, std::pair{L"ligne1", L"8 RUE DE LA PAIX"},
                                      std::pair{L"codepostal", L"69003"}, std::pair{L"ville", L"LYON"},
                                      std::pair{L"pays", L"fr"}})
      a.set(nom, Variant(valeur));
    a.set(L"idtiers", Variant(demo()));
    a.insert();
  };
  auto const entreeNouvelle = [&] {
    bavrin::destinataire d(parRelais_, true);
    for (auto const& [nom, valeur] :
         {std::pair{L"reference", L"PERDUE"}, std::pair{L"raisonsociale", L"ACME"}, std::pair{L"libelle", L"Siège"},
          std::pair{L"ligne1", L"1 RUE"}, std::pair{L"codepostal", L"69003"}, std::pair{L"ville", L"LYON"},
          std::pair{L"pays", L"fr"}})
      d.set(nom, Variant(valeur));
    d.insert();
  };
  struct Cas {
    char const* nom;
    std::function<void()> ecrit;
    std::string marque;  // the statement whose answer is lost
    std::string lignes;  // the query that counts the rows written
    std::string stockees;
  };
  std::string const adresses = "SELECT count(*) FROM adresse WHERE libelle = 'Bureau'";
  std::string const entrees = "SELECT count(*) FROM tiers WHERE reference = 'PERDUE'";
  std::vector<Cas> const cas = {
      {"address", adresseNouvelle, "INSERT INTO adresse", adresses, "0"},
      {"address, the COMMIT", adresseNouvelle, "COMMIT;", adresses, "1"},
      {"book entry", entreeNouvelle, "INSERT INTO tiers", entrees, "0"},
      {"book entry, the COMMIT", entreeNouvelle, "COMMIT;", entrees, "1"},
  };
  int pertes = 0;
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    execute("DELETE FROM adresse WHERE libelle = 'Bureau'; DELETE FROM contact WHERE idtiers IN (SELECT id FROM tiers "
            "WHERE reference = 'PERDUE'); DELETE FROM tiers WHERE reference = 'PERDUE'");
    relais_->perdReponse(c.marque);
    if (c.stockees == "0") {
      EXPECT_EQ(echec(c.ecrit).message, transactionPerdue);
    } else {
      c.ecrit();
    }
    EXPECT_EQ(relais_->pertes(), ++pertes);
    EXPECT_EQ(valeur(c.lignes), c.stockees);
  }
}

}  // namespace
}  // namespace zyl::test
