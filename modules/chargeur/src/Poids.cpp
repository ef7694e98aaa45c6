/*
 * Converts kilos to whole grams and sums group weights, raising the same "too heavy" error for any
 * value that cannot be held. grammes gives 64 bits; poidsGroupe and poidsTotal narrow that to int
 * through enTrenteDeuxBits.
 */
#include "zyl/chargeur/Poids.h"

#include <cmath>
#include <limits>

#include "zyl/except.h"

namespace zyl::chargeur {

namespace {

[[noreturn]] void tropLourd() { throw except::ZYLException(L"Erreur", L"Le poids est trop élevé.", L""); }

int enTrenteDeuxBits(std::int64_t grammes) {
  if (grammes > std::numeric_limits<int>::max() || grammes < std::numeric_limits<int>::min()) tropLourd();
  return static_cast<int>(grammes);
}

}  // namespace

std::int64_t grammes(double kilos) {
  double produit = kilos * 1000.0;
  if (!std::isfinite(produit)) tropLourd();
  // Below 2^52 / 10^6 a double still holds millionths: 1.005 * 1000 is
  // 1004.9999999999999 in binary and must read 1005.
  if (std::fabs(produit) < 4.0e9) produit = std::round(produit * 1e6) / 1e6;
  // The fraction is dropped toward zero: 1.2345 kg gives 1234.5, then 1234 g.
  produit = std::trunc(produit);
  constexpr double deuxPuissance63 = 9223372036854775808.0;
  // 2^63 is exact as a double; from there up, the cast to int64 would overflow.
  if (produit >= deuxPuissance63 || produit < -deuxPuissance63) tropLourd();
  return static_cast<std::int64_t>(produit);
}

int poidsGroupe(double kilos, int nombre, bool unitaire) {
  // With unitaire, kilos is one parcel's weight: 0.5 kg for 3 parcels gives 1500 g.
  return enTrenteDeuxBits(grammes(unitaire ? kilos * static_cast<double>(nombre) : kilos));
}

int poidsTotal(std::vector<bavrin::lv::ligneColis> const& groupes) {
  std::int64_t total = 0;
  for (auto const& g : groupes) {
    total += g.poids;
    if (total > std::numeric_limits<int>::max()) tropLourd();
  }
  return enTrenteDeuxBits(total);
}

}  // namespace zyl::chargeur
