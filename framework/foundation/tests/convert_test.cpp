// Hexadecimal reading, French number texts and the simple entry tests.
#include "zyl/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "zyl/except.h"

namespace {

using zyl::Convert;
using zyl::Tests;

// Each case is the text and the value it must read as. The cases show that an optional "0x", "0X"
// or "$" prefix is accepted and that digits may be upper or lower case. Reading stops at the first
// character that is not hexadecimal, so "1g" gives 1. All 32 bits are usable, up to FFFFFFFF.
TEST(StrToHex, ReadsTheThreeNotations) {
  struct Cas {
    std::wstring texte;
    std::uint32_t attendu;
  };
  const std::vector<Cas> cas = {
      {L"FF", 255},
      {L"0xff", 255},
      {L"0XFF", 255},
      {L"$10", 16},
      {L"$1F", 31},
      {L"1f", 31},
      {L"0x1F", 31},
      {L"0", 0},
      {L"1g", 1},
      {L"FFFFFFFF", 4294967295u},
      {L"7fffFFFF", 0x7FFFFFFFu},
  };
  // The text is written into the failure message, so a failing case names its input.
  for (const auto& c : cas) EXPECT_EQ(Convert::StrToHex(c.texte), c.attendu) << "«" << c.texte << "»";
}

// Each text either has no hexadecimal digit after its prefix, starts with a sign or a blank, or
// needs more than 32 bits. For example, "100000000" is nine digits. The exception carries the
// field "str", the raw text and the type "Entier hexa", and its message joins them as
// field(type)=text.
TEST(StrToHex, TextsWithoutANumberThrowMauvaisFormat) {
  for (const std::wstring texte : {L"zz", L"", L"$", L"0x", L"-1", L" 1", L"100000000", L"$$1"}) {
    try {
      Convert::StrToHex(texte);
      ADD_FAILURE() << "no exception for «" << texte << "»";
    } catch (zyl::except::MauvaisFormat const& e) {
      EXPECT_EQ(e.getChamp(), L"str");
      EXPECT_EQ(e.getValeur(), texte);
      EXPECT_EQ(e.getType(), L"Entier hexa");
      EXPECT_EQ(std::wstring(e.getMessage()), L"str(Entier hexa)=" + texte);
    }
  }
}

// Whole values within the signed 32-bit range print in general form with six significant digits,
// so 1500000 gives 1,5e+06. Other values print in fixed form with the given decimals and a comma.
// 2147483648 is one past that range, so it prints fixed. The value 0.125 with 0 decimals rounds to
// "0".
TEST(FloatToString, WholeNumbersInGeneralFormOthersFixedWithAComma) {
  struct Cas {
    double valeur;
    int decimales;
    std::wstring attendu;
  };
  const std::vector<Cas> cas = {
      {3.0, 2, L"3"},
      {3.14159, 2, L"3,14"},
      {-0.5, 1, L"-0,5"},
      {12.0, 2, L"12"},
      {12.5, 2, L"12,50"},
      {1500000.0, 2, L"1,5e+06"},
      {123456.0, 3, L"123456"},
      {2147483647.0, 2, L"2,14748e+09"},
      {2147483648.0, 2, L"2147483648,00"},  // beyond the 32-bit range: fixed
      {-2147483648.0, 0, L"-2,14748e+09"},
      {0.125, 0, L"0"},
      {0.0, 2, L"0"},
  };
  for (const auto& c : cas) EXPECT_EQ(Convert::FloatToString(c.valeur, c.decimales), c.attendu) << c.valeur;
  EXPECT_EQ(Convert::FloatToString(std::numeric_limits<double>::quiet_NaN(), 2), L"nan");
}

// EstUnTel accepts both texts tried here. EstUnMail needs exactly one '@'. EstUnSIREN accepts
// empty text and digit-only texts, both short and nine long, but not blanks. EstUnChiffre and
// EstUneLettre cover ASCII only, so Arabic-Indic and fullwidth digits and accented letters are
// refused. The neighbouring characters tried ('/', ':', '@', '[', '`', '{') sit just outside each
// ASCII range.
TEST(Tests, SimpleEntryTests) {
  EXPECT_TRUE(Tests::EstUnTel(L""));
  EXPECT_TRUE(Tests::EstUnTel(L"pas un numéro"));

  EXPECT_TRUE(Tests::EstUnMail(L"a@b"));
  EXPECT_FALSE(Tests::EstUnMail(L"ab"));
  EXPECT_FALSE(Tests::EstUnMail(L"a@@b"));
  EXPECT_FALSE(Tests::EstUnMail(L"a@b@c"));

  EXPECT_TRUE(Tests::EstUnSIREN(L""));
  EXPECT_TRUE(Tests::EstUnSIREN(L"552100554"));
  EXPECT_TRUE(Tests::EstUnSIREN(L"12"));
  EXPECT_FALSE(Tests::EstUnSIREN(L"552 100 554"));

  for (wchar_t c : {L'0', L'5', L'9'}) EXPECT_TRUE(Tests::EstUnChiffre(c)) << static_cast<int>(c);
  for (wchar_t c : {L'/', L':', L'a', L'\u0663', L'\uFF11'})
    EXPECT_FALSE(Tests::EstUnChiffre(c)) << static_cast<int>(c);
  for (wchar_t c : {L'a', L'z', L'A', L'Z'}) EXPECT_TRUE(Tests::EstUneLettre(c)) << static_cast<int>(c);
  for (wchar_t c : {L'@', L'[', L'`', L'{', L'1', L'é', L'É'})
    EXPECT_FALSE(Tests::EstUneLettre(c)) << static_cast<int>(c);
}

}  // namespace
