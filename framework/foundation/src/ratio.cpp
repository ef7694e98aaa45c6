/*
 * Fractions held as two int fields, num and den. Each compound operator forms its cross products
 * in 64 bits and hands them to reduite, which divides out their gcd before narrowing back to int.
 * The free operators apply the compound operator to a copy. Text comes in as "n/d" through
 * FromStream or as a percentage through FromTaux, and goes out in the same two forms.
 */
#include "zyl/ratio.h"

#include <climits>
#include <iomanip>
#include <istream>
#include <locale>
#include <numeric>
#include <ostream>
#include <sstream>

#include "zyl/except.h"
#include "zyl/textes.h"
#include "caracteres.h"

namespace zyl {

namespace {

using detail::estChiffre;

// Absolute value as unsigned. Negating in unsigned arithmetic also works for the most negative
// long long, whose positive value no long long can hold.
unsigned long long magnitude(long long x) {
  return x < 0 ? 0ULL - static_cast<unsigned long long>(x) : static_cast<unsigned long long>(x);
}

// Reduces n/d (see the header); the terms are computed in 64 bits so that
// the cross products of two 32-bit fractions never overflow, then stored in
// the 32-bit fields.
void reduit(long long& n, long long& d) {
  if (d == 0) {
    if (n != 0) n = 1;
    return;
  }
  // Each sign stays where it is. A zero numerator reduces to 0/1 when d is positive, since gcd(0,
  // d) is d: 6/4 gives 3/2 and 0/5 gives 0/1.
  auto const g = static_cast<long long>(std::gcd(magnitude(n), magnitude(d)));
  n /= g;
  d /= g;
}

[[noreturn]] void pasUnRationnel() {
  throw except::ZYLException(L"Division par zéro", L"On ne peut faire un rationnel", L"ratio::ratio(string)");
}

}  // namespace

// Euclid's algorithm. 12, 18 goes to 18, 12, then 12, 6, then 6, 0, giving 6. PGCD(a, 0) is a, and
// PGCD(0, 0) is 0.
unsigned int PGCD(unsigned int a, unsigned int b) {
  while (b != 0) {
    unsigned int const reste = a % b;
    a = b;
    b = reste;
  }
  return a;
}

ratio::ratio(std::wstring const& taux) : num(0), den(0) { FromTaux(taux); }

// Reads "n/d" in the classic locale, and the fraction is stored as written, not reduced.
ratio& ratio::operator=(std::wstring const& texte) {
  std::wistringstream flux(texte);
  flux.imbue(std::locale::classic());
  FromStream(flux);
  return *this;
}

// The products are formed in 64 bits, so unreduced forms compare equal: 1/2 == 2/4 since 1×4 =
// 2×2.
bool ratio::operator==(ratio const& autre) const {
  return static_cast<long long>(num) * autre.den == static_cast<long long>(den) * autre.num;
}

bool ratio::operator<(ratio const& autre) const { return static_cast<double>(*this) < static_cast<double>(autre); }

namespace {

ratio reduite(long long n, long long d) {
  reduit(n, d);
  return ratio(static_cast<int>(n), static_cast<int>(d));
}

}  // namespace

ratio& ratio::operator+=(ratio const& autre) {
  return *this = reduite(static_cast<long long>(num) * autre.den + static_cast<long long>(den) * autre.num,
                         static_cast<long long>(den) * autre.den);
}

ratio& ratio::operator-=(ratio const& autre) {
  return *this = reduite(static_cast<long long>(num) * autre.den - static_cast<long long>(den) * autre.num,
                         static_cast<long long>(den) * autre.den);
}

ratio& ratio::operator*=(ratio const& autre) {
  return *this = reduite(static_cast<long long>(num) * autre.num, static_cast<long long>(den) * autre.den);
}

ratio& ratio::operator/=(ratio const& autre) {
  return *this = reduite(static_cast<long long>(num) * autre.den, static_cast<long long>(den) * autre.num);
}

void ratio::Normalise() { *this = reduite(num, den); }

std::wostream& ratio::ToStream(std::wostream& flux) const { return flux << num << L'/' << den; }

// Any one character is taken as the separator without being checked, so "3:4" also gives 3/4. With
// no second number, den stays 0, so "3" gives 3/0.
std::wistream& ratio::FromStream(std::wistream& flux) {
  int n = 0;
  int d = 0;
  wchar_t separateur = 0;
  flux >> n >> separateur >> d;
  num = n;
  den = d;
  return flux;
}

std::wstring ratio::ToString() const {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  ToStream(flux);
  return flux.str();
}

// Example: "12.5%" gives entiere "12" and decimales "5", so k = 1, echelle = 10, n = 12×10 + 5 =
// 125 and d = 1000, that is 0.125, left unreduced.
void ratio::FromTaux(std::wstring const& taux) {
  std::wstring const corps = taux.substr(0, taux.find(L'%'));
  auto const point = corps.find(L'.');
  std::wstring const entiere = corps.substr(0, point);
  std::wstring decimales = point == std::wstring::npos ? std::wstring() : corps.substr(point + 1);
  // The scale is the number of decimal digits written.
  std::size_t k = 0;
  while (k < decimales.size() && estChiffre(decimales[k])) ++k;
  decimales.resize(k);
  // 100 × 10^k must fit the 32-bit denominator.
  if (k > 7) pasUnRationnel();
  long long echelle = 1;
  for (std::size_t i = 0; i < k; ++i) echelle *= 10;

  auto const premier = entiere.find_first_not_of(L' ');
  // The sign is taken from the text because magnitude drops it and "-0.5" reads as the integer 0.
  // That gives n = 5, d = 1000 and then num = -5.
  bool const negatif = premier != std::wstring::npos && entiere[premier] == L'-';
  long long const n = magnitude(from_wstring<int>(entiere)) * echelle + from_wstring<int>(decimales);
  long long const d = 100 * echelle;
  // Only n needs the check: d is at most 100 × 10^7.
  if (n > INT_MAX) pasUnRationnel();
  num = static_cast<int>(negatif ? -n : n);
  den = static_cast<int>(d);
}

std::wstring ratio::ToTaux() const {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  // Example: 1/8 gives "12.50%".
  flux << std::fixed << std::setprecision(2) << static_cast<double>(num) * 100.0 / den << L'%';
  return flux.str();
}

ratio operator+(ratio a, ratio const& b) { return a += b; }
ratio operator-(ratio a, ratio const& b) { return a -= b; }
ratio operator*(ratio a, ratio const& b) { return a *= b; }
ratio operator/(ratio a, ratio const& b) { return a /= b; }

}  // namespace zyl
