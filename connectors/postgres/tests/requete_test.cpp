// The query object on its own, over a bare libpq connection to the test
// server: the readers that the view does not offer, and the held result.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zyl/bd/PostgresRequete.h"
#include "zyl/except.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"

namespace zyl::test {
namespace {

using bd::PostgresRequete;

class Requete : public AvecBase<Requete> {
 protected:
  void SetUp() override {
    std::vector<char const*> cles;
    std::vector<char const*> valeurs;
    for (auto const& [cle, valeur] : parametres_) {
      cles.push_back(cle.c_str());
      valeurs.push_back(valeur.c_str());
    }
    cles.push_back(nullptr);
    valeurs.push_back(nullptr);
    connexion_.reset(PQconnectdbParams(cles.data(), valeurs.data(), 0));
    ASSERT_EQ(PQstatus(connexion_.get()), CONNECTION_OK) << PQerrorMessage(connexion_.get());
  }

  std::vector<std::pair<std::string, std::string>> parametres_ = base().parametres();
  std::unique_ptr<PGconn, decltype(&PQfinish)> connexion_{nullptr, &PQfinish};
};

TEST_F(Requete, TheReadersByNameGiveTextsIntegersAndNulls) {
  PostgresRequete requete(connexion_.get(), L"SELECT 'a''b é' AS texte, ' 42abc' AS nombre, NULL::int4 AS rien");
  EXPECT_EQ(requete.OpenSQL(), 1);
  EXPECT_EQ(requete.ValeurChaine(L"TEXTE"), L"a'b é");
  EXPECT_EQ(requete.ValeurEntiere(L"nombre"), 42);
  EXPECT_EQ(requete.ValeurEntiere(L"texte"), 0);
  EXPECT_TRUE(requete.ChampNul(L"rien"));
  EXPECT_FALSE(requete.ChampNul(L"texte"));
  EXPECT_EQ(requete.ValeurChaine(L"rien"), L"");
  EXPECT_EQ(requete.NumeroChamp(L"Rien"), 2);
  try {
    requete.NumeroChamp(L"Absent");
    FAIL() << "an unknown column was found";
  } catch (except::BDException const& e) {
    EXPECT_EQ(e.getBase(), L"PostgreSQL");
    EXPECT_STREQ(e.getMessage(), L"Le champ Absent n'existe pas.");
  }
}

TEST_F(Requete, TheCursorHasNoBoundsButReadsStayInsideTheResult) {
  PostgresRequete requete(connexion_.get(), L"SELECT n FROM generate_series(10, 12) AS n");
  EXPECT_EQ(requete.OpenSQL(), 3);
  requete.Last();
  EXPECT_EQ(requete.ValeurEntiere(L"n"), 12);
  requete.Next();
  EXPECT_TRUE(requete.IsOver());
  EXPECT_TRUE(requete.ChampNul(L"n"));
  EXPECT_EQ(requete.ValeurChaine(L"n"), L"");
  requete.Prior();
  EXPECT_EQ(requete.ValeurEntiere(L"n"), 12);
}

TEST_F(Requete, ACommandLeavesTheRowsAndColumnsEmpty) {
  PostgresRequete requete(connexion_.get(), L"CREATE TEMPORARY TABLE t (a integer)");
  requete.ExecSQL();
  EXPECT_EQ(requete.RecordCount(), 0);
  EXPECT_EQ(requete.NbChamps(), 0);
  EXPECT_TRUE(requete.IsOver());
  EXPECT_EQ(requete.ValeurChamp(0).TypeReel(), Variant::tNul);
}

TEST_F(Requete, TheErrorMessageIsTheServers) {
  PostgresRequete requete(connexion_.get(), L"SELECT * FROM table_absente");
  EXPECT_THROW(requete.ExecSQL(), except::BDException);
  EXPECT_NE(requete.MessageErreur().find(L"table_absente"), std::wstring::npos);
  EXPECT_FALSE(requete.transactionPerdue());
}

// Bytes as a server without an encoding passes them to a client that
// asks for no conversion: texts are
// decoded as UTF-8, each malformed sequence replaced as toUtf16 does.
TEST(RequeteOctets, TextsAreDecodedAsUtf8WhateverTheBytes) {
  std::string const nom = "zyl_t_octets_" + std::to_string(getpid());
  BaseDeTest::administre("CREATE DATABASE " + nom + " ENCODING SQL_ASCII LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
  struct Suppression {
    std::string nom;
    ~Suppression() { BaseDeTest::administre("DROP DATABASE IF EXISTS " + nom + " WITH (FORCE)"); }
  } suppression{nom};
  std::unique_ptr<PGconn, decltype(&PQfinish)> connexion(
      PQconnectdb(("host=" + BaseDeTest::hote() + " port=" + BaseDeTest::port() + " user=" +
                   BaseDeTest::utilisateur() + " dbname=" + nom + " client_encoding=SQL_ASCII")
                      .c_str()),
      &PQfinish);
  ASSERT_EQ(PQstatus(connexion.get()), CONNECTION_OK) << PQerrorMessage(connexion.get());

  std::vector<std::string> const octets = {
      "plain ascii",
      "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x9A",  // été € and a lorry
      "\xC0\xAF",                                         // overlong
      "a\xED\xA0\x80z",                                   // a surrogate
      "\xF4\x90\x80\x80",                                 // beyond U+10FFFF
      "\xE2\x82",                                         // cut short
      "\x80 stray",
      "\xC3\x28",
  };
  for (std::string const& texte : octets) {
    std::string litteral;
    for (unsigned char c : texte) {
      char hexa[8];
      std::snprintf(hexa, sizeof hexa, "\\x%02X", c);
      litteral += hexa;
    }
    PostgresRequete requete(connexion.get(), toUtf16("SELECT E'" + litteral + "'::text AS t"));
    ASSERT_EQ(requete.OpenSQL(), 1);
    EXPECT_EQ(requete.ValeurChamp(0).Chaine(), toUtf16(texte)) << litteral;
    EXPECT_EQ(requete.ValeurChaine(L"t"), toUtf16(texte)) << litteral;
    // Decoded into a field's own text, which held a longer one before.
    Variant champ(L"un texte plus long que chacun des essais");
    requete.LitChamp(0, champ);
    EXPECT_EQ(champ.Chaine(), toUtf16(texte)) << litteral;
  }
}

}  // namespace
}  // namespace zyl::test
