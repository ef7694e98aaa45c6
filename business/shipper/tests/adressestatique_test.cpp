// Frozen addresses: one row per twelve texts, the normaliser asked only for
// long French first lines, lines cut to the column, and escaped texts that
// stay well-formed whatever the normaliser answers.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/adressestatique.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using bavrin::adressestatique;

class AdresseFigee : public AvecChargeur<AdresseFigee> {
 protected:
  // Freezes clear texts the way the callers do: each escaped first.
  int fige(std::wstring const& nom, std::wstring const& ligne1, std::wstring const& pays,
           std::wstring const& telephone = L"") {
    auto const E = [&](std::wstring const& t) { return sgbd_->EchappeChaine(t); };
    return adressestatique::id(sgbd_, E(L"REF'1"), E(nom), E(ligne1), E(L""), E(L""), E(L""), E(L"69007"),
                               E(L"LYON"), E(pays), E(L""), E(telephone), E(L"Siège"));
  }
  static int appels() { return std::stoi(valeur("SELECT count(*) FROM appelroutine WHERE routine = 'ban.normalizedline'")); }
  static std::string ligne1(int id) { return valeur("SELECT ligne1 FROM adressestatique WHERE id = " + std::to_string(id)); }
};

TEST_F(AdresseFigee, EqualTextsShareOneRowAndAnyDifferenceMakesANewOne) {
  int const id = fige(L"L'ATELIER", L"27 RTE DE GRENOBLE", L"fr");
  EXPECT_EQ(fige(L"L'ATELIER", L"27 RTE DE GRENOBLE", L"fr"), id);
  EXPECT_EQ(valeur("SELECT count(*) FROM adressestatique WHERE nom = 'L''ATELIER'"), "1");
  EXPECT_NE(fige(L"L'ATELIER", L"27 RTE DE GRENOBLE", L"fr", L"0400000000"), id);
  EXPECT_EQ(valeur("SELECT reference || '|' || nom FROM adressestatique WHERE id = " + std::to_string(id)),
            "REF'1|L'ATELIER");
}

// French lines of 39 characters or more go to the normaliser; the others
// never do. Every line ends up within the column (38).
TEST_F(AdresseFigee, OnlyLongFrenchLinesAreNormalised) {
  struct Cas {
    std::wstring pays, ligne;
    int appels;
    std::string stockee;
    bool coupeeSignalee;
  };
  std::wstring const l38 = L"12 avenue de la republique bat b esc 4";   // 38
  std::wstring const l39 = L"12 avenue de la republique bat b esc 4x";  // 39
  std::wstring const l60 = std::wstring(60, L'x');
  std::vector<Cas> const cas = {
      {L"fr", l38, 0, toUtf8(l38), false},
      {L"fr", l39, 1, "12 AV DE LA REPUBLIQUE BAT B ESC 4X", false},
      {L"FR", l60, 0, std::string(38, 'x'), true},
      {L"be", l60, 0, std::string(38, 'x'), true},
      {L"", L"rue courte", 0, "rue courte", false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.pays + L" " + c.ligne));
    JournalDeTest journal;
    int const avant = appels();
    int const id = fige(L"CAS " + c.pays + std::to_wstring(c.ligne.size()), c.ligne, c.pays);
    EXPECT_EQ(appels() - avant, c.appels);
    EXPECT_EQ(ligne1(id), c.stockee);
    int signalees = 0;
    for (std::wstring const& ligne : journal.lignes()) {
      if (commencePar(ligne, L"ATTENTION Adresse ")) ++signalees;
    }
    EXPECT_EQ(signalees, c.coupeeSignalee ? 1 : 0);
    EXPECT_EQ(journal.compte(L"INFO Ligne d'adresse normalisée : " + c.ligne + L" -> " + toUtf16(c.stockee)),
              c.appels);
  }
}

// A lookup that finds nothing is an error, never a read past the result.
TEST(AdresseFigeeEnregistree, ALookupWithoutRowThrows) {
  Installation installation;
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  try {
    adressestatique::id(enregistreur, L"", L"N", L"L", L"", L"", L"", L"", L"", L"be", L"", L"", L"");
    FAIL() << "no exception";
  } catch (except::ZYLException const& e) {
    EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur");
    EXPECT_EQ(std::wstring(e.getMessage()), L"Adresse figée introuvable après insertion");
  }
  ASSERT_EQ(enregistreur->journal().size(), 2u);
  EXPECT_TRUE(commencePar(enregistreur->journal()[1], L"SELECT id FROM adressestatique WHERE nom = 'N' AND reference = ''"));
}

// A normaliser of the installation may answer with an apostrophe; the line
// is cut in clear and escaped once, so the row holds one apostrophe and
// the statement stays whole.
class AdresseFigeeApostrophe : public AvecChargeur<AdresseFigeeApostrophe> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    execute("CREATE OR REPLACE FUNCTION ban.normalizedline(ligne text) RETURNS text LANGUAGE sql "
            "SET search_path = ban, public, pg_temp AS $$ SELECT repeat('A', 37) || '''' || 'BC' $$");
  }
};

TEST_F(AdresseFigeeApostrophe, TheNormalisersApostropheIsStoredOnce) {
  std::wstring const ligne = std::wstring(36, L'r') + L"'" + std::wstring(8, L's');  // 45 characters
  ASSERT_EQ(ligne.size(), 45u);
  auto const E = [&](std::wstring const& t) { return sgbd_->EchappeChaine(t); };
  int const id = adressestatique::id(sgbd_, E(L""), E(L"D'ARTAGNAN"), E(ligne), E(L""), E(L""), E(L""),
                                     E(L"75001"), E(L"PARIS"), E(L"fr"), E(L""), E(L""), E(L""));
  EXPECT_EQ(valeur("SELECT ligne1 FROM adressestatique WHERE id = " + std::to_string(id)), std::string(37, 'A') + "'");
  EXPECT_EQ(adressestatique::id(sgbd_, E(L""), E(L"D'ARTAGNAN"), E(ligne), E(L""), E(L""), E(L""), E(L"75001"),
                                E(L"PARIS"), E(L"fr"), E(L""), E(L""), E(L"")),
            id);
}

}  // namespace
}  // namespace zyl::test
