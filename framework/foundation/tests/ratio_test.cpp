/*
 * Tests zyl::ratio through its public behaviour. Constructors and assignment from text keep the
 * terms as given, while Normalise and the arithmetic operators reduce, and comparisons go by
 * value. ToString, ToTaux and stream input turn ratios into text and back. Each check goes through
 * attendu, which compares numerator and denominator separately and prints the ratio's text on
 * failure. PGCD is checked on its own, and a too-precise percentage must throw a ZYLException with
 * a given title, message and debug text.
 */
#include "zyl/ratio.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "zyl/except.h"

namespace {

using zyl::ratio;

// Terms are compared unreduced, so 2/4 fails against 1/2 here even though == holds between the two
// ratios.
void attendu(ratio const& r, int num, int den) {
  EXPECT_EQ(r.getNum(), num) << r.ToString();
  EXPECT_EQ(r.getDen(), den) << r.ToString();
}

TEST(Ratio, LesConstructeursGardentLesTermes) {
  attendu(ratio(2, 4), 2, 4);
  attendu(ratio(ratio(6, -9)), 6, -9);
  ratio r(1, 1);
  r = std::wstring(L"3/4");
  attendu(r, 3, 4);
  r = std::wstring(L" 6 : 8");
  attendu(r, 6, 8);
}

TEST(Ratio, Reduction) {
  struct Cas {
    int num, den, numReduit, denReduit;
  } const cas[] = {
      {2, 4, 1, 2},
      {-2, 4, -1, 2},
      {2, -4, 1, -2},
      {-1, 3, -1, 3},
      {5, 0, 1, 0},
      {-5, 0, 1, 0},
      {0, 0, 0, 0},
      {0, 7, 0, 1},
      {12, 18, 2, 3},
      {-6, -9, -2, -3},
      {-2147483647 - 1, -2147483647 - 1, -1, -1},
  };
  // Per the table, Normalise divides out the common factor but keeps each term's sign (2/-4 gives
  // 1/-2, -6/-9 gives -2/-3). Any n/0 becomes 1/0, 0/d becomes 0/1, 0/0 stays, and INT_MIN over
  // itself gives -1/-1.
  for (auto const& c : cas) {
    ratio r(c.num, c.den);
    r.Normalise();
    attendu(r, c.numReduit, c.denReduit);
  }
}

TEST(Ratio, ArithmetiqueReduite) {
  attendu(ratio(1, 2) + ratio(1, 6), 2, 3);
  attendu(ratio(1, 2) - ratio(1, 6), 1, 3);
  attendu(ratio(2, 3) * ratio(3, 4), 1, 2);
  attendu(ratio(2, 3) / ratio(4, 9), 3, 2);
  attendu(ratio(1, 2) - ratio(1, 2), 0, 1);
  // Cross products beyond 32 bits whose reduced result fits.
  attendu(ratio(65536, 65537) * ratio(65537, 65536), 1, 1);

  // Compound assignments reduce too: 1/4 + 1/4 = 2/4 is stored as 1/2, then times 4/1 gives 2/1.
  ratio r(1, 4);
  r += ratio(1, 4);
  attendu(r, 1, 2);
  r *= ratio(4, 1);
  attendu(r, 2, 1);
  r -= ratio(1, 2);
  attendu(r, 3, 2);
  r /= ratio(3, 1);
  attendu(r, 1, 2);
}

TEST(Ratio, ComparaisonsEtInverses) {
  EXPECT_TRUE(ratio(1, 3) == ratio(2, 6));
  EXPECT_TRUE(ratio(1, 2) == ratio(2, 4));
  EXPECT_TRUE(ratio(1, 3) != ratio(1, 2));
  EXPECT_TRUE(ratio(1, 3) < ratio(1, 2));
  EXPECT_FALSE(ratio(1, 2) < ratio(2, 4));
  // ! swaps the terms without reducing, so 2/4 gives 4/2.
  attendu(!ratio(2, 3), 3, 2);
  attendu(!ratio(2, 4), 4, 2);
  attendu(-ratio(2, 3), -2, 3);
  EXPECT_DOUBLE_EQ(static_cast<double>(ratio(1, 8)), 0.125);
}

// Argument order does not matter, and a zero argument gives the other one.
TEST(Ratio, PGCD) {
  EXPECT_EQ(zyl::PGCD(12, 18), 6u);
  EXPECT_EQ(zyl::PGCD(18, 12), 6u);
  EXPECT_EQ(zyl::PGCD(7, 0), 7u);
  EXPECT_EQ(zyl::PGCD(0, 7), 7u);
  EXPECT_EQ(zyl::PGCD(17, 5), 1u);
}

TEST(Ratio, Textes) {
  EXPECT_EQ(ratio(3, 4).ToString(), L"3/4");
  EXPECT_EQ(ratio(-3, 4).ToString(), L"-3/4");
  std::wostringstream flux;
  flux << ratio(2, 4);
  EXPECT_EQ(flux.str(), L"2/4");
  EXPECT_EQ(ratio(1, 8).ToTaux(), L"12.50%");
  EXPECT_EQ(ratio(3, 2).ToTaux(), L"150.00%");
  EXPECT_EQ(ratio(-1, 3).ToTaux(), L"-33.33%");
}

// A failed read sets failbit, and terms not read are left at zero: nothing read gives 0/0, while
// 3/x keeps the numerator 3 with a denominator of 0.
TEST(Ratio, LectureDUnTexteIllisibleLaisseZero) {
  ratio r(5, 6);
  std::wistringstream flux(L"abc");
  flux >> r;
  EXPECT_TRUE(flux.fail());
  attendu(r, 0, 0);

  ratio s(5, 6);
  std::wistringstream demi(L"3/x");
  demi >> s;
  EXPECT_TRUE(demi.fail());
  attendu(s, 3, 0);
}

TEST(Ratio, LectureDePourcentages) {
  struct Cas {
    wchar_t const* texte;
    int num, den;
  } const cas[] = {
      {L"12.5%", 125, 1000},   {L"12%", 12, 100},    {L"12.50%", 1250, 10000}, {L"-0.5%", -5, 1000},
      {L"-12.5%", -125, 1000}, {L"0.25", 25, 10000}, {L".5%", 5, 1000},        {L"%", 0, 100},
  };
  // Percent text becomes a fraction over a power of ten, with one zero per decimal plus two for
  // the percent: 12.5% gives 125/1000 and 12.50% gives 1250/10000. Without %, the digits are still
  // read as a percent (0.25 gives 25/10000), and a bare % gives 0/100.
  for (auto const& c : cas) {
    attendu(ratio(std::wstring(c.texte)), c.num, c.den);
    ratio r(1, 1);
    r.FromTaux(c.texte);
    attendu(r, c.num, c.den);
  }
  EXPECT_DOUBLE_EQ(static_cast<double>(ratio(std::wstring(L"12.5%"))), 0.125);
}

// With nine decimals the denominator would be 10^11, past the int range of the terms. The test
// expects a ZYLException naming the string constructor instead of a result.
TEST(Ratio, UnPourcentageTropFinEstRefuse) {
  try {
    ratio(std::wstring(L"1.123456789%"));
    ADD_FAILURE() << "accepté";
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Division par zéro");
    EXPECT_STREQ(e.getMessage(), L"On ne peut faire un rationnel");
    EXPECT_STREQ(e.getDebug(), L"ratio::ratio(string)");
  }
}

}  // namespace
