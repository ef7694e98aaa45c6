/*
 * Checks ValeurPhysique, a quantity held as an integer count at 0 to 6 decimals with a unit: its
 * text form, its reading from text and its building from a double. The decimal separator and the
 * default unit and decimals are class-wide settings changed by setDefauts; DefautsTemporaires
 * saves them when built and restores them when destroyed, so each test leaves them as it found
 * them. Malformed texts throw ZYLException with one of two titles and leave the target value
 * unchanged.
 */
#include "zyl/valeurphysique.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "zyl/except.h"

namespace {

using zyl::ValeurPhysique;

// Sets the class-wide defaults for a test and puts them back after it.
class DefautsTemporaires {
 public:
  // The old settings are read in the initialiser list, before setDefauts replaces them, so the
  // destructor has them to restore.
  DefautsTemporaires(std::wstring const& unite, int decimales, wchar_t separateur)
      : unite_(ValeurPhysique::uniteDefaut()),
        decimales_(ValeurPhysique::decimalesDefaut()),
        separateur_(ValeurPhysique::separateur()) {
    ValeurPhysique::setDefauts(unite, decimales, separateur);
  }
  ~DefautsTemporaires() { ValeurPhysique::setDefauts(unite_, decimales_, separateur_); }

 private:
  std::wstring unite_;
  int decimales_;
  wchar_t separateur_;
};

// The integer counts the smallest step: 12500 at 3 decimals is 12,500. An all-zero fraction is
// dropped (12000 gives 12 kg), a partial one keeps its trailing zeros, a value below one gets a
// leading 0 (50 gives 0,050), and an empty unit writes no trailing space.
TEST(ValeurPhysique, TexteAvecLeSeparateurDeLHote) {
  DefautsTemporaires hote(L"kg", 3, L',');
  EXPECT_EQ(ValeurPhysique::uniteDefaut(), L"kg");
  EXPECT_EQ(ValeurPhysique::decimalesDefaut(), 3);
  struct Cas {
    long long valeur;
    wchar_t const* unite;
    int decimales;
    wchar_t const* texte;
  } const cas[] = {
      {12500, L"kg", 3, L"12,500 kg"}, {12000, L"kg", 3, L"12 kg"},
      {50, L"kg", 3, L"0,050 kg"},     {7, L"", 0, L"7"},
      {-1505, L"m", 2, L"-15,05 m"},   {-5, L"", 1, L"-0,5"},
      {1, L"t", 6, L"0,000001 t"},     {1234567, L"", 6, L"1,234567"},
  };
  for (auto const& c : cas) {
    ValeurPhysique const v(c.valeur, c.unite, c.decimales);
    EXPECT_EQ(v.ToString(), c.texte);
    std::wostringstream flux;
    flux << v;
    EXPECT_EQ(flux.str(), c.texte);
  }
}

TEST(ValeurPhysique, LePointAvantLesReglagesDeLHote) {
  // With the defaults restored by the previous test's DefautsTemporaires, the separator is back to
  // '.'.
  EXPECT_EQ(ValeurPhysique::separateur(), L'.');
  EXPECT_EQ(ValeurPhysique(12500, L"kg", 3).ToString(), L"12.500 kg");
}

TEST(ValeurPhysique, DepuisUnDoubleArrondiAuMillioniemeAvantDeTronquer) {
  struct Cas {
    double x;
    int decimales;
    long long valeur;
  } const cas[] = {
      {1.005, 3, 1005}, {0.0004, 3, 0}, {12.5, 3, 12500}, {-0.29, 2, -29}, {2.5, 0, 2}, {1e7, 3, 10000000000LL},
  };
  for (auto const& c : cas) {
    ValeurPhysique const v(c.x, L"kg", c.decimales);
    EXPECT_EQ(v.Valeur(), c.valeur) << c.x;
    EXPECT_EQ(v.Decimales(), c.decimales);
    EXPECT_EQ(v.Unite(), L"kg");
  }
}

TEST(ValeurPhysique, LesDecimalesVontDeZeroASix) {
  for (int decimales : {-1, 7}) {
    // Decimals outside 0 to 6 throw from both the integer and the double constructor.
    EXPECT_THROW(ValeurPhysique(1LL, L"", decimales), zyl::except::ZYLException) << decimales;
    EXPECT_THROW(ValeurPhysique(1.0, L"", decimales), zyl::except::ZYLException) << decimales;
  }
}

// The decimals come from the digits written after the separator (12,500 gives 3, 12. gives 0); ','
// and '.' both read here, and the unit is the rest of the text with outer spaces removed and inner
// ones kept.
TEST(ValeurPhysique, Lecture) {
  struct Cas {
    wchar_t const* texte;
    long long valeur;
    int decimales;
    wchar_t const* unite;
  } const cas[] = {
      {L"12,500 kg", 12500, 3, L"kg"},
      {L"12.5", 125, 1, L""},
      {L"-12,5 kg ", -125, 1, L"kg"},
      {L"+7", 7, 0, L""},
      {L"", 0, 0, L""},
      {L"  3   m par s", 3, 0, L"m par s"},
      {L"0,000001 t", 1, 6, L"t"},
      {L"12.", 12, 0, L""},
  };
  for (auto const& c : cas) {
    ValeurPhysique const v{std::wstring(c.texte)};
    EXPECT_EQ(v.Valeur(), c.valeur) << c.texte;
    EXPECT_EQ(v.Decimales(), c.decimales) << c.texte;
    EXPECT_EQ(v.Unite(), c.unite) << c.texte;
  }
}

TEST(ValeurPhysique, LectureAvecLeSeparateurDeLHote) {
  DefautsTemporaires hote(L"kg", 3, L';');
  // With ';' as the host separator, 1;5 reads as 15 tenths.
  ValeurPhysique const v{std::wstring(L"1;5 kg")};
  EXPECT_EQ(v.Valeur(), 15);
  EXPECT_EQ(v.Decimales(), 1);
}

// A unit glued to the number (12kg), two separators and a seventh decimal are all refused, each
// with its own title.
TEST(ValeurPhysique, LesTextesMalFormesSontRefuses) {
  struct Cas {
    wchar_t const* texte;
    wchar_t const* titre;
  } const cas[] = {
      {L"1-2", L"Mauvais format de valeur"},  {L"-", L"Mauvais format de valeur"},
      {L",5", L"Mauvais format de valeur"},   {L"-.5", L"Mauvais format de valeur"},
      {L"12kg", L"Mauvais format monétaire"}, {L"1,2,3", L"Mauvais format monétaire"},
      {L"kg", L"Mauvais format monétaire"},   {L"0,1234567", L"Mauvais format de valeur"},
  };
  for (auto const& c : cas) {
    // Starting from 42 g shows that a refused read leaves the value untouched.
    ValeurPhysique v(42LL, L"g", 0);
    std::wistringstream flux(c.texte);
    try {
      flux >> v;
      ADD_FAILURE() << "accepté : " << c.texte;
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), c.titre) << c.texte;
    }
    EXPECT_EQ(v.ToString(), L"42 g") << "inchangée après " << c.texte;
  }
}

}  // namespace
