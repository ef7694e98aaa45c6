// An amount of money as an exact count of hundredths (12,50 € is 1250).
//
// Text forms, French by default: «12,50» (ToString), «12,50 €» (ToStream,
// ToStringEx); whole amounts drop their cents («12»). The decimal separator
// is class-wide (',' until ChangeSeparateur), the symbol is always '€'.
//
// The reader takes what users type: an optional sign, units, then "." or
// the current separator and cents, an optional '€'; blanks anywhere are
// ignored («1 500» is 150000 hundredths), the empty text is 0. Anything
// else throws except::ZYLException "Mauvais format monétaire".
//
// Amounts built from a double, or multiplied or divided by a double, are
// the product rounded to the nearest millionth of a hundredth and then
// truncated toward zero, so that money(0.29) holds 29 hundredths and not
// the 28 of a bare truncation of 28.999…; operations between amounts,
// integers and ratios truncate toward zero.
#pragma once

#include <iosfwd>
#include <string>

#include "zyl/gere_flux.h"

namespace zyl {

class ratio;

class money : public virtual gere_flux {
 public:
  money() = default;
  // Counts of hundredths: money(12) is 0,12 €.
  money(long long centiemes) : montant(centiemes) {}
  money(long centiemes) : montant(centiemes) {}
  money(int centiemes) : montant(centiemes) {}
  // An amount in units: money(12.5) is 12,50 €.
  money(double unites);
  // Reads the text (see above); throws on a bad text.
  explicit money(std::wstring const& texte);
  money(money const&) = default;
  money& operator=(money const&) = default;
  money& operator=(money&&) = default;
  virtual ~money() = default;

  // The count of hundredths.
  long long Valeur() const { return montant; }
  double ToDouble() const { return static_cast<double>(montant) / 100.0; }
  // «12,50», «12», «-1,50»: no symbol.
  std::wstring ToString() const;
  // «12,50 €».
  std::wstring ToStringEx() const;
  // Writes the ToString text.
  std::wostream& BasicToStream(std::wostream& flux) const;
  // Writes the ToString text, a blank and the symbol.
  std::wostream& ToStream(std::wostream& flux) const override;
  // Reads the rest of the stream as an amount. On a bad text the amount is
  // left as it was.
  std::wistream& FromStream(std::wistream& flux) override;

  static void ChangeSeparateur(wchar_t separateur);
  static wchar_t DonneSeparateur();
  static wchar_t DonneSymbole();

  bool operator==(money const& autre) const { return montant == autre.montant; }
  bool operator!=(money const& autre) const { return montant != autre.montant; }
  bool operator<(money const& autre) const { return montant < autre.montant; }

  money& operator+=(money const& autre);
  money& operator-=(money const& autre);
  // a × b / 100.
  money& operator*=(money const& autre);
  // a × 100 / b; throws except::ZYLException "Division par zéro" for b = 0.
  money& operator/=(money const& autre);
  money& operator*=(double facteur);
  // Throws except::ZYLException "Division par zéro" for 0.
  money& operator/=(double diviseur);
  // numerator × a / denominator; throws "Division par zéro" for a zero
  // denominator.
  money& operator*=(ratio const& r);

 private:
  long long montant = 0;
};

money operator+(money a, money const& b);
money operator-(money a, money const& b);
money operator*(money a, money const& b);
money operator/(money a, money const& b);
money operator*(money a, double facteur);
money operator/(money a, double diviseur);
money operator*(money a, ratio const& r);

}  // namespace zyl
