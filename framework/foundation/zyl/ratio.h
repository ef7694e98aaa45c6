// A fraction of two 32-bit integers (zoom factors, percentages).
//
// The fraction is kept as given by the constructor and the stream reader
// (ratio(2, 4) stays 2/4); the arithmetic operators store reduced results.
// Reduction divides both terms by the greatest common divisor of their
// magnitudes and leaves the signs where they are (2/-4 becomes 1/-2); a zero
// denominator turns any non-zero numerator into 1 (1/0), and 0/0 stays.
#pragma once

#include <iosfwd>
#include <string>

#include "zyl/gere_flux.h"

namespace zyl {

// Greatest common divisor by Euclid's algorithm; PGCD(a, 0) is a.
unsigned int PGCD(unsigned int a, unsigned int b);

class ratio : public virtual gere_flux {
 public:
  ratio(int numerateur, int denominateur) : num(numerateur), den(denominateur) {}
  ratio(ratio const&) = default;
  ratio& operator=(ratio const&) = default;
  // A percentage text, read by FromTaux.
  explicit ratio(std::wstring const& taux);
  virtual ~ratio() = default;

  // Reads «3/4» with FromStream.
  ratio& operator=(std::wstring const& texte);

  int getNum() const { return num; }
  int getDen() const { return den; }

  operator double() const { return static_cast<double>(num) / static_cast<double>(den); }
  ratio operator-() const { return ratio(-num, den); }
  // The reciprocal, not reduced.
  ratio operator!() const { return ratio(den, num); }

  // Same value: 1/2 equals 2/4.
  bool operator==(ratio const& autre) const;
  bool operator!=(ratio const& autre) const { return !(*this == autre); }
  bool operator<(ratio const& autre) const;

  ratio& operator+=(ratio const& autre);
  ratio& operator-=(ratio const& autre);
  ratio& operator*=(ratio const& autre);
  ratio& operator/=(ratio const& autre);

  // Reduces in place.
  void Normalise();

  // «3/4».
  std::wostream& ToStream(std::wostream& flux) const override;
  // An integer, one character of any kind (blanks before it skipped), an
  // integer. Never throws: a number that cannot be read leaves 0 and sets
  // the stream's failure state.
  std::wistream& FromStream(std::wistream& flux) override;
  std::wstring ToString() const;

  // Reads a percentage: «12.5%» is 125/1000, «12%» is 12/100, «-0.5%» is
  // -5/1000 (not reduced). Throws except::ZYLException "Division par zéro"
  // when the scale of the decimals does not fit the denominator.
  void FromTaux(std::wstring const& taux);
  // numerator × 100 / denominator, fixed notation, 2 decimals, ".": «12.50%».
  std::wstring ToTaux() const;

 private:
  int num;
  int den;
};

ratio operator+(ratio a, ratio const& b);
ratio operator-(ratio a, ratio const& b);
ratio operator*(ratio a, ratio const& b);
ratio operator/(ratio a, ratio const& b);

}  // namespace zyl
