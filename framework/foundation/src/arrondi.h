// Decimal numbers scaled to integer counts (hundredths of money, grams of a
// weight, units of a physical value).
#pragma once

#include <cmath>
#include <optional>

namespace zyl::detail {

// The product rounded to the nearest millionth, then truncated toward zero:
// 0.29 × 100 (28.999999999999996 in binary) gives 29, 0.4 gives 0. Beyond
// the magnitude where a double no longer holds millionths the rounding has
// nothing to do. Empty when the product is not finite or outside the 64-bit
// range.
inline std::optional<long long> tronqueAuMillionieme(double produit) {
  if (!std::isfinite(produit)) return std::nullopt;
  constexpr double limiteDesMillioniemes = 4.0e9;  // 2^52 / 10^6, rounded down
  double valeur = produit;
  if (std::fabs(valeur) < limiteDesMillioniemes) valeur = std::round(valeur * 1e6) / 1e6;
  valeur = std::trunc(valeur);
  constexpr double deuxPuissance63 = 9223372036854775808.0;
  if (valeur >= deuxPuissance63 || valeur < -deuxPuissance63) return std::nullopt;
  return static_cast<long long>(valeur);
}

}  // namespace zyl::detail
