// The texts of the interchange's elements: release characters, weights,
// dates and times, and the ISO 8859-1 repertoire.
#include <gtest/gtest.h>

#include "latin1.h"
#include "zyl/datetime.h"
#include "zyl/dispor/dispor.h"
#include "zyl/textes.h"

namespace zyl::dispor {
namespace {

TEST(Formats, TheReleaseCharacterGoesBeforeEachServiceCharacterOnce) {
  struct Cas {
    std::wstring texte, attendu;
  } const cas[] = {
      {L"", L""},
      {L"DUPONT", L"DUPONT"},
      {L"A+B", L"A?+B"},
      {L"L'ATELIER", L"L?'ATELIER"},
      {L"12:30", L"12?:30"},
      {L"Quoi?", L"Quoi??"},
      {L"??", L"????"},
      {L"?+", L"???+"},
      {L"'+:?", L"?'?+?:??"},
      // Neither the decimal mark nor the blank is a service character to release.
      {L"1,5 kg", L"1,5 kg"},
  };
  for (Cas const& c : cas) EXPECT_EQ(echappe(c.texte), c.attendu) << toUtf8(c.texte);
}

TEST(Formats, WeightsAreKilogramsWithGramsOnlyWhenThereAreAny) {
  struct Cas {
    long long grammes;
    std::wstring attendu;
  } const cas[] = {
      {1050, L"1,050"},
      {2000, L"2"},
      {1500, L"1,500"},
      {5, L"0,005"},
      {0, L"0"},
      {999, L"0,999"},
      {1000, L"1"},
      {12345678, L"12345,678"},
      {-1050, L"-1,050"},
      {-5, L"-0,005"},
      {9223372036854775807LL, L"9223372036854775,807"},
      {-9223372036854775807LL - 1, L"-9223372036854775,808"},
  };
  for (Cas const& c : cas) EXPECT_EQ(formatePoids(c.grammes), c.attendu) << c.grammes;
}

TEST(Formats, DatesAreYYMMDDAndTimesHHMM) {
  EXPECT_EQ(formateDate(date(5, date::Janvier, 2024)), L"240105");
  EXPECT_EQ(formateDate(date(31, date::Decembre, 1999)), L"991231");
  EXPECT_EQ(formateDate(date(1, date::Mars, 2000)), L"000301");
  EXPECT_EQ(formateDate(date(29, date::Fevrier, 2028)), L"280229");
  EXPECT_EQ(formateHeure(time(0, 0, 0)), L"0000");
  EXPECT_EQ(formateHeure(time(9, 5, 59)), L"0905");
  EXPECT_EQ(formateHeure(time(23, 59, 59)), L"2359");
  // A date-time gives its date and its time.
  datetime const instant(date(14, date::Decembre, 2026), time(17, 5, 30));
  EXPECT_EQ(formateDate(instant), L"261214");
  EXPECT_EQ(formateHeure(instant), L"1705");
}

TEST(Formats, TextsKeepToTheLatin1Repertoire) {
  struct Cas {
    std::wstring texte, attendu;
    bool remplace;
  } const cas[] = {
      {L"Hélène Müller", L"Hélène Müller", false},
      {L"Dvořák", L"Dvorák", true},
      {L"Łódź", L".ódz", true},  // Ł has no decomposition, ź does
      {L"Őrség", L"Orség", true},
      {L"ǘ", L"u", true},
      {L"Prix : 5 €", L"Prix : 5 .", true},
      {L"cœur", L"c.ur", true},
      {L"l’adresse", L"l.adresse", true},  // never a service character
      {L"\U0001F600", L".", true},
      {L"\u212B", L"Å", true},  // the angstrom sign, the same letter
      // Texts stored decomposed: exact pairs compose without a warning,
      // others lose their mark.
      {L"He\u0301le\u0300ne", L"Hélène", false},
      {L"q\u0301", L"q", true},
      {L"\u0301x", L".x", true},
      // A line end inside a value would read as the end of a segment.
      {L"ligne 1\r\nligne 2\t!", L"ligne 1  ligne 2 !", true},
      {L"\u0085", L" ", true},
  };
  for (Cas const& c : cas) {
    bool remplace = false;
    EXPECT_EQ(latin1::depuis(c.texte, remplace), c.attendu) << toUtf8(c.texte);
    EXPECT_EQ(remplace, c.remplace) << toUtf8(c.texte);
  }
}

TEST(Formats, NoCharacterBecomesAServiceCharacter) {
  for (char32_t c = 0x100; c < 0x30000; ++c) {
    bool remplace = false;
    std::wstring const r = latin1::depuis(std::wstring(1, static_cast<wchar_t>(c)), remplace);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r.find_first_of(L"'+:?"), std::wstring::npos) << static_cast<unsigned>(c);
    ASSERT_LE(static_cast<unsigned>(r[0]), 0xFFu);
  }
}

}  // namespace
}  // namespace zyl::dispor
