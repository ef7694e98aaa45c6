// Values to and from text, UTF-8 and console bytes, case test and the order
// of field-name maps.
#include "zyl/textes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using zyl::from_wstring;
using zyl::to_wstring;

// to_wstring writes integers with no thousands grouping, a bool as 1 or 0, and doubles in fixed
// notation with exactly six decimals, so a value below half a millionth such as 1e-7 comes out as
// 0.000000.
TEST(ToWstring, WritesTheClassicDecimalForms) {
  EXPECT_EQ(to_wstring<int>(-42), L"-42");
  EXPECT_EQ(to_wstring<int>(1234567), L"1234567");  // no grouping
  EXPECT_EQ(to_wstring<unsigned int>(4294967295u), L"4294967295");
  EXPECT_EQ(to_wstring<long long>(-9000000000LL), L"-9000000000");
  EXPECT_EQ(to_wstring<unsigned long long>(18446744073709551615ULL), L"18446744073709551615");
  EXPECT_EQ(to_wstring<bool>(true), L"1");
  EXPECT_EQ(to_wstring<bool>(false), L"0");
  EXPECT_EQ(to_wstring<double>(2.5), L"2.500000");
  EXPECT_EQ(to_wstring<double>(-0.125), L"-0.125000");
  EXPECT_EQ(to_wstring<double>(0.1), L"0.100000");
  EXPECT_EQ(to_wstring<double>(1e-7), L"0.000000");
  EXPECT_EQ(to_wstring<double>(1234567.0), L"1234567.000000");
  EXPECT_EQ(to_wstring<std::wstring>(L"élève"), L"élève");
}

TEST(ToWstring, IgnoresTheGlobalLocale) {
  // The French locale would write a decimal comma; it must be installed on the host, since
  // std::locale throws std::runtime_error for a name it does not know.
  const std::locale avant = std::locale::global(std::locale("fr_FR.utf8"));
  const std::wstring texte = to_wstring<double>(1234.5);
  // The global locale is put back before the check, so a failing expectation cannot leave the
  // following tests running under the French locale.
  std::locale::global(avant);
  EXPECT_EQ(texte, L"1234.500000");
}

// Only the leading number is read: spaces before it are skipped, a sign is taken, what follows is
// ignored, 3.9 stops at the point to give 3, and text with no leading digit gives 0 rather than an
// error.
TEST(FromWstring, ReadsTheLeadingInteger) {
  struct Cas {
    std::wstring texte;
    int attendu;
  };
  const std::vector<Cas> cas = {
      {L"", 0}, {L"abc", 0}, {L"  42x", 42}, {L"12abc", 12}, {L" 7", 7}, {L"-15", -15}, {L"+3", 3}, {L"3.9", 3},
  };
  for (const auto& c : cas) EXPECT_EQ(from_wstring<int>(c.texte), c.attendu) << "«" << c.texte << "»";
}

TEST(FromWstring, ReadsUnsignedTypes) {
  EXPECT_EQ(from_wstring<unsigned int>(L"255"), 255u);
  // The stream takes "-1" as the unsigned value of -1.
  EXPECT_EQ(from_wstring<unsigned int>(L"-1"), 4294967295u);
  // The trailing space is accepted because reading stops at the first character that is not part
  // of the number.
  EXPECT_EQ(from_wstring<unsigned short>(L"65535 "), 65535);
  EXPECT_EQ(from_wstring<unsigned long long>(L"18446744073709551615"), 18446744073709551615ULL);
  EXPECT_EQ(from_wstring<unsigned int>(L"x1"), 0u);
}

// Only the point is a decimal separator, so 3,75 stops at the comma and gives 3; a complete
// exponent is read (1.5E-2x gives 0.015), a dangling e is left unread (2.5e gives 2.5), and texts
// with no digit such as -, . or inf give 0.
TEST(FromWstring, ReadsTheLeadingDecimalNumberWithAPoint) {
  struct Cas {
    std::wstring texte;
    double attendu;
  };
  const std::vector<Cas> cas = {
      {L"3,75", 3.0}, {L"3.75", 3.75},  {L"", 0.0},       {L"abc", 0.0},       {L"  -0.5", -0.5},
      {L"2.5e", 2.5}, {L"3euros", 3.0}, {L"1e3", 1000.0}, {L"1.5E-2x", 0.015}, {L".5", 0.5},
      {L"12.", 12.0}, {L"-", 0.0},      {L".", 0.0},      {L"inf", 0.0},       {L"7 8", 7.0},
  };
  for (const auto& c : cas) EXPECT_DOUBLE_EQ(from_wstring<double>(c.texte), c.attendu) << "«" << c.texte << "»";
}

// A text is true only when its leading integer equals 1: 01 and 1x count, 2 and -1 are false like
// 0, and the word true has no leading digit, so it is false.
TEST(FromWstring, OnlyTheIntegerOneIsTrue) {
  struct Cas {
    std::wstring texte;
    bool attendu;
  };
  const std::vector<Cas> cas = {
      {L"1", true},  {L"2", false}, {L"true", false}, {L"", false},  {L" 1", true},
      {L"0", false}, {L"1x", true}, {L"-1", false},   {L"01", true},
  };
  for (const auto& c : cas) EXPECT_EQ(from_wstring<bool>(c.texte), c.attendu) << "«" << c.texte << "»";
}

TEST(Utf8, AccentedFrenchTextGoesThroughUtf8AndBack) {
  const std::wstring texte = L"Où est l'élève ? À côté du garçon, près de l'œuvre : 12 € — déjà payé ! 😀";
  const std::string octets = zyl::toUtf8(texte);
  // é is C3 A9, € is E2 82 AC, 😀 is F0 9F 98 80.
  EXPECT_NE(octets.find("\xC3\xA9l\xC3\xA8ve"), std::string::npos);
  EXPECT_NE(octets.find("\xE2\x82\xAC"), std::string::npos);
  EXPECT_NE(octets.find("\xF0\x9F\x98\x80"), std::string::npos);
  // The round trip must give back the exact wide text, the four-byte character included.
  EXPECT_EQ(zyl::toUtf16(octets), texte);
}

TEST(Utf8, ConvertsEmbeddedNulsAndEmptyText) {
  // The lengths are given explicitly so the nul stays inside the strings; the conversion must
  // carry it and the character after it rather than stop there.
  const std::wstring avecNul(L"a\0é", 3);
  EXPECT_EQ(zyl::toUtf8(avecNul), std::string("a\0\xC3\xA9", 4));
  EXPECT_EQ(zyl::toUtf16(std::string("a\0\xC3\xA9", 4)), avecNul);
  EXPECT_EQ(zyl::toUtf8(L""), "");
  EXPECT_EQ(zyl::toUtf16(""), L"");
}

TEST(Utf8, InvalidInputIsReplacedNotRefused) {
  // A lone continuation byte, a truncated sequence, an overlong form.
  EXPECT_EQ(zyl::toUtf16("a\x80z"), L"a\uFFFDz");
  EXPECT_EQ(zyl::toUtf16("caf\xC3"), L"caf\uFFFD");
  // Only the absence of a slash is checked here, not which replacement is produced.
  EXPECT_EQ(zyl::toUtf16(std::string("\xC0\xAF")).find(L'/'), std::wstring::npos);
  // A lone surrogate has no UTF-8 form.
  EXPECT_EQ(zyl::toUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

// Child output is taken as UTF-8 first; a byte that does not form valid UTF-8, as in the second
// string, is read as a Latin-1 character instead of being replaced.
TEST(Oem, ChildOutputIsUtf8WithLatin1Fallback) {
  EXPECT_EQ(zyl::oemToUtf16("r\xC3\xA9sultat"), L"résultat");
  EXPECT_EQ(zyl::oemToUtf16("r\xE9sultat"), L"résultat");
}

// IsUpper is false only when the text holds an ASCII lowercase letter: empty text, digits, spaces
// and punctuation pass, and é is not seen as lowercase.
TEST(IsUpper, OnlyAsciiLowerCaseLettersCount) {
  EXPECT_TRUE(zyl::IsUpper(L""));
  EXPECT_TRUE(zyl::IsUpper(L"ABC 12-_"));
  EXPECT_FALSE(zyl::IsUpper(L"ABc"));
  EXPECT_TRUE(zyl::IsUpper(L"ÉTÉé"));  // accented letters are not classified
  EXPECT_TRUE(zyl::StrIsUpper{}(L"NOM"));
  EXPECT_FALSE(zyl::StrIsUpper{}(L"Nom"));
}

TEST(LessIgnoreCase, LongerTextFirstOnAnEqualPrefixAndCaseIgnored) {
  std::vector<std::wstring> noms = {L"b", L"ab", L"abc"};
  // On an equal prefix the longer text ranks first, so abc sorts before ab, and b comes last since
  // it differs at the first character.
  std::sort(noms.begin(), noms.end(), zyl::LessIgnoreCase{});
  EXPECT_THAT(noms, ::testing::ElementsAre(L"abc", L"ab", L"b"));

  std::map<std::wstring, int, zyl::LessIgnoreCase> champs;
  champs[L"ab"] = 1;
  champs[L"AB"] = 2;  // the same key
  champs[L"abc"] = 3;
  champs[L"b"] = 4;
  champs[L"é"] = 5;
  champs[L"É"] = 6;  // a different key
  // IDADRESSE comes before ID for the same reason abc comes before ab: the shorter text loses on
  // an equal prefix.
  champs[L"IDADRESSE"] = 7;
  champs[L"ID"] = 8;
  std::vector<std::wstring> ordre;
  for (const auto& [nom, valeur] : champs) ordre.push_back(nom);
  EXPECT_THAT(ordre, ::testing::ElementsAre(L"abc", L"ab", L"b", L"IDADRESSE", L"ID", L"É", L"é"));
  // Assigning through AB updated the entry first created as ab, so it holds 2 and the map keeps
  // seven entries, not eight.
  EXPECT_EQ(champs[L"AB"], 2);
  EXPECT_EQ(champs.size(), 7u);
}

// std::map and std::sort need a strict weak order; the loops check irreflexivity, asymmetry and
// transitivity over every pair and triple of the sample texts, mixed case, empty text and '_'
// included.
TEST(LessIgnoreCase, IsAStrictWeakOrder) {
  const zyl::LessIgnoreCase inferieur;
  const std::vector<std::wstring> textes = {L"", L"a", L"A", L"ab", L"aB", L"b", L"_", L"z", L"Z", L"é", L"id", L"idx"};
  for (const auto& a : textes) {
    EXPECT_FALSE(inferieur(a, a)) << "«" << a << "»";
    for (const auto& b : textes) {
      if (!inferieur(a, b)) continue;
      EXPECT_FALSE(inferieur(b, a)) << "«" << a << "» «" << b << "»";
      for (const auto& c : textes) {
        if (inferieur(b, c)) {
          EXPECT_TRUE(inferieur(a, c)) << "«" << a << "» «" << b << "» «" << c << "»";
        }
      }
    }
  }
  EXPECT_TRUE(inferieur(L"a", L""));  // the end of a text ranks above every character
  EXPECT_FALSE(inferieur(L"", L"a"));
  EXPECT_TRUE(inferieur(L"Z", L"_"));  // '_' sorts after the upper-cased letters
  EXPECT_FALSE(inferieur(L"z", L"Z"));
}

}  // namespace
