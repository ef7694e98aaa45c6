// Ready ORDER BY texts: what a list operation may append after ORDER BY.
#include "zyl/metier/tri/OrdreSQL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/except.h"

namespace {

using zyl::metier::tri::EstOrdreValide;
using zyl::metier::tri::EstOrdreVide;
using zyl::metier::tri::OrdreEffectif;
using zyl::metier::tri::VerifieOrdre;

TEST(OrdreSQL, AccepteLesListesDeTri) {
  std::vector<std::wstring> const valides = {
      L"",
      L"   ",
      L"nom",
      L"nom ASC",
      L"datecreation desc, nom asc",
      L"lv.numero DESC NULLS LAST",
      L"base.lv.numero nulls first",
      L"1, 2 DESC",
      L"SUBSTR(destinataire_codepostal, 1, 2) ASC, poidstotal DESC",
      L"tournee_nom ASC, id DESC",
      L"lower(trim(nom)) ASC",
      L"\tnom\r\n,\nville",
  };
  for (auto const& t : valides) EXPECT_TRUE(EstOrdreValide(t)) << std::string(t.begin(), t.end());
}

// Each of these would let the text change what the statement does, or is
// not a sort list at all.
TEST(OrdreSQL, RefuseCeQuiNEstPasUneListe) {
  std::vector<std::wstring> const invalides = {
      L"nom; DELETE FROM lv",
      L"numero; DROP TABLE lv",
      L"nom -- commentaire",
      L"nom /* x */",
      L"'a'",
      L"nom || 'x'",
      L"$1",
      L"$$x$$",
      L"nom\\",
      L"nom,",
      L",nom",
      L"nom ASC DESC",
      L"nom NULLS",
      L"nom NULLS MIDDLE",
      L"f(",
      L"f(a,)",
      L"a.",
      L".a",
      L"a b",
      L"1 + 1",
      L"(nom)",
      L"nom = 1",
      L"-1",
      L"x(((((((((((((((((((((((((((((((1)))))))))))))))))))))))))))))))",
      L"ñom",
  };
  for (auto const& t : invalides) EXPECT_FALSE(EstOrdreValide(t)) << std::string(t.begin(), t.end());
}

// The functions a sort list may call, whatever their case; any other one
// (that waits, locks, writes or reads elsewhere) makes the text invalid,
// wherever it stands.
TEST(OrdreSQL, SeulesLesFonctionsDeTriSontPermises) {
  struct Cas {
    std::wstring texte;
    bool valide;
  };
  std::vector<Cas> const cas = {
      {L"SUBSTR(destinataire_codepostal, 1, 2) ASC, poidstotal DESC", true},
      {L"lower(nomcomplet)", true},
      {L"Upper(nom), unaccent(lower(ville)) DESC", true},
      {L"substring(nom, 1, 3), left(nom, 2), right(nom, 2)", true},
      {L"COALESCE(NULLIF(TRIM(nom), nom), ville)", true},
      {L"length(nom), char_length(ville), abs(poids) NULLS LAST", true},
      {L"pg_sleep(600)", false},
      {L"COALESCE(pg_sleep(1), 0)", false},
      {L"nom, pg_advisory_lock(1)", false},
      {L"lower(PG_SLEEP(1))", false},
      {L"now()", false},
      {L"lowerx(nom)", false},
      {L"lowe(nom)", false},
      {L"substr_x(nom, 1)", false},
      {L"pg_catalog.lower(nom)", false},
  };
  for (Cas const& c : cas) EXPECT_EQ(EstOrdreValide(c.texte), c.valide) << std::string(c.texte.begin(), c.texte.end());
  EXPECT_THROW(VerifieOrdre(L"pg_sleep(600)"), zyl::except::ZYLException);
}

// A blank text is no sort text: the list's own order, or none; never
// "ORDER BY" followed by blanks. Any other text is checked first.
TEST(OrdreSQL, ABlankTextAsksForNoOrder) {
  struct Cas {
    std::wstring ordre, parDefaut, attendu;
    bool vide;
  };
  std::vector<Cas> const cas = {
      {L"", L"", L"", true},
      {L"   ", L"", L"", true},
      {L" \t\r\n", L"", L"", true},
      {L"   ", L"nomcomplet", L"nomcomplet", true},
      {L"", L"nomcomplet", L"nomcomplet", true},
      {L"nom DESC", L"nomcomplet", L"nom DESC", false},
      {L" nom ", L"", L" nom ", false},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(OrdreEffectif(c.ordre, c.parDefaut), c.attendu) << std::string(c.ordre.begin(), c.ordre.end());
    EXPECT_EQ(EstOrdreVide(c.ordre), c.vide);
  }
  EXPECT_THROW(OrdreEffectif(L"nom; --", L"nomcomplet"), zyl::except::ZYLException);
  EXPECT_FALSE(EstOrdreVide(L"\u00a0"));
}

TEST(OrdreSQL, LeRefusNommeLeTexte) {
  try {
    VerifieOrdre(L"nom; DELETE FROM lv");
    FAIL() << "no exception";
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur");
    EXPECT_STREQ(e.getMessage(), L"Clé de tri invalide : nom; DELETE FROM lv");
  }
  EXPECT_NO_THROW(VerifieOrdre(L"nom ASC"));
}

}  // namespace
