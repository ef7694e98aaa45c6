// A fixed-point quantity with a unit: a count of units of 10^-decimales
// (a weight of 12 500 g shown in kilograms is (12500, «kg», 3): «12,500 kg»
// with the separator ',').
//
// The text form writes the whole part, then, only when the fraction is not
// zero, the class-wide separator and the fraction on exactly as many digits
// as there are decimals, then a blank and the unit when there is one. The
// separator is '.' until setDefauts, which the host calls once at start-up.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>

#include "zyl/gere_flux.h"

namespace zyl {

class ValeurPhysique : public gere_flux {
 public:
  // The decimals go from 0 to this; any other number throws
  // except::ZYLException "Mauvais format de valeur".
  static constexpr int DecimalesMax = 6;

  ValeurPhysique(long long valeur, std::wstring unite, int decimales);
  ValeurPhysique(long valeur, std::wstring unite, int decimales)
      : ValeurPhysique(static_cast<long long>(valeur), std::move(unite), decimales) {}
  ValeurPhysique(int valeur, std::wstring unite, int decimales)
      : ValeurPhysique(static_cast<long long>(valeur), std::move(unite), decimales) {}
  // x × 10^decimales, rounded to the nearest millionth and then truncated
  // toward zero: (1.005, «kg», 3) holds 1005.
  ValeurPhysique(double x, std::wstring unite, int decimales);
  // Reads the text with FromStream.
  explicit ValeurPhysique(std::wstring const& texte);
  ValeurPhysique(ValeurPhysique const&) = default;
  ValeurPhysique& operator=(ValeurPhysique const&) = default;
  virtual ~ValeurPhysique() = default;

  long long Valeur() const { return valeur; }
  std::wstring const& Unite() const { return unite; }
  int Decimales() const { return decimales; }

  std::wostream& ToStream(std::wostream& flux) const override;
  std::wstring ToString() const;
  // Reads the rest of the stream: blanks, an optional sign, digits, a
  // decimal mark ('.', ',' or the class-wide separator) and decimal digits,
  // then blanks and the unit (the rest of the text, trailing blanks left
  // out). The value is all the digits run together, the decimals their
  // count after the mark: «-12,5 kg» is (-125, «kg», 1); the empty text is
  // (0, «», 0). A sign out of place or a mark with no digit before it
  // throws except::ZYLException "Mauvais format de valeur", any other
  // character where a number is expected "Mauvais format monétaire"; the
  // value is then left as it was.
  std::wistream& FromStream(std::wistream& flux) override;

  // The class-wide default unit and decimals (stored for the callers; the
  // class itself does not use them) and the decimal separator.
  static void setDefauts(std::wstring const& unite, int decimales, wchar_t separateur);
  static std::wstring uniteDefaut();
  static int decimalesDefaut();
  static wchar_t separateur();

 private:
  long long valeur;
  std::wstring unite;
  int decimales;
};

}  // namespace zyl
