// The SQL literals of Variant values, read back by the real server: each
// literal sent as "SELECT <literal>" must give back the value it came from.
#include <climits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "zyl/datetime.h"
#include "zyl/money.h"
#include "zyl/textes.h"
#include "zyl/variant.h"
#include "zyltest/BaseDeTest.h"

namespace {

using zyl::Variant;

class VariantSQL : public zyl::test::AvecBase<VariantSQL> {
 protected:
  // The first cell of SELECT <literal>, and the statement for the messages.
  std::optional<std::string> relu(Variant const& valeur, std::string const& suite = "") {
    std::string const requete = "SELECT " + zyl::toUtf8(valeur.SQL()) + suite;
    SCOPED_TRACE(requete);
    return connexion.valeur(requete);
  }

  zyl::test::Connexion connexion = base().connecte();
};

TEST_F(VariantSQL, LeServeurNeLitQueLesApostrophes) {
  // Doubling the apostrophes is the only escaping: backslashes must stay
  // plain characters for the server.
  EXPECT_EQ(connexion.valeur("SHOW standard_conforming_strings"), "on");
}

TEST_F(VariantSQL, Textes) {
  for (std::wstring const texte : {
           L"",
           L"l'eau",
           L"'",
           L"''",
           L"\\",
           L"C:\\dossier\\",
           L"a\\'b",
           L"\\'; SELECT 1; --",
           L"'); DROP TABLE tiers; --",
           L"été à l'Haÿ-les-Roses, Ça coûte 12 € — «guillemets» “anglais”",
           L"ligne 1\nligne 2\r\n\ttabulation",
           L"$$ $x$ E'\\x41' %_",
           L"emoji \U0001F69A",
       }) {
    EXPECT_EQ(relu(Variant(texte)), zyl::toUtf8(texte)) << zyl::toUtf8(texte);
  }
}

TEST_F(VariantSQL, Entiers) {
  for (long long entier : {0LL, 42LL, -42LL, 2147483648LL, LLONG_MAX, LLONG_MIN}) {
    auto const lu = relu(Variant(entier));
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(std::stoll(*lu), entier);
  }
}

TEST_F(VariantSQL, Monnaie) {
  for (long long centiemes : {0LL, 1250LL, -5LL, 29LL, 2147483648LL, 300000000000LL}) {
    auto const lu = relu(Variant(zyl::money(centiemes)));
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(zyl::money(std::stoll(*lu)), zyl::money(centiemes)) << *lu;
  }
  // A typed amount keeps its cents all the way to the server.
  Variant tape(L"0,29");
  tape.Convertit(Variant::tMonnaie);
  EXPECT_EQ(relu(tape), "29");
  EXPECT_EQ(relu(Variant(0.29).Monnaie()), "29");
}

TEST_F(VariantSQL, Flottants) {
  for (double x : {0.0, 2.5, -0.001, 12345.678901, 0.29, -1e15, 1e-6}) {
    auto const lu = relu(Variant(x));
    ASSERT_TRUE(lu.has_value());
    EXPECT_DOUBLE_EQ(std::stod(*lu), x) << *lu;
    // The server takes the literal as a number, not as a text.
    EXPECT_EQ(relu(Variant(x), " + 0 = " + zyl::toUtf8(Variant(x).SQL())), "t");
  }
}

TEST_F(VariantSQL, Booleens) {
  for (bool b : {true, false}) {
    auto const lu = relu(Variant(b));
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(Variant(zyl::toUtf16(*lu)).Booleen(), b);
    // And as the boolean the columns hold.
    EXPECT_EQ(relu(Variant(b), "::boolean"), b ? "t" : "f");
  }
}

TEST_F(VariantSQL, Dates) {
  for (zyl::datetime const& d : {
           zyl::datetime(zyl::date(5, zyl::date::Janvier, 2024), zyl::time(14, 5, 9)),
           zyl::datetime(zyl::date(29, zyl::date::Fevrier, 2024), zyl::time(23, 59, 59)),
           zyl::datetime(zyl::date(1, zyl::date::Janvier, 1970), zyl::time(0, 0, 1)),
       }) {
    auto const lu = relu(Variant(d), "::timestamp");
    ASSERT_TRUE(lu.has_value());
    zyl::datetime relue(d);
    relue.FromSQL(zyl::toUtf16(*lu));
    EXPECT_TRUE(relue == d) << *lu;
  }
}

TEST_F(VariantSQL, Nul) {
  EXPECT_EQ(relu(Variant()), std::nullopt);
  EXPECT_EQ(relu(Variant(zyl::datetime::DateNulle())), std::nullopt);
}

}  // namespace
