// Senders' flows: the list's statement, a name with apostrophes written,
// changed and deleted, the sender never changed, and keys that are not
// whole numbers stopping a statement before it is sent.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/dossan/flux.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::flux;
using metier::tri::ClesTri;

TEST(FluxEnregistre, ListeEtEcritures) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  flux::Liste(base, 12, ClesTri{});
  flux::Liste(base, 12, ClesTri{{L"libelle", metier::tri::Croissant}});
  flux f(base, true);
  f.set(L"id", 5);
  f.set(L"libelle", L"L'Express");
  f.set(L"impression", L"Dépôt");
  f.set(L"idexpediteur", 44);
  EXPECT_EQ(f.insert(), 0);
  f.update();
  f.erase();
  EXPECT_EQ(base->journal(), (std::vector<std::wstring>{
                                 L"SELECT * FROM vueflux WHERE idtiers = 12;",
                                 L"SELECT * FROM vueflux WHERE idtiers = 12\nORDER BY libelle ASC;",
                                 L"INSERT INTO flux(libelle, impression, idexpediteur)\nVALUES('L''Express', 'Dépôt', 44);\n",
                                 L"UPDATE flux SET libelle = 'L''Express', impression = 'Dépôt'\nWHERE id = 5;",
                                 L"DELETE FROM flux WHERE id = 5;",
                             }));
  EXPECT_EQ(f.get(L"id").Entier(), 5);
  EXPECT_EQ(f.Label(), L"L'Express");
  EXPECT_EQ(f.NomType(), L"flux");
}

// A sender or key that is not wholly a number ("1); DELETE FROM lv; --")
// never reaches a statement.
TEST(FluxEnregistre, CleQuiNEstPasUnNombre) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  flux f(base, true);
  f.set(L"libelle", L"Express");
  f.set(L"impression", L"Dépôt");
  f.set(L"idexpediteur", L"1); DELETE FROM lv; --");
  f.set(L"id", L"2 OR 1=1");
  EXPECT_THROW(f.insert(), except::VariantException);
  EXPECT_THROW(f.update(), except::VariantException);
  EXPECT_THROW(f.erase(), except::VariantException);
  EXPECT_TRUE(base->journal().empty());
}

class Flux : public AvecDepot<Flux> {};

TEST_F(Flux, UnFluxAApostrophesEstEcritModifieEtSupprime) {
  int const expediteur = creeExpediteur(sgbd_, L"FLUX1");
  int const autre = creeExpediteur(sgbd_, L"FLUX2");
  std::string const exp = std::to_string(expediteur);
  flux nouveau(sgbd_, true);
  nouveau.set(L"libelle", L"L'Express d'été");
  nouveau.set(L"impression", L"Locale");
  nouveau.set(L"idexpediteur", expediteur);
  nouveau.insert();
  nouveau.set(L"libelle", L"Aube");
  nouveau.insert();

  auto liste = flux::Liste(sgbd_, expediteur, ClesTri{{L"libelle", metier::tri::Decroissant}});
  // The sender's default flow made with the account, then the two.
  ASSERT_EQ(liste.size(), 3u);
  EXPECT_EQ(liste[0]->Label(), L"Messagerie");
  EXPECT_EQ(liste[1]->Label(), L"L'Express d'été");
  EXPECT_EQ(liste[1]->get(L"impression").Chaine(), L"Locale");
  EXPECT_EQ(liste[1]->get(L"idtiers").Entier(), expediteur);
  EXPECT_EQ(liste[2]->Label(), L"Aube");

  // Only the name and printing place change, whatever else the object holds.
  auto& f = *liste[1];
  f.set(L"libelle", L"L'Express d'hiver");
  f.set(L"impression", L"Dépôt");
  f.set(L"idexpediteur", autre);
  f.update();
  std::string const id = std::to_string(f.get(L"id").Entier());
  EXPECT_EQ(valeur("SELECT libelle || '/' || impression || '/' || idexpediteur FROM flux WHERE id = " + id),
            "L'Express d'hiver/Dépôt/" + exp);

  // A printing place outside the enumeration is the server's refusal.
  f.set(L"impression", L"Ailleurs");
  EXPECT_THROW(f.update(), except::BDException);
  EXPECT_EQ(valeur("SELECT impression FROM flux WHERE id = " + id), "Dépôt");

  f.erase();
  EXPECT_EQ(compte("SELECT count(*) FROM flux WHERE id = " + id), 0);
  EXPECT_EQ(flux::Liste(sgbd_, expediteur, ClesTri{}).size(), 2u);
  EXPECT_TRUE(flux::Liste(sgbd_, -1, ClesTri{}).empty());
}

}  // namespace
}  // namespace zyl::test
