/*
 * Stores an amount as a signed count of hundredths in a long long, and converts it from doubles,
 * from text and back to text. Text goes through a small state machine that skips blanks, takes one
 * leading sign, a point or the shared separator after digits, and the euro symbol. Products and
 * quotients of two amounts are computed on 128 bits, while those with a double go through
 * centiemesDe. The decimal separator is process-wide state used both for reading and for writing.
 */
#include "zyl/money.h"

#include <climits>
#include <istream>
#include <iterator>
#include <ostream>
#include <string_view>

#include "arrondi.h"
#include "zyl/except.h"
#include "zyl/ratio.h"
#include "zyl/textes.h"

namespace zyl {

namespace {

// Products of two amounts are computed on 128 bits (a compiler extension).
__extension__ typedef __int128 entier128;

// Accepted by the reader only after digits, and appended by ToStringEx after a blank.
constexpr wchar_t symbole = L'€';
// Set once by the host at start-up, read afterwards.
wchar_t separateurDecimal = L',';

[[noreturn]] void mauvaisFormat() { throw except::ZYLException(L"Mauvais format monétaire", L"?", L""); }

[[noreturn]] void divisionParZero(wchar_t const* operation) {
  throw except::ZYLException(L"Division par zéro", L"On ne peut diviser un montant par zéro", operation);
}

// Blanks that users type or paste between thousands: the usual white space
// and the no-break spaces of French number formatting.
bool estBlancDeMontant(wchar_t c) {
  switch (c) {
    case L' ':
    case L'\t':
    case L'\n':
    case L'\r':
    case L'\v':
    case L'\f':
    case L'\u00A0':
    case L'\u202F':
      return true;
    default:
      return false;
  }
}

// The reader's grammar, one character at a time (see the header).
long long litMontant(std::wstring_view texte, wchar_t separateur) {
  // Debut is before anything, ApresSigne is after a sign, Unites is once a whole digit is seen,
  // and Centimes is after a separator, so a sign after any digit or a separator before any digit
  // is rejected.
  enum class Etat { Debut, ApresSigne, Unites, Centimes };
  Etat etat = Etat::Debut;
  bool negatif = false;
  long long unites = 0;
  int centimes = 0;
  int chiffresCentimes = 0;
  for (wchar_t const c : texte) {
    if (estBlancDeMontant(c)) continue;
    if (c == L'+' || c == L'-') {
      if (etat != Etat::Debut) mauvaisFormat();
      negatif = c == L'-';
      etat = Etat::ApresSigne;
    } else if (c >= L'0' && c <= L'9') {
      int const chiffre = c - L'0';
      if (etat == Etat::Centimes) {
        // Only the first two digits of the cents count.
        if (chiffresCentimes < 2) centimes = centimes * 10 + chiffre;
        ++chiffresCentimes;
      } else {
        // Checks before multiplying that unites * 10 + chiffre stays within LLONG_MAX, so a long
        // string of digits throws instead of wrapping.
        if (unites > (LLONG_MAX - chiffre) / 10) mauvaisFormat();
        unites = unites * 10 + chiffre;
        etat = Etat::Unites;
      }
    } else if (c == L'.' || c == separateur) {
      if (etat != Etat::Unites) mauvaisFormat();
      etat = Etat::Centimes;
    } else if (c == symbole) {
      if (etat != Etat::Unites && etat != Etat::Centimes) mauvaisFormat();
    } else {
      mauvaisFormat();
    }
  }
  // «,5» is fifty cents.
  if (chiffresCentimes == 1) centimes *= 10;
  // Same bound for the final unites * 100 + centimes; for example "12,345 €" gives unites 12,
  // centimes 34 (three digits read), so 1234, while "3,5" gives 5 raised to 50, so 350; empty or
  // all-blank text gives 0.
  if (unites > (LLONG_MAX - centimes) / 100) mauvaisFormat();
  long long const montant = unites * 100 + centimes;
  return negatif ? -montant : montant;
}

// Takes a value already in hundredths, and throws when detail::tronqueAuMillionieme returns
// nothing.
long long centiemesDe(double produit) {
  if (auto const centiemes = detail::tronqueAuMillionieme(produit)) return *centiemes;
  throw except::ZYLException(L"Mauvais format monétaire",
                             L"Le montant " + to_wstring(produit / 100.0) + L" ne peut être représenté", L"");
}

}  // namespace

// Scales units to hundredths before conversion, so the helper always receives hundredths.
money::money(double unites) : montant(centiemesDe(unites * 100.0)) {}

money::money(std::wstring const& texte) : montant(litMontant(texte, separateurDecimal)) {}

std::wstring money::ToString() const {
  std::wstring texte;
  // Negates in unsigned arithmetic so that even LLONG_MIN yields its magnitude without overflow;
  // -1205 gives "-12,05", and 1200 gives "12" with no decimal part.
  unsigned long long magnitude = static_cast<unsigned long long>(montant);
  if (montant < 0) {
    texte = L"-";
    magnitude = 0ULL - magnitude;
  }
  texte += std::to_wstring(magnitude / 100);
  if (unsigned const centimes = magnitude % 100; centimes != 0) {
    texte += separateurDecimal;
    texte += static_cast<wchar_t>(L'0' + centimes / 10);
    texte += static_cast<wchar_t>(L'0' + centimes % 10);
  }
  return texte;
}

std::wstring money::ToStringEx() const { return ToString() + L' ' + symbole; }

std::wostream& money::BasicToStream(std::wostream& flux) const { return flux << ToString(); }

std::wostream& money::ToStream(std::wostream& flux) const { return flux << ToStringEx(); }

std::wistream& money::FromStream(std::wistream& flux) {
  // Reads everything left in the stream as one amount and marks it at end.
  std::wstring const reste{std::istreambuf_iterator<wchar_t>(flux), std::istreambuf_iterator<wchar_t>()};
  flux.setstate(std::ios_base::eofbit);
  montant = litMontant(reste, separateurDecimal);
  return flux;
}

void money::ChangeSeparateur(wchar_t separateur) { separateurDecimal = separateur; }

wchar_t money::DonneSeparateur() { return separateurDecimal; }

wchar_t money::DonneSymbole() { return symbole; }

money& money::operator+=(money const& autre) {
  montant += autre.montant;
  return *this;
}

money& money::operator-=(money const& autre) {
  montant -= autre.montant;
  return *this;
}

// Products go through 128 bits, so that a result that fits is exact even
// when the product of the two counts does not.
money& money::operator*=(money const& autre) {
  // For example 250 * 400 = 100000, divided by 100 gives 1000 (2.50 × 4.00 = 10.00); integer
  // division drops any fraction of a cent toward zero.
  montant = static_cast<long long>(static_cast<entier128>(montant) * autre.montant / 100);
  return *this;
}

money& money::operator/=(money const& autre) {
  if (autre.montant == 0) divisionParZero(L"money::operator/=(money)");
  // For example 1000 * 100 / 400 = 250 (10.00 / 4.00 = 2.50); the dividend is scaled first so that
  // the cents survive.
  montant = static_cast<long long>(static_cast<entier128>(montant) * 100 / autre.montant);
  return *this;
}

money& money::operator*=(double facteur) {
  // montant is already in hundredths, so no scaling by 100 here.
  montant = centiemesDe(static_cast<double>(montant) * facteur);
  return *this;
}

money& money::operator/=(double diviseur) {
  if (diviseur == 0.0) divisionParZero(L"money::operator/=(double)");
  montant = centiemesDe(static_cast<double>(montant) / diviseur);
  return *this;
}

money& money::operator*=(ratio const& r) {
  if (r.getDen() == 0) divisionParZero(L"money::operator*=(ratio)");
  // Multiplies before dividing on 128 bits, so 1000 with 1/3 gives 333 and not 0.
  montant = static_cast<long long>(static_cast<entier128>(r.getNum()) * montant / r.getDen());
  return *this;
}

// The left operand is taken by value and updated by the compound operator.
money operator+(money a, money const& b) { return a += b; }
money operator-(money a, money const& b) { return a -= b; }
money operator*(money a, money const& b) { return a *= b; }
money operator/(money a, money const& b) { return a /= b; }
money operator*(money a, double facteur) { return a *= facteur; }
money operator/(money a, double diviseur) { return a /= diviseur; }
money operator*(money a, ratio const& r) { return a *= r; }

}  // namespace zyl
