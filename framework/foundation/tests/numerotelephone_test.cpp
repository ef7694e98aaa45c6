/*
 * Checks numeroTelephone's cleaning of typed phone numbers and its strict validity test.
 * Normalising keeps only digits and turns a leading +33 into 0. Ten digits starting with a single
 * 0 are grouped in pairs, and 0800 numbers are grouped 4-3-3. Other lengths and 00 prefixes stay
 * as bare digits.
 */
#include "zyl/numerotelephone.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using zyl::numeroTelephone;

// The static normalize and the number stored by the constructor must agree. '+33 (0)6…' keeps the
// bracketed 0, giving eleven digits, which stay ungrouped.
TEST(NumeroTelephone, Normalisation) {
  struct Cas {
    wchar_t const* texte;
    wchar_t const* normalise;
  } const cas[] = {
      {L"+33 6 12 34 56 78", L"06 12 34 56 78"},
      {L"+33 (0)6 12 34 56 78", L"00612345678"},
      {L"0 800 123 456", L"0800 123 456"},
      {L"12", L"12"},
      {L"01.23.45.67.89", L"01 23 45 67 89"},
      {L"0612345678", L"06 12 34 56 78"},
      {L"09-87-65-43-21", L"09 87 65 43 21"},
      {L"tél. : 04 78 00 00 00", L"04 78 00 00 00"},
      {L"0033 6 12 34 56 78", L"0033612345678"},
      {L"0012345678", L"0012345678"},
      {L"1234567890", L"1234567890"},
      {L"", L""},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(numeroTelephone::normalize(c.texte), c.normalise) << c.texte;
    EXPECT_EQ(numeroTelephone(c.texte).numero(), c.normalise) << c.texte;
  }
}

// Only unspaced text is valid: ten digits starting with 0 but not 00, or the same nine digits
// after +33 or 0033. A trailing space, an extra digit or a letter fails.
TEST(NumeroTelephone, Validite) {
  struct Cas {
    wchar_t const* texte;
    bool valide;
  } const cas[] = {
      {L"0612345678", true},      {L"+33612345678", true},
      {L"0033612345678", true},   {L"06123456789", false},
      {L"06 12 34 56 78", false}, {L"0012345678", false},
      {L"0612345678 ", false},    {L"+330612345678", false},
      {L"33612345678", false},    {L"", false},
      {L"0912345678", true},      {L"061234567a", false},
  };
  for (auto const& c : cas) EXPECT_EQ(numeroTelephone::isNumeroValide(c.texte), c.valide) << c.texte;
}

TEST(NumeroTelephone, CaracteresQuiNeSontPasDesChiffres) {
  for (wchar_t c : std::wstring(L"0123456789")) EXPECT_FALSE(numeroTelephone::isNotNumeroCar(c));
  // An Arabic-Indic digit counts as a non-digit, so only ASCII 0-9 are kept.
  for (wchar_t c : std::wstring(L" +.-()a\u0660/:")) EXPECT_TRUE(numeroTelephone::isNotNumeroCar(c)) << int(c);
}

}  // namespace
