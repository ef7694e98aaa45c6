// Find-or-insert of the shipments' addresses on a fresh multi-carrier
// database: equal texts find one row, any difference makes another, and a
// database that changes the texts ends in an error instead of a loop.
#include "zyl/quirel/exp/adresse.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"

namespace zyl::quirel::test {
namespace {

using Textes = std::array<std::wstring, 11>;

Textes const kReference = {
    L"L'ISLE GOURMANDE", L"2 PL DU MARCHE",      L"", L"", L"95290", L"L'ISLE-ADAM", L"fr", L"", L"Mme Dupont",
    L"0130000000",       L"contact@isle.example"};

class AdresseExp : public BaseExpedition<AdresseExp> {
 protected:
  int adresse(Textes const& t) {
    return exp::adresse::insertOrSelect(sgbd_, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10]);
  }
};

TEST_F(AdresseExp, EqualTextsFindOneRowAndAnyDifferenceMakesAnother) {
  int const id = adresse(kReference);
  EXPECT_EQ(adresse(kReference), id);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse"), "1");
  EXPECT_EQ(valeur("SELECT nom || '|' || ville || '|' || ligne2 FROM exp.adresse"), "L'ISLE GOURMANDE|L'ISLE-ADAM|");

  struct Cas {
    char const* quoi;
    std::size_t colonne;
    std::wstring texte;
  };
  // Case, a trailing blank or an accent count; every column takes part.
  std::vector<Cas> const cas = {
      {"casse", 0, L"l'isle gourmande"}, {"blanc final", 0, L"L'ISLE GOURMANDE "}, {"accent", 5, L"L'ÎSLE-ADAM"},
      {"étiquette", 7, L"quai"},         {"courriel", 10, L"autre@isle.example"},  {"troisième ligne", 3, L"BAT B"},
  };
  std::vector<int> ids = {id};
  for (auto const& c : cas) {
    Textes t = kReference;
    t[c.colonne] = c.texte;
    int const autre = adresse(t);
    for (int const vu : ids) EXPECT_NE(autre, vu) << c.quoi;
    ids.push_back(autre);
    EXPECT_EQ(adresse(t), autre) << c.quoi;
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse"), std::to_string(cas.size() + 1));
}

TEST_F(AdresseExp, ARowTheDatabaseAltersEndsInAnErrorAfterOneInsert) {
  execute(
      "CREATE OR REPLACE FUNCTION public.essai_altere() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
      " IF NEW.nom LIKE 'ALTERE%' THEN NEW.nom := NEW.nom || '!'; END IF; RETURN NEW; END $$;"
      "CREATE TRIGGER altere BEFORE INSERT ON exp.adresse FOR EACH ROW EXECUTE FUNCTION public.essai_altere();");
  Textes t = kReference;
  t[0] = L"ALTERE";
  try {
    adresse(t);
    ADD_FAILURE() << "no exception";
  } catch (except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur");
    EXPECT_STREQ(e.getMessage(), L"Adresse introuvable après insertion");
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse WHERE nom LIKE 'ALTERE%'"), "1");
  execute("DROP TRIGGER altere ON exp.adresse");
}

// Two sessions meeting a new address at once would insert it twice, and
// parcels to it would no longer group: the second waits for the first's
// transaction and finds its row.
TEST_F(AdresseExp, ASecondSessionFindsTheAddressTheFirstInserted) {
  zyl::test::Connexion observatrice = base().connecte();
  sgbd_->BeginTransaction();
  int const premiere = adresse(kReference);
  auto seconde = enAutreSession([](auto const& autre) {
    Textes const t = kReference;
    return exp::adresse::insertOrSelect(autre, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10]);
  });
  EXPECT_TRUE(zyl::test::attendUneAttenteDeVerrou(observatrice)) << "the second session did not wait";
  sgbd_->Commit();
  EXPECT_EQ(seconde.get(), premiere);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse"), "1");
}

}  // namespace
}  // namespace zyl::quirel::test
