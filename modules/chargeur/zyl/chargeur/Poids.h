// Weights are typed in kilograms and stored as 32-bit counts of grams. The
// arithmetic runs in 64 bits, and a group, a note or a pickup request that
// would weigh more than a 32-bit count holds is refused before it is added
// or built, with except::ZYLException ("Erreur", "Le poids est trop
// élevé.").
#pragma once

#include <cstdint>
#include <vector>

#include "zyl/bavrin/lv.h"

namespace zyl::chargeur {

// Kilograms as grams: the product by 1000 rounded to the millionth, then
// truncated toward zero, so that 1.005 kg gives 1005 g while 0.0004 kg
// still gives 0 g. A value that is not finite, or beyond 64 bits, is
// refused as too heavy.
std::int64_t grammes(double kilos);

// The weight of a group of `nombre` parcels from the kilograms typed: those
// of each parcel (unitaire) or of the whole group. Refused above
// 2,147,483,647 g.
int poidsGroupe(double kilos, int nombre, bool unitaire);

// The total weight of the groups, summed in 64 bits. Refused above
// 2,147,483,647 g.
int poidsTotal(std::vector<bavrin::lv::ligneColis> const& groupes);

}  // namespace zyl::chargeur
