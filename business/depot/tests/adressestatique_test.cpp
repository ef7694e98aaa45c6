// Frozen addresses of the depot: one row per twelve texts, the normaliser
// asked only for long French first lines, and escaped texts that stay
// well-formed whatever the normaliser answers.
#include <gtest/gtest.h>

#include "zyl/dossan/adressestatique.h"
#include "zyl/test/Depot.h"
#include "zyl/test/JournalDeTest.h"

namespace zyl::test {
namespace {

using dossan::adressestatique;

class AdresseFigeeDepot : public AvecDepot<AdresseFigeeDepot> {
 protected:
  // Freezes clear texts the way the callers do: each escaped first.
  int fige(std::wstring const& nom, std::wstring const& ligne1, std::wstring const& pays,
           std::wstring const& tag = L"") {
    auto const E = [&](std::wstring const& t) { return sgbd_->EchappeChaine(t); };
    return adressestatique::id(sgbd_, E(L"R'1"), E(nom), E(ligne1), E(L""), E(L""), E(L""), E(L"38000"),
                               E(L"GRENOBLE"), E(pays), E(tag), E(L"0476000000"), E(L"Quai"));
  }
  static int appels() { return compte("SELECT count(*) FROM appelroutine WHERE routine = 'ban.normalizedline'"); }
  static std::string ligne1(int id) { return valeur("SELECT ligne1 FROM adressestatique WHERE id = " + std::to_string(id)); }
};

TEST_F(AdresseFigeeDepot, SameTextsGiveOneRowAndATagMakesAnother) {
  int const id = fige(L"L'ORME", L"3 RUE HAUTE", L"fr");
  EXPECT_EQ(fige(L"L'ORME", L"3 RUE HAUTE", L"fr"), id);
  EXPECT_EQ(compte("SELECT count(*) FROM adressestatique WHERE nom = 'L''ORME'"), 1);
  EXPECT_NE(fige(L"L'ORME", L"3 RUE HAUTE", L"fr", L"quai 2"), id);
}

// 39 characters go to the normaliser for "fr" only; 38 never do; "FR" is
// not France and a foreign line is only cut to the column, with a warning.
TEST_F(AdresseFigeeDepot, OnlyFrenchLinesOf39CharactersAreNormalised) {
  struct Cas {
    std::wstring pays, ligne;
    int appels;
    std::string stockee;
    int avertissements;
  };
  std::wstring const l38 = L"5 boulevard des alliés bâtiment c esca";
  std::wstring const l39 = l38 + L"2";
  std::wstring const l45 = L"5 boulevard des allies batiment c escalier 2b";
  ASSERT_EQ(l38.size(), 39u - 1);
  std::vector<Cas> const cas = {
      {L"fr", l38, 0, toUtf8(l38), 0},
      {L"fr", l39, 1, "5 BD DES ALLIES BAT C ESCA2", 0},
      {L"FR", l45, 0, toUtf8(l45.substr(0, 38)), 1},
      {L"de", l45, 0, toUtf8(l45.substr(0, 38)), 1},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.pays + L" " + c.ligne));
    JournalDeTest journal;
    int const avant = appels();
    int const id = fige(L"CAS " + c.pays + std::to_wstring(c.ligne.size()), c.ligne, c.pays);
    EXPECT_EQ(appels() - avant, c.appels);
    EXPECT_EQ(ligne1(id), c.stockee);
    int avertissements = 0;
    for (std::wstring const& ligne : journal.lignes()) {
      if (commencePar(ligne, L"ATTENTION Adresse ")) ++avertissements;
    }
    EXPECT_EQ(avertissements, c.avertissements);
  }
}

// A normaliser of the installation may answer with an apostrophe at the
// width limit; the line is cut in clear and escaped once.
class AdresseFigeeDepotApostrophe : public AvecDepot<AdresseFigeeDepotApostrophe> {
 protected:
  static void SetUpTestSuite() {
    AvecDepot::SetUpTestSuite();
    execute("CREATE OR REPLACE FUNCTION ban.normalizedline(ligne text) RETURNS text LANGUAGE sql "
            "SET search_path = ban, public, pg_temp AS $$ SELECT repeat('B', 37) || '''' || 'XY' $$");
  }
};

TEST_F(AdresseFigeeDepotApostrophe, TheApostropheAtTheLimitIsStoredOnce) {
  std::wstring const ligne = std::wstring(37, L'r') + L"'" + std::wstring(7, L's');
  ASSERT_EQ(ligne.size(), 45u);
  auto const E = [&](std::wstring const& t) { return sgbd_->EchappeChaine(t); };
  int const id = adressestatique::id(sgbd_, E(L""), E(L"O'NEIL"), E(ligne), E(L""), E(L""), E(L""), E(L"75001"),
                                     E(L"PARIS"), E(L"fr"), E(L""), E(L""), E(L""));
  EXPECT_EQ(valeur("SELECT ligne1 FROM adressestatique WHERE id = " + std::to_string(id)), std::string(37, 'B') + "'");
}

// A normaliser of the installation answering null normalises nothing: the
// French line is kept as typed (cut to its column), never emptied.
class AdresseFigeeDepotSansReponse : public AvecDepot<AdresseFigeeDepotSansReponse> {
 protected:
  static void SetUpTestSuite() {
    AvecDepot::SetUpTestSuite();
    execute("CREATE OR REPLACE FUNCTION ban.normalizedline(ligne text) RETURNS text LANGUAGE sql "
            "SET search_path = ban, public, pg_temp AS $$ SELECT NULL::text $$");
  }
};

TEST_F(AdresseFigeeDepotSansReponse, ANullAnswerKeepsTheLine) {
  std::wstring const ligne = L"5 boulevard des allies batiment c escalier 2b";
  auto const E = [&](std::wstring const& t) { return sgbd_->EchappeChaine(t); };
  int const id = adressestatique::id(sgbd_, E(L""), E(L"NULLE"), E(ligne), E(L""), E(L""), E(L""), E(L"75001"),
                                     E(L"PARIS"), E(L"fr"), E(L""), E(L""), E(L""));
  EXPECT_EQ(valeur("SELECT ligne1 FROM adressestatique WHERE id = " + std::to_string(id)), toUtf8(ligne.substr(0, 38)));
}

}  // namespace
}  // namespace zyl::test
