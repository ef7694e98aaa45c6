/*
 * Checks zyl::money, which holds a signed 64-bit count of hundredths. It can be built three ways:
 * from a double, rounded to the millionth and then truncated; from an integer, taken as
 * hundredths; or from French text, using a decimal separator shared by every amount. A zero
 * fraction is dropped when printing. The symbol is added only by ToStringEx and operator<<.
 * Reading accepts grouping spaces and a trailing symbol, and throws ZYLException on anything else.
 * Arithmetic works on amounts in units, and division truncates toward zero.
 */
#include "zyl/money.h"

#include <climits>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "zyl/except.h"
#include "zyl/ratio.h"

namespace {

using zyl::money;

// Puts the class-wide separator back at the end of a test.
class SeparateurTemporaire {
 public:
  // Keeps the current separator before changing it, so the destructor can restore it even if the
  // test throws.
  explicit SeparateurTemporaire(wchar_t separateur) : ancien_(money::DonneSeparateur()) {
    money::ChangeSeparateur(separateur);
  }
  ~SeparateurTemporaire() { money::ChangeSeparateur(ancien_); }

 private:
  wchar_t ancien_;
};

TEST(Money, DepuisUnDoubleArrondiAuMillioniemeAvantDeTronquer) {
  struct Cas {
    double unites;
    long long centiemes;
  } const cas[] = {
      {0.29, 29},
      {1.15, 115},
      {12.5, 1250},
      {-0.5, -50},
      {0.0001, 0},
      {0.019, 1},
      {-0.019, -1},
      {21474836.48, 2147483648LL},
      {1e13, 1000000000000000LL},
      {4.35, 435},
      {0.07, 7},
      {-1.15, -115},
  };
  for (auto const& c : cas) EXPECT_EQ(money(c.unites).Valeur(), c.centiemes) << c.unites;
}

// NaN, and a value whose hundredths cannot fit in the count such as 1e300, throw instead of
// producing an amount.
TEST(Money, UnDoubleQuiNEstPasUnMontantEstRefuse) {
  EXPECT_THROW(money(std::numeric_limits<double>::quiet_NaN()), zyl::except::ZYLException);
  EXPECT_THROW(money(1e300), zyl::except::ZYLException);
}

// An integer argument is already hundredths, so 12 prints as 0,12 and 1250 converts back to 12.5.
TEST(Money, LesEntiersComptentDesCentiemes) {
  EXPECT_EQ(money(12).Valeur(), 12);
  EXPECT_EQ(money(12L).ToString(), L"0,12");
  EXPECT_EQ(money(-7LL).ToString(), L"-0,07");
  EXPECT_DOUBLE_EQ(money(1250).ToDouble(), 12.5);
}

// A zero fraction is dropped (1200 prints 12, 0 prints 0), while a non-zero one always shows two
// digits (5 prints 0,05). LLONG_MIN checks that the most negative count still prints with its
// sign.
TEST(Money, TextesFrancais) {
  struct Cas {
    long long centiemes;
    wchar_t const* texte;
    wchar_t const* avecSymbole;
  } const cas[] = {
      {1250, L"12,50", L"12,50 €"},
      {1205, L"12,05", L"12,05 €"},
      {1200, L"12", L"12 €"},
      {5, L"0,05", L"0,05 €"},
      {0, L"0", L"0 €"},
      {-150, L"-1,50", L"-1,50 €"},
      {300000000000LL, L"3000000000", L"3000000000 €"},
      {LLONG_MIN, L"-92233720368547758,08", L"-92233720368547758,08 €"},
  };
  for (auto const& c : cas) {
    money const m(c.centiemes);
    EXPECT_EQ(m.ToString(), c.texte);
    EXPECT_EQ(m.ToStringEx(), c.avecSymbole);
    std::wostringstream flux;
    flux << m;
    EXPECT_EQ(flux.str(), c.avecSymbole);
    std::wostringstream basique;
    m.BasicToStream(basique);
    EXPECT_EQ(basique.str(), c.texte);
  }
  EXPECT_EQ(money::DonneSymbole(), L'€');
}

// With the default ',' separator, '.' is also read as the decimal mark. Spaces, no-break spaces
// and narrow no-break spaces may group thousands. Empty, blank and a lone '-' read as zero, and
// digits past the second decimal are dropped (12,509 gives 1250). A stream read must overwrite the
// preset 99 and reach eof without failing.
TEST(Money, LectureDesMontantsSaisis) {
  struct Cas {
    wchar_t const* texte;
    long long centiemes;
  } const cas[] = {
      {L"12,50", 1250},
      {L"12.5 €", 1250},
      {L"-3,20", -320},
      {L"+3,2", 320},
      {L"1 500", 150000},
      {L"1\u00A0500,00\u202F€", 150000},
      {L"", 0},
      {L"  ", 0},
      {L"12,", 1200},
      {L"0,5", 50},
      {L"12,509", 1250},
      {L"12€", 1200},
      {L"-", 0},
      {L"0,29", 29},
      // Beyond what 32 bits would hold.
      {L"21 474 836,47", 2147483647LL},
      {L"21 474 836,48", 2147483648LL},
      {L"30 000 000,00", 3000000000LL},
      {L"-30000000,01", -3000000001LL},
      {L"92233720368547758,07", LLONG_MAX},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(money(std::wstring(c.texte)).Valeur(), c.centiemes) << c.texte;
    money lu(99);
    std::wistringstream flux(c.texte);
    flux >> lu;
    EXPECT_EQ(lu.Valeur(), c.centiemes) << c.texte;
    EXPECT_TRUE(flux.eof());
    EXPECT_FALSE(flux.fail()) << c.texte;
  }
}

// Each refused text throws with the same title, the message '?' and empty debug text.
// 92233720368547758,08 is one hundredth above LLONG_MAX.
TEST(Money, LesTextesQuiNeSontPasDesMontantsSontRefuses) {
  for (wchar_t const* texte : {L",50", L"12,50,3", L"€12", L"12 EUR", L"1-2", L"--1", L"+€", L"12,5%",
                               L"92233720368547758,08", L"99999999999999999999"}) {
    try {
      money{std::wstring(texte)};
      ADD_FAILURE() << "accepté : " << texte;
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Mauvais format monétaire") << texte;
      EXPECT_STREQ(e.getMessage(), L"?");
      EXPECT_STREQ(e.getDebug(), L"");
    }
  }
}

// A stream read that throws leaves the target amount as it was.
TEST(Money, UneLectureRateeLaisseLeMontant) {
  money m(1234);
  std::wistringstream flux(L"12 EUR");
  EXPECT_THROW(flux >> m, zyl::except::ZYLException);
  EXPECT_EQ(m.Valeur(), 1234);
}

// Output and input both follow the new separator, and the old ',' is then refused.
TEST(Money, UnAutreSeparateurChangeLecturesEtEcritures) {
  SeparateurTemporaire point(L'.');
  EXPECT_EQ(money::DonneSeparateur(), L'.');
  EXPECT_EQ(money(1250).ToString(), L"12.50");
  EXPECT_EQ(money(std::wstring(L"12.50")).Valeur(), 1250);
  EXPECT_THROW(money(std::wstring(L"12,50")), zyl::except::ZYLException);
}

// Amount times amount multiplies units: 12.50 × 12.50 = 156.25, so 15625 hundredths. Likewise
// 10.00 / 3.00 = 3.333… truncates to 333, and to -333 for a negative dividend.
TEST(Money, Operations) {
  EXPECT_EQ((money(1250) + money(5)).Valeur(), 1255);
  EXPECT_EQ((money(1250) - money(1300)).Valeur(), -50);
  EXPECT_EQ((money(1250) * money(1250)).Valeur(), 15625);
  EXPECT_EQ((money(1000) / money(300)).Valeur(), 333);
  EXPECT_EQ((money(-1000) / money(300)).Valeur(), -333);
  EXPECT_EQ((money(1000) * zyl::ratio(1, 3)).Valeur(), 333);
  EXPECT_EQ((money(1000) * zyl::ratio(-2, 3)).Valeur(), -666);
  // Products of amounts that fit, though the product of their counts would
  // not fit 64 bits.
  EXPECT_EQ((money(30000000000000LL) * money(1000000)).Valeur(), 300000000000000000LL);
  // A double factor is rounded to the millionth before truncating.
  EXPECT_EQ((money(100) * 0.29).Valeur(), 29);
  EXPECT_EQ((money(1000) * 0.333).Valeur(), 333);
  EXPECT_EQ((money(100) / 3.0).Valeur(), 33);
  // 0.29 / 0.01 is 29 units, so 2900 hundredths.
  EXPECT_EQ((money(29) / 0.01).Valeur(), 2900);

  // Trace: 100 + 50 = 150, minus 25 = 125, times 2.0 = 250, then 2.50 / 2.00 = 1.25 units, giving
  // 125.
  money m(100);
  m += money(50);
  m -= money(25);
  m *= 2.0;
  m /= money(200);
  EXPECT_EQ(m.Valeur(), 125);
}

// A zero divisor throws with the title 'Division par zéro' in all three forms: an amount, a
// double, or a ratio's denominator. The unary plus turns each capture-less lambda into a function
// pointer, so the list has one element type.
TEST(Money, DivisionParZero) {
  for (auto operation : {+[] { (void)(money(100) / money(0)); }, +[] { (void)(money(100) / 0.0); },
                         +[] { (void)(money(100) * zyl::ratio(1, 0)); }}) {
    try {
      operation();
      ADD_FAILURE() << "pas d'exception";
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Division par zéro");
    }
  }
}

TEST(Money, Comparaisons) {
  EXPECT_TRUE(money(5) == money(5));
  EXPECT_TRUE(money(5) != money(6));
  EXPECT_TRUE(money(-6) < money(5));
  EXPECT_FALSE(money(5) < money(5));
}

}  // namespace
