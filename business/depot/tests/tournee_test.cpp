// Rounds: labels, the statements of insert, update, erase and the lists,
// a name and group with apostrophes kept, the group's default and null, the
// order checked before anything is sent, and type labels the server refuses.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/dossan/tournee.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::tournee;

TEST(Tournee, LibellesDesTypes) {
  EXPECT_EQ(tournee::typeToWstring(tournee::Livraison), L"Livraison");
  EXPECT_EQ(tournee::typeToWstring(tournee::Enlevement), L"Enlèvement");
  EXPECT_EQ(tournee::typeToWstring(static_cast<tournee::Type>(2)), L"");
  EXPECT_EQ(tournee::typeToWstring(static_cast<tournee::Type>(-1)), L"");
}

TEST(Tournee, Label) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  struct Cas {
    Variant nom, groupe, type;
    std::wstring label;
  };
  for (Cas const& cas : std::vector<Cas>{
           {L"T12", L"NORD", L"Livraison", L"T12 - NORD - Livraison"},
           {L"T12", L"", L"Livraison", L"T12 - Livraison"},
           {L"T12", L"NORD", Variant(), L"T12 - NORD"},
           {L"T12", Variant(), Variant(), L"T12"},
           {Variant(), L"NORD", L"Enlèvement", L" - NORD - Enlèvement"},
       }) {
    tournee t(base, false);
    t.set(L"nom", cas.nom);
    t.set(L"groupe", cas.groupe);
    t.set(L"type", cas.type);
    EXPECT_EQ(t.Label(), cas.label);
  }
  EXPECT_EQ(tournee(base, true).NomType(), L"tournee");
}

TEST(TourneeEnregistre, Instructions) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  tournee t(base, true);
  t.set(L"id", 7);
  t.set(L"nom", L"L'Ouest");
  t.set(L"type", L"Livraison");
  EXPECT_EQ(t.insert(), 0);  // the recording server gives no row back
  t.set(L"groupe", L"G'1");
  t.insert();
  t.update();
  t.erase();
  tournee::Liste(base, L"");
  tournee::Liste(base, L"nom DESC, groupe");
  tournee::ListeDistinct(base, tournee::Enlevement);
  tournee::ListePlages(base, 7);
  tournee::ListeGroupe(base);
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                // Each insertion in a transaction of its own: a lost answer
                // does not send it again.
                L"BEGIN",
                L"INSERT INTO tournee.tournee (nom, type) VALUES ('L''Ouest', 'Livraison'::tournee.type) RETURNING id;",
                L"COMMIT",
                L"BEGIN",
                L"INSERT INTO tournee.tournee (nom, groupe, type) VALUES ('L''Ouest', 'G''1', "
                L"'Livraison'::tournee.type) RETURNING id;",
                L"COMMIT",
                L"UPDATE tournee.tournee SET nom = 'L''Ouest', groupe = 'G''1', type = 'Livraison'::tournee.type "
                L"WHERE id = 7;",
                L"DELETE FROM tournee.tournee WHERE id = 7;",
                L"SELECT * FROM tournee.tournee;",
                L"SELECT * FROM tournee.tournee ORDER BY nom DESC, groupe;",
                L"SELECT DISTINCT nom FROM tournee.tournee WHERE tournee.type = 'Enlèvement'::tournee.type ORDER BY "
                L"nom;",
                L"SELECT DISTINCT plagecloture FROM tournee.zonetournee WHERE idtournee = 7 ORDER BY plagecloture;",
                L"SELECT DISTINCT groupe FROM tournee.tournee ORDER BY groupe;",
            }));
}

// An order that is not a plain sort list, and a key that is not a number,
// stop before anything is sent.
TEST(TourneeEnregistre, EntreesRefusees) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  for (std::wstring const ordre : {L"nom; DELETE FROM lv", L"nom'", L"nom -- x", L"(SELECT 1)"}) {
    EXPECT_EQ(refus([&] { tournee::Liste(base, ordre); }), L"Clé de tri invalide : " + ordre);
  }
  tournee t(base, false);
  t.set(L"nom", L"T1");
  t.set(L"type", L"Livraison");
  t.set(L"id", L"1 OR 1=1");
  EXPECT_THROW(t.update(), except::VariantException);
  EXPECT_THROW(t.erase(), except::VariantException);
  EXPECT_TRUE(base->journal().empty());
}

class Tournees : public AvecDepot<Tournees> {
 protected:
  // The suite's database is shared by its tests and comes with the demo
  // rounds: each test starts without any.
  void SetUp() override {
    AvecDepot::SetUp();
    execute("DELETE FROM tournee.tournee; DELETE FROM tournee.zone; DELETE FROM tournee.ville");
  }
  int insere(Variant const& nom, Variant const& groupe, Variant const& type) {
    tournee t(sgbd_, true);
    t.set(L"nom", nom);
    if (groupe.DonneesPresentes()) t.set(L"groupe", groupe);
    t.set(L"type", type);
    return t.insert();
  }
};

TEST_F(Tournees, EcritureEtRelecture) {
  int const ouest = insere(L"L'Ouest", L"Groupe d'été", L"Enlèvement");
  int const sansGroupe = insere(L"Sud", Variant(), L"Livraison");
  ASSERT_GT(ouest, 0);
  ASSERT_GT(sansGroupe, ouest);
  // Without a group the column takes its default, the empty text.
  EXPECT_EQ(valeur("SELECT nom || '/' || groupe || '/' || type FROM tournee.tournee WHERE id = " +
                   std::to_string(ouest)),
            "L'Ouest/Groupe d'été/Enlèvement");
  EXPECT_EQ(valeur("SELECT groupe FROM tournee.tournee WHERE id = " + std::to_string(sansGroupe)), "");

  auto liste = tournee::Liste(sgbd_, L"nom ASC");
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0]->Label(), L"L'Ouest - Groupe d'été - Enlèvement");
  EXPECT_EQ(liste[1]->Label(), L"Sud - Livraison");
  EXPECT_EQ(tournee::Liste(sgbd_, L"nom DESC")[0]->get(L"id").Entier(), sansGroupe);
  EXPECT_EQ(tournee::Liste(sgbd_, L"  ").size(), 2u);

  // Updated without a group field, the group becomes null; with an empty
  // one, the empty text.
  tournee t(sgbd_, false);
  t.set(L"id", ouest);
  t.set(L"nom", L"L'Est");
  t.set(L"type", L"Livraison");
  t.update();
  EXPECT_EQ(valeur("SELECT nom || '/' || type || '/' || (groupe IS NULL) FROM tournee.tournee WHERE id = " +
                   std::to_string(ouest)),
            "L'Est/Livraison/true");
  EXPECT_EQ(tournee::ListeGroupe(sgbd_), (std::set<std::wstring>{L""}));

  EXPECT_EQ(tournee::ListeDistinct(sgbd_, tournee::Livraison), (std::set<std::wstring>{L"L'Est", L"Sud"}));
  EXPECT_TRUE(tournee::ListeDistinct(sgbd_, tournee::Enlevement).empty());

  t.erase();
  EXPECT_EQ(compte("SELECT count(*) FROM tournee.tournee"), 1);
}

TEST_F(Tournees, ListesDistinctes) {
  insere(L"T1", L"Nord", L"Livraison");
  insere(L"t1", L"Nord", L"Livraison");
  int const t1 = insere(L"T1", L"Sud", L"Livraison");
  insere(L"E1", L"", L"Enlèvement");
  EXPECT_EQ(tournee::ListeDistinct(sgbd_, tournee::Livraison), (std::set<std::wstring>{L"T1", L"t1"}));
  EXPECT_EQ(tournee::ListeDistinct(sgbd_, tournee::Enlevement), (std::set<std::wstring>{L"E1"}));
  EXPECT_EQ(tournee::ListeGroupe(sgbd_), (std::set<std::wstring>{L"", L"Nord", L"Sud"}));

  std::string const id = std::to_string(t1);
  execute("INSERT INTO tournee.zone (pays) VALUES ('fr')");
  execute("INSERT INTO tournee.zonetournee (idzone, idtournee, plagecloture) SELECT id, " + id +
          ", p::tournee.plagehoraire FROM tournee.zone, "
          "unnest(ARRAY['[14:00,18:00)', '[08:00,12:00)', '[08:00,12:00)']) p");
  EXPECT_EQ(tournee::ListePlages(sgbd_, t1),
            (std::set<std::wstring>{L"[08:00:00,12:00:00)", L"[14:00:00,18:00:00)"}));
  EXPECT_TRUE(tournee::ListePlages(sgbd_, t1 + 100).empty());
}

// A type outside the enumeration is the server's refusal: nothing is
// written, and the connection goes on working.
TEST_F(Tournees, TypesInconnus) {
  EXPECT_THROW(tournee::ListeDistinct(sgbd_, static_cast<tournee::Type>(2)), except::BDException);
  EXPECT_THROW(insere(L"X", L"", L"Autre"), except::BDException);
  EXPECT_THROW(insere(L"X", L"", Variant()), except::BDException);
  EXPECT_EQ(compte("SELECT count(*) FROM tournee.tournee"), 0);
  EXPECT_EQ(refus([&] { tournee::Liste(sgbd_, L"nom; DELETE FROM lv"); }),
            L"Clé de tri invalide : nom; DELETE FROM lv");
  EXPECT_GT(insere(L"X", L"", L"Livraison"), 0);
}

}  // namespace
}  // namespace zyl::test
